#include "app/application.h"
#include "app/komg.h"
#include "codecs/codec_formats.h"
#include "dialogs/komi.h"
#include "platform/qt/help.h"

using namespace vistrel;

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    InstallHelpKey();
    const TCodecFormats formats;

    // The forms in their order; all but the main window stay hidden until asked for.
    komg::cool = new Tcool;
    komi::inf = new Tinf(komg::cool);
    komg::cool->show();
    const int result = application.exec();
    delete komg::cool;
    return result;
}
