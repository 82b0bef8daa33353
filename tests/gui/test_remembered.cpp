// SPDX-License-Identifier: MIT
// The choices the program keeps between runs: each group survives a restart, a bad settings file
// starts with the designed defaults, and two programs writing at once lose nothing.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QToolButton>

#include <unistd.h>
#include <memory>

#include "app/application.h"
#include "app/komg.h"
#include "app/remembered.h"
#include "controls/glassy.h"
#include "controls/spinedit.h"
#include "controls/zamospin.h"
#include "desktop/commands.h"
#include "desktop/save_picture_dialog.h"
#include "desktop/settings.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

// When `main` sees this as the first of exactly three arguments, the executable skips the tests
// and runs as a child that only writes settings. `anUnwritableFileLosesNothing` and
// `twoProgramsAtOnceLoseNothing` start it that way.
const char* const WriterMode = "--write-settings";
// What the program would have shown in message boxes.
QStringList ShownFailures;
// Shared by the child writer in `main` and the check in `twoProgramsAtOnceLoseNothing`. Each
// writer stores keys k0 to k99 in its group, and each value equals its index.
constexpr int KeysPerWriter = 100;

// The child writer receives `TestConfigFolder.Path()` as its third argument, so the parent and the
// child work under the same root.
QString ConfigFolder() { return TestConfigFolder.Path() + QStringLiteral("/vistrel"); }
QString SettingsFile() { return ConfigFolder() + QStringLiteral("/vistrel.ini"); }

// The folder is made first because `QFile` does not create missing directories. A failing
// `QVERIFY` only returns from this helper, so the calling test goes on.
void WriteSettingsFile(const QByteArray& contents) {
    QDir().mkpath(ConfigFolder());
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// One start of the program as the entry makes it: the window, its forms, the remembered choices.
class TProgram : public TProgramForms {
public:
    // Reading the choices in the constructor makes a `TProgram` built after an earlier one has
    // gone out of scope behave like a restart: it sees only what the earlier one wrote.
    TProgram() {
        cool->RestoreWindowChoices();
        cool->RestoreDialogChoices();
    }
};

// Opens the type's settings through the save dialog's properties button and answers "Да".
void SetThroughProperties(Tcool& cool, int type, const std::function<void()>& choose, QDialog* form) {
    // Setting the filter index first decides which type's settings form the properties button
    // opens.
    cool.spd->SetFilterIndex(type);
    // The zero timer fires once events are processed again, after `PropertiesButtonClick` below
    // has started showing the form. The wait of up to 3000 ms covers the time until it is visible.
    QTimer::singleShot(0, form, [&] {
        QVERIFY(QTest::qWaitFor([&] { return form->isVisible(); }, 3000));
        choose();
        // `BitBtn1` is the form's confirming button, so what `choose` set is stored.
        form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    cool.PropertiesButtonClick();
}

// Collects the name of each group whose stored variable or shown widget differs from the designed
// default. Callers join the list and compare it with an empty string, so a failure names every
// group that fell short.
QStringList Defaults(Tcool& cool) {
    QStringList differ;
    auto expect = [&](bool same, const char* what) {
        if (!same) differ << QString::fromLatin1(what);
    };
    expect(bmpust::BmpPixelFormat == pf24bit && bmpust::bmpus->rb2->isChecked(), "bmp depth");
    expect(!bmpust::BmpMonochrome && !bmpust::bmpus->cb->isChecked(), "bmp monochrome");
    expect(jpgust::JpegQuality == 75 && jpgust::jpgus->TB->value() == 75, "jpeg quality");
    expect(!jpgust::JpegProgressive && !jpgust::JpegGrayscale && jpgust::jpgus->rb1->isChecked(), "jpeg options");
    expect(pcxust::PcxPixelFormat == pf24bit && tgaust::TgaPixelFormat == pf24bit, "pcx and tga depth");
    // The save dialog starts on the BMP type with the extension "bmp".
    expect(cool.spd->FilterIndex() == stBMP && cool.spd->DefaultExt() == "bmp", "save type");
    const Tpref& print = *prew::pref;
    // All four print margins start at 2.
    for (const TzamoSpinEdit* margin : {print.prse1, print.prse2, print.prse3, print.prse4})
        expect(margin->Value() == 2, "print margins");
    expect(print.sb[1]->isChecked() && print.CheckBox1->isChecked(), "print position and proportions");
    // An empty `ChosenSize` means no printed size was chosen.
    expect(!print.ChosenSize, "printed size");
    expect(cool.N9->isChecked() && cool.N10->isChecked() && !cool.Panel->isHidden(), "caption and buttons");
    return differ;
}

}  // namespace

class TestRemembered : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. It removes the settings folder, or a plain file standing at its path
    // (as `aSettingsFileThatCannotBeWrittenIsSaidOnce` makes), so every test starts without a
    // settings file.
    void init() {
        QDir(ConfigFolder()).removeRecursively();
        QFile::remove(ConfigFolder());
        // Failures go into `ShownFailures` instead of message boxes, so tests can count them.
        OnCommandFailure = [](const QString& message) { ShownFailures << message; };
        // What an earlier test's failures left to be shown.
        QCoreApplication::processEvents();
        // Cleared only after `processEvents`, so failures queued by an earlier test are delivered
        // here and then dropped.
        ShownFailures.clear();
    }

    void formatSettingsSurviveARestart() {
        {
            // This program lives only inside the braces. Its choices are written before `again`
            // below reads them.
            TProgram program;
            Tcool& cool = *program.cool;
            Tbmpus& bmp = *bmpust::bmpus;
            Tjpgus& jpeg = *jpgust::jpgus;
            SetThroughProperties(
                cool, stBMP,
                [&] {
                    // In the BMP form `rb5` corresponds to `pf8bit`, as the check after the
                    // restart shows, and `cb` is monochrome.
                    bmp.rb5->setChecked(true);
                    bmp.cb->setChecked(true);
                },
                &bmp);
            SetThroughProperties(
                cool, stJPEG,
                [&] {
                    // Quality 40 plus `rb2` and `CB` should come back as quality 40 with both
                    // grayscale and progressive set.
                    jpeg.TB->setValue(40);
                    jpeg.rb2->setChecked(true);
                    jpeg.CB->setChecked(true);
                },
                &jpeg);
            SetThroughProperties(
                cool, stPCX, [] { pcxust::pcxus->rb2->setChecked(true); }, pcxust::pcxus);
            SetThroughProperties(
                cool, stTGA, [] { tgaust::tgaus->rb2->setChecked(true); }, tgaust::tgaus);
        }
        TProgram again;
        QCOMPARE(bmpust::BmpPixelFormat, pf8bit);
        QVERIFY(bmpust::BmpMonochrome);
        QCOMPARE(int(jpgust::JpegQuality), 40);
        QVERIFY(jpgust::JpegGrayscale && jpgust::JpegProgressive);
        QCOMPARE(pcxust::PcxPixelFormat, pf8bit);
        QCOMPARE(tgaust::TgaPixelFormat, pf8bit);
        // The forms show them, and "Нет" goes back to them.
        bmpust::bmpus->rb1->setChecked(true);
        // After `rb1` is clicked, "Нет" must bring the form back to `rb5`. This shows the form
        // holds the restored value, not only the global variable.
        bmpust::bmpus->BitBtn2->click();
        QVERIFY(bmpust::bmpus->rb5->isChecked());
        // The JPEG form's spin edit shows the same restored quality as its slider.
        QCOMPARE(jpgust::jpgus->SE->Value(), 40);
        QVERIFY(tgaust::tgaus->rb2->isChecked());
    }

    void saveDialogSurvivesARestart() {
        QTemporaryDir folder;
        // Writes the save dialog group directly, without opening the dialog. The temporary folder
        // exists, so the restored directory can be shown.
        RememberSaveDialog({stTGA, folder.path()});
        TProgram program;
        QCOMPARE(program.cool->spd->FilterIndex(), int(stTGA));
        QCOMPARE(program.cool->spd->DefaultExt(), QString("tga"));
        // `absolutePath` on both sides keeps the comparison independent of how each path is
        // spelled.
        QCOMPARE(program.cool->spd->Chooser()->directory().absolutePath(), QDir(folder.path()).absolutePath());
    }

    void printLayoutSurvivesARestart() {
        {
            TProgram program;
            Tpref& print = *prew::pref;
            // Only the top and right-hand margins change. `prse2` must come back as its default
            // 2.0, showing untouched values keep their defaults.
            print.prse1->SetValue(1.5);
            print.prse4->SetValue(3);
            print.sb[8]->setChecked(true);
            print.CheckBox1->setChecked(false);
            print.ChosenSize = TSizeCm{8.5, 6};
            // The layout is stored explicitly from the form's current state before the program
            // goes away.
            RememberPrintLayout(PrintLayoutOf(print));
        }
        TProgram again;
        const Tpref& print = *prew::pref;
        QCOMPARE(print.prse1->Value(), 1.5);
        QCOMPARE(print.prse2->Value(), 2.0);
        QCOMPARE(print.prse4->Value(), 3.0);
        QVERIFY(print.sb[8]->isChecked());
        QVERIFY(!print.CheckBox1->isChecked());
        QVERIFY(print.ChosenSize);
        QCOMPARE(print.ChosenSize->Width, 8.5);
        QCOMPARE(print.ChosenSize->Height, 6.0);
    }

    // "Нет" in the print settings writes nothing, and the next start shows what was there before.
    void cancelledPrintRemembersNothing() {
        // The file holds only a top margin and a position. Every other print value starts from its
        // default.
        WriteSettingsFile("[print]\nTop=1.5\nPosition=3\n");
        {
            TProgram program;
            Tcool& cool = *program.cool;
            cool.show();
            QVERIFY(QTest::qWaitForWindowExposed(&cool));
            // A drag from (100, 100) to (160, 140) makes a 60 x 40 selection, so there is
            // something to print.
            SendMouse(cool.gl, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
            SendMouse(cool.gl, QEvent::MouseMove, Qt::NoButton, {160, 140});
            SendMouse(cool.gl, QEvent::MouseButtonRelease, Qt::LeftButton, {160, 140});
            Tpref& print = *prew::pref;
            // The print form gets a fixed sheet from this function instead of asking a printer.
            print.SheetSource = [] { return TPrinterSheet{4960, 7016, 100, 100, 4760, 6816, 600, 600}; };
            bool opened = false;
            // Runs inside the print form's event loop once `NNClick` below has opened it. It
            // changes four values and then answers "Нет".
            QTimer::singleShot(0, &print, [&] {
                opened = QTest::qWaitForWindowActive(&print);
                print.prse1->SetValue(4);
                print.prse3->SetValue(3);
                print.sb[8]->click();
                print.CheckBox1->setChecked(false);
                print.BitBtn2->click();
            });
            cool.NNClick();
            QVERIFY(opened);
            // After "Нет" the field shows the file's 1.5 again, not the 4 that was typed.
            QCOMPARE(print.prse1->text(), QStringLiteral("1.5"));
        }
        QSettings file(SettingsFile(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("print"));
        // Only the two keys written at the start remain in the print group. The cancelled dialog
        // added or changed nothing.
        QCOMPARE(file.allKeys().join(' '), QStringLiteral("Position Top"));
        TProgram again;
        const Tpref& print = *prew::pref;
        QCOMPARE(print.prse1->text(), QStringLiteral("1.5"));
        // The file had no value for `prse3`, so the restart shows the default.
        QCOMPARE(print.prse3->text(), QStringLiteral("2.0"));
        // `Position=3` in the file selects `sb[3]`.
        QVERIFY(print.sb[3]->isChecked());
        QVERIFY(print.CheckBox1->isChecked());
    }

    void togglesSurviveARestart() {
        {
            TProgram program;
            // Each trigger flips a choice from its default. `N9` is the caption and `N10` the
            // button panel, as `Defaults` names them.
            program.cool->N9->trigger();
            program.cool->N10->trigger();
        }
        TProgram again;
        Tcool& cool = *again.cool;
        QVERIFY(!cool.N9->isChecked());
        // With the caption off, `N14` is disabled and the window has no title hint.
        QVERIFY(!cool.N14->isEnabled());
        QVERIFY(!(cool.windowFlags() & Qt::WindowTitleHint));
        QVERIFY(!cool.N10->isChecked());
        QVERIFY(cool.Panel->isHidden());
    }

    void badFilesStartWithTheDefaults_data() {
        QTest::addColumn<QByteArray>("contents");
        // A null array means no file is written at all. The "empty" row below is non-null, so it
        // writes an empty file. `isNull` in the test tells the two apart.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x00", 9);
        QTest::newRow("garbled") << QByteArray(
            "[bmp\nPixelFormat\n[[jpeg]]]\nQuality==\n=\n[print]Top\n[window\nCaption=f\x01alse\nButtons=\"");
        // Every value here lies outside the range its setting accepts, so each must fall back to
        // its default.
        QTest::newRow("out of range") << QByteArray(
            "[bmp]\nPixelFormat=9\n[jpeg]\nQuality=0\n[pcx]\nPixelFormat=2\n[tga]\nPixelFormat=-1\n"
            "[save]\nType=99\n[print]\nTop=-1\nBottom=1000\nPosition=9\nWidth=0\nHeight=20000\n");
        QTest::newRow("wrong types") << QByteArray(
            "[bmp]\nPixelFormat=abc\nMonochrome=yes\n[jpeg]\nQuality=40.5\nGrayscale=1\n[print]\nTop=nan\n"
            "Left=inf\nKeepProportions=0\n[window]\nCaption=no\nButtons=@Invalid()\nGeometry=1, 2\n");
        // In the INI format a backslash in a key nests it. `PixelFormat\x` makes `PixelFormat` a
        // group instead of a value.
        QTest::newRow("groups for values") << QByteArray("[bmp]\nPixelFormat\\x=3\n[window]\nCaption\\a=false\n");
    }

    void badFilesStartWithTheDefaults() {
        QFETCH(QByteArray, contents);
        // Only a non-null array is written, so the "missing" row keeps the folder that `init`
        // removed.
        if (!contents.isNull()) WriteSettingsFile(contents);
        TProgram program;
        QCOMPARE(Defaults(*program.cool).join(", "), QString());
    }

    // What is wrong falls back; what is right stays.
    void aPartlyBadFileKeepsTheGoodValues() {
        // `PixelFormat=3` is valid and reads as `pf8bit`. Quality 500 is out of range and falls
        // back to 75. `Buttons=false` is valid and stays.
        WriteSettingsFile("[bmp]\nPixelFormat=3\n[jpeg]\nQuality=500\n[window]\nButtons=false\n");
        TProgram program;
        QCOMPARE(bmpust::BmpPixelFormat, pf8bit);
        QCOMPARE(int(jpgust::JpegQuality), 75);
        QVERIFY(!program.cool->N10->isChecked());
    }

    void aFolderInTheWayStartsWithTheDefaults() {
        // A directory made at the settings file's path, so the file can be neither read nor
        // written.
        QDir().mkpath(SettingsFile());
        TProgram program;
        QCOMPARE(Defaults(*program.cool).join(", "), QString());
        // A choice that tries to write. The folder in the way must still be there afterwards.
        program.cool->N10->trigger();
        QVERIFY(QFileInfo(SettingsFile()).isDir());
    }

    // A file in place of the settings folder stops even root. The first choice that is not kept
    // is said, the ones after it are not; once the file could be written again, a new failure is
    // said again.
    void aSettingsFileThatCannotBeWrittenIsSaidOnce() {
        TProgram program;
        Tcool& cool = *program.cool;
        const QString said = QStringLiteral(
            "Сделанный выбор не сохранится до следующего запуска: файл настроек \"%1\" недоступен для записи.");
        // Two rounds. The second shows that after the folder is writable again and a later write
        // fails, the failure is reported once more.
        for (int round = 0; round < 2; ++round) {
            cool.N10->trigger();
            QCoreApplication::processEvents();
            // While the folder is writable, a choice reports nothing.
            QCOMPARE(ShownFailures, QStringList());
            QDir(ConfigFolder()).removeRecursively();
            // A plain file created at the settings folder's path makes the settings file
            // unreachable.
            QVERIFY(QFile(ConfigFolder()).open(QIODevice::WriteOnly));
            // Three failed writes follow: two toggles and the save settings. Exactly one message
            // must result.
            cool.N10->trigger();
            cool.N10->trigger();
            RememberSaveSettings(SaveSettings);
            QCoreApplication::processEvents();
            QCOMPARE(ShownFailures, QStringList{said.arg(SettingsFile())});
            // Removing the file makes writing possible again for the next round.
            QVERIFY(QFile::remove(ConfigFolder()));
            ShownFailures.clear();
        }
    }

    // Another program writes, as this process's own settings cache would not show a restart.
    void anUnwritableFileLosesNothing() {
        // Root is not stopped by file permissions, so the test would not show anything.
        if (geteuid() == 0) QSKIP("root writes read-only files");
        const QByteArray before("[bmp]\nPixelFormat=3\n");
        WriteSettingsFile(before);
        QFile::setPermissions(SettingsFile(), QFile::ReadOwner);
        // The folder without write permission keeps the writer from creating or replacing any file
        // in it.
        QFile::setPermissions(ConfigFolder(), QFile::ReadOwner | QFile::ExeOwner);
        QProcess writer;
        // The same executable runs as a child writer for the "bmp" group, a separate process with
        // its own settings cache.
        writer.start(QCoreApplication::applicationFilePath(), {WriterMode, "bmp", TestConfigFolder.Path()});
        QVERIFY(writer.waitForFinished(60000));
        // Write permission comes back before any check, so `init` can remove the folder even if a
        // check below fails.
        QFile::setPermissions(ConfigFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        // Nothing on standard error means the child wrote no warnings.
        QCOMPARE(writer.readAllStandardError(), QByteArray());
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must be byte for byte what was written before the child ran.
        QCOMPARE(file.readAll(), before);
    }

    // Each writer stores its keys one at a time, as the program does; a writer that put back the
    // file as it read it earlier would drop the other's keys.
    void twoProgramsAtOnceLoseNothing() {
        QProcess writers[2];
        const char* groups[] = {"first", "second"};
        // Both writers are started before either is waited for, so they run at the same time.
        for (int i = 0; i < 2; ++i)
            writers[i].start(QCoreApplication::applicationFilePath(), {WriterMode, groups[i], TestConfigFolder.Path()});
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitCode(), 0);
        }
        for (const char* group : groups)
            for (int key = 0; key < KeysPerWriter; ++key)
                QCOMPARE(SettingInt(QStringLiteral("%1/k%2").arg(group).arg(key), -1, 0, KeysPerWriter), key);
    }
};

int main(int argc, char** argv) {
    // Child writer mode: exactly three arguments after the program's name, the first being
    // `WriterMode`.
    if (argc == 4 && qstrcmp(argv[1], WriterMode) == 0) {
        // Set before any setting is touched, so the child works under the folder the parent
        // passed.
        qputenv("XDG_CONFIG_HOME", argv[3]);
        for (int key = 0; key < KeysPerWriter; ++key)
            SetSetting(QStringLiteral("%1/k%2").arg(QString::fromLatin1(argv[2])).arg(key), key);
        return 0;
    }
    // Any other command line runs the test cases.
    TApplication application(argc, argv);
    TestRemembered test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_remembered.moc"
