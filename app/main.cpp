// SPDX-License-Identifier: MIT
#include <vector>

#include "app/application.h"
#include "app/capture.h"
#include "app/clipboard_keeper.h"
#include "app/command_line.h"
#include "app/komg.h"
#include "codecs/codec_formats.h"
#include "desktop/help.h"
#include "desktop/session.h"

using namespace vistrel;

int main(int argc, char** argv) {
    const TCommandLine command = ParseCommandLine(argc, argv);
    if (command.Exit) return *command.Exit;
    if (command.Capture) return RunCapture(*command.Capture, argc, argv);
    std::vector<char*> arguments = QtArguments(argc, argv);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    TApplication application(argumentCount, arguments.data());
    InstallHelpKey();
    const TCodecFormats formats;

    // The forms in their order, all but the main window hidden until asked for; they wait until
    // the frozen picture is on the screen, which is what the user waits for.
    komg::cool = new Tcool;
    komg::cool->RestoreWindowChoices();
    komg::cool->show();
    komg::cool->AfterFirstPicture([] {
        komg::CreateForms();
        komg::cool->RestoreDialogChoices();
    });
    const int result = application.exec();
    KeepClipboardAfterExit();
    delete komg::cool;
    return result;
}
