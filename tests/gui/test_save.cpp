// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <sys/resource.h>
#include <csignal>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/komg.h"
#include "base/picture_registry.h"
#include "codecs/codec_formats.h"
#include "codecs/png/png_image.h"
#include "codecs/save_picture.h"
#include "controls/glassy.h"
#include "desktop/qt_bitmap.h"
#include "desktop/save_picture_dialog.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "tests/gui/desktop_pattern.h"
#include "tests/gui/gui_support.h"

using namespace vistrel;

// Registered so `TSaveSettings` can be a `QTest` data column in `savesEveryType_data`.
Q_DECLARE_METATYPE(vistrel::TSaveSettings)

namespace {

// A rectangle whose 15 x 15 pixels inside hold 225 colours: GIF keeps them exactly.
const QPoint From(200, 150);
// The corners are 17 pixels apart on each axis. The pixels inside them, without the border, are 15
// x 15, which is the size `previewShowsPNG` expects in its caption.
const QPoint To(217, 167);

// `initTestCase` sets this as `TApplication::OnException`, so the tests can count the messages the
// program would show.
QStringList ShownMessages;
void RecordMessage(const QString& message) { ShownMessages << message; }

// Picks a type in the chooser's list as a user does, with the signals a click gives.
void ChooseType(QFileDialog& chooser, int type) {
    auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    // The type numbers start at 1 and the combo's indexes at 0, so `stBMP` is item 0.
    types->setCurrentIndex(type - 1);
    // `setCurrentIndex` alone does not emit `activated`, which is what the file dialog reacts to
    // when a user picks a type. Both signals are emitted by hand.
    emit types->activated(type - 1);
    emit types->textActivated(types->currentText());
}

// What the user does in the save dialog once it is open: choose a type, type a name, and save or
// cancel. Runs from the event loop of the modal dialog.
struct TUser {
    // Type numbers start at 1, so 0 can mean "leave as opened".
    int type = 0;  // 0 keeps the type the dialog opens with
    QString name;
    bool cancel = false;
    std::function<void(TSavePictureDialog&)> before = {};

    // The order is fixed: choose a type, run the `before` hook, then either cancel before any name
    // is typed, or type the name and accept.
    void Act(TSavePictureDialog& spd) const {
        QFileDialog& chooser = *spd.Chooser();
        if (type) ChooseType(chooser, type);
        if (before) before(spd);
        if (cancel) return chooser.reject();
        chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        // What the dialog's Save button does.
        QMetaObject::invokeMethod(&chooser, "accept");
    }
};

// Runs Save with the user's actions answered in the dialog.
void Save(Tcool& cool, const TUser& user) {
    // The zero timer runs once the modal dialog's event loop starts. `Act` then works while
    // `mouseClick` below is still inside the command. The references it captures stay valid while
    // the click is handled.
    QTimer::singleShot(0, [&] {
        QVERIFY(QTest::qWaitFor([&] { return cool.spd->isVisible(); }, 5000));
        user.Act(*cool.spd);
    });
    // A real click: the command runs inside the application's event handling, as a user's does.
    QTest::mouseClick(cool.savb, Qt::LeftButton);
}

// Looks up the chooser's file name field by its object name.
QLineEdit* NameEdit(const TSavePictureDialog& spd) {
    return spd.Chooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Presses Enter in the name field and answers no if the dialog asks whether to replace a file;
// true when it asked.
bool EnterAsksToReplace(const TSavePictureDialog& spd) {
    // Shared so the timer's lambda still has somewhere to write if it fires after this function
    // has given up waiting.
    auto asked = std::make_shared<std::optional<bool>>();
    QTimer::singleShot(0, [asked] {
        // If the active modal widget is not a message box, the dialog asked nothing and `asked`
        // becomes false.
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        *asked = question != nullptr;
        if (question) question->button(QMessageBox::No)->click();
    });
    QTest::keyClick(NameEdit(spd), Qt::Key_Return);
    // Returns true when a question was asked, and also when no answer arrived before `qWaitFor`'s
    // default timeout. A stuck key press therefore counts as asking.
    return !QTest::qWaitFor([&] { return asked->has_value(); }) || asked->value();
}

// The columns of the chooser's detail view.
enum TColumn { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

// The width the view's delegate asks for to show a cell's text whole.
int WholeWidth(const QAbstractItemView& view, const QModelIndex& index) {
    // The option is built the way the view's own painting builds it, so the delegate's size hint
    // matches the width it would need on screen.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.locale = view.locale();
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // Falls back to the style's small icon size when the view sets no icon size.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    return view.itemDelegateForIndex(index)->sizeHint(option, index).width();
}

// A small file system of our own, mounted for a test when the machine lets us.
struct TScratchMount {
    // The mount point, created by the constructor if it is missing.
    QString path;
    bool mounted = false;

    TScratchMount(const QString& where, int kilobytes) : path(where) {
        QDir().mkpath(path);
        // `mount` exits with 0 only when it succeeded, which usually needs root. Callers skip the
        // test when it fails.
        mounted =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(kilobytes), "tmpfs", path}) == 0;
    }
    ~TScratchMount() {
        // Only a mount this object made is undone. The tmpfs contents go with it.
        if (mounted) QProcess::execute("umount", {path});
    }
    // True when the remount to read-only succeeded.
    bool MakeReadOnly() const { return QProcess::execute("mount", {"-o", "remount,ro", path}) == 0; }
};

QByteArray Contents(const QString& file) {
    QFile f(file);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the file system until no block is left.
void Fill(const QString& folder) {
    QFile filler(folder + "/filler");
    // Writes 4096-byte blocks until a write comes up short or a flush fails, that is, until the
    // file system is full.
    if (!filler.open(QIODevice::WriteOnly)) return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {}
    // Truncates to the position reached, so the filler holds only what fit.
    filler.resize(filler.pos());
}

// Returns an empty string when the checker script passes. Otherwise it returns the script's
// standard error, which the callers put in their failure message.
QString Check(const QStringList& arguments) {
    QProcess checker;
    checker.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(VISTREL_TESTS_GUI "/check_picture.py")} + arguments);
    checker.waitForFinished(30000);
    return checker.exitCode() == 0 ? QString() : QString::fromUtf8(checker.readAllStandardError());
}

}  // namespace

class TestSave : public QObject {
    Q_OBJECT

    // What the user does at the opening before the one under test.
    enum TFirstOpening { SaveFirst, TypeAndCancelFirst, PickAndCancelFirst };

    // One program window serves every test. It is created in `initTestCase` and keeps its
    // selection throughout.
    std::unique_ptr<Tcool> cool;
    QTemporaryDir folder;

    // The grabbed pixels after the conversion a type's settings ask for.
    QString Expected(TSaveSettings settings, int type) {
        TBitmap picture = cool->GrabSelection();
        if (type == stBMP) {
            picture.SetMonochrome(settings.BmpMonochrome);
            picture.SetPixelFormat(settings.BmpPixelFormat);
        } else if (type == stPCX || type == stTGA) {
            picture.SetPixelFormat(type == stPCX ? settings.PcxPixelFormat : settings.TgaPixelFormat);
        }
        const QString path = folder.filePath(QStringLiteral("expected.png"));
        ToQImage(picture).save(path);
        return path;
    }

    void UseSettings(const TSaveSettings& s) {
        // The save code reads these globals. `UseSettings({})` therefore puts back the defaults of
        // a default `TSaveSettings`.
        bmpust::BmpPixelFormat = s.BmpPixelFormat;
        bmpust::BmpMonochrome = s.BmpMonochrome;
        jpgust::JpegQuality = s.JpegQuality;
        jpgust::JpegProgressive = s.JpegProgressive;
        jpgust::JpegGrayscale = s.JpegGrayscale;
        pcxust::PcxPixelFormat = s.PcxPixelFormat;
        tgaust::TgaPixelFormat = s.TgaPixelFormat;
    }

private slots:
    void initTestCase() {
        ShowDesktopPattern();
        TApplication::OnException = RecordMessage;
        cool = std::make_unique<Tcool>();
        // The global pointers are set to the forms made here. The forms are children of `cool`, so
        // they are destroyed with it.
        komg::cool = cool.get();
        bmpust::bmpus = new Tbmpus(cool.get());
        jpgust::jpgus = new Tjpgus(cool.get());
        komi::inf = new Tinf(cool.get());
        pcxust::pcxus = new Tpcxus(cool.get());
        tgaust::tgaus = new Ttgaus(cool.get());
        cool->show();
        QVERIFY(QTest::qWaitForWindowExposed(cool.get()));
        // Drags a selection from `From` to `To`, without which the save button would not be
        // enabled.
        SendMouse(cool->gl, QEvent::MouseButtonPress, Qt::LeftButton, From);
        SendMouse(cool->gl, QEvent::MouseMove, Qt::NoButton, To);
        SendMouse(cool->gl, QEvent::MouseButtonRelease, Qt::LeftButton, To);
        QVERIFY(cool->savb->isEnabled());
    }

    void init() { ShownMessages.clear(); }

    // Rows: BMP at each pixel format from `pf1bit` to `pf32bit`, with and without monochrome; GIF;
    // PNG; JPEG at 3 qualities × grey × progressive, 12 rows; PCX and TGA at 8 and 24 bits. The
    // JPEG column gives the allowed error (60 at q1, 12 at q75, 4 at q100), the kind, and the
    // component count (1 grey, 3 colour).
    void savesEveryType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<TSaveSettings>("settings");
        QTest::addColumn<QStringList>("jpeg");  // max error, kind, components
        const TSaveSettings defaults;
        for (int code = pf1bit; code <= pf32bit; ++code)
            for (bool monochrome : {false, true}) {
                TSaveSettings s;
                s.BmpPixelFormat = static_cast<TPixelFormat>(code);
                s.BmpMonochrome = monochrome;
                QTest::addRow("bmp code %d%s", code, monochrome ? " monochrome" : "")
                    << int(stBMP) << s << QStringList();
            }
        QTest::newRow("gif") << int(stGIF) << defaults << QStringList();
        QTest::newRow("png") << int(stPNG) << defaults << QStringList();
        for (int quality : {1, 75, 100})
            for (bool grey : {false, true})
                for (bool progressive : {false, true}) {
                    TSaveSettings s;
                    s.JpegQuality = static_cast<std::uint8_t>(quality);
                    s.JpegGrayscale = grey;
                    s.JpegProgressive = progressive;
                    const QString error = quality == 1 ? "60" : quality == 75 ? "12" : "4";
                    QTest::addRow("jpeg q%d%s%s", quality, grey ? " grey" : "", progressive ? " progressive" : "")
                        << int(stJPEG) << s
                        << QStringList{error, progressive ? "progressive" : "baseline", grey ? "1" : "3"};
                }
        for (TPixelFormat format : {pf8bit, pf24bit}) {
            TSaveSettings s;
            s.PcxPixelFormat = s.TgaPixelFormat = format;
            QTest::addRow("pcx %d", int(format)) << int(stPCX) << s << QStringList();
            QTest::addRow("tga %d", int(format)) << int(stTGA) << s << QStringList();
        }
    }

    void savesEveryType() {
        QFETCH(int, type);
        QFETCH(TSaveSettings, settings);
        QFETCH(QStringList, jpeg);
        UseSettings(settings);
        const QString expected = Expected(settings, type);
        // The data tag with spaces turned into dashes. For example, the row "jpeg q100" saves as
        // "picturejpeg-q100", a file `propertiesButtonFollowsTheType` later selects.
        const QString stem = folder.filePath(QString("picture%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        Save(*cool, {type, stem});
        QVERIFY2(ShownMessages.isEmpty(), qPrintable(ShownMessages.join('\n')));
        // Typed without an extension, the name gets the chosen type's.
        const QString file = stem + '.' + QString::fromStdString(SaveExtension(type));
        QVERIFY2(QFileInfo::exists(file),
                 qPrintable(file + " not among " + QDir(folder.path()).entryList(QDir::Files).join(' ')));
        // The checker compares the saved file against the expected PNG, with extra options for
        // some rows.
        QStringList arguments{file, expected};
        // Peers widen 5 and 6 bits to 8 in their own way: compare the stored bits.
        if (type == stBMP && !settings.BmpMonochrome && settings.BmpPixelFormat == pf15bit)
            arguments << "--bits"
                      << "555";
        if (type == stBMP && !settings.BmpMonochrome && settings.BmpPixelFormat == pf16bit)
            arguments << "--bits"
                      << "565";
        // Only JPEG rows carry this column, so only they are checked with a tolerance, kind and
        // component count.
        if (!jpeg.isEmpty()) arguments << "--max-error" << jpeg[0] << "--kind" << jpeg[1] << "--components" << jpeg[2];
        const QString problem = Check(arguments);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // After a save the dialog's name is empty, and its extension and filter follow the type
        // just used.
        QCOMPARE(cool->spd->FileName(), QString());
        QCOMPARE(cool->spd->DefaultExt(), QString::fromStdString(SaveExtension(type)));
        QCOMPARE(cool->spd->FilterIndex(), type);
    }

    void cancelWritesNothing() {
        // Counted before the cancelled save, so any file that cancel wrote would raise the count.
        const int before = QDir(folder.path()).count();
        // A PCX type chosen, no name, and cancel.
        Save(*cool, {stPCX, {}, true});
        QCOMPARE(int(QDir(folder.path()).count()), before);
        QCOMPARE(cool->spd->FileName(), QString());
        QVERIFY(ShownMessages.isEmpty());
    }

    // Whatever the user did at one opening, the next starts with an empty name, and Enter on it
    // replaces nothing.
    void nameIsEmptyAtTheNextOpening_data() {
        QTest::addColumn<int>("first");
        QTest::newRow("save, then save again") << int(SaveFirst);
        QTest::newRow("cancel, then save") << int(TypeAndCancelFirst);
        QTest::newRow("pick a file, cancel, then save") << int(PickAndCancelFirst);
    }

    // Makes `existing.bmp`, acts out the first opening the row names, then opens again. The second
    // opening must show an empty name, and Enter on that empty name must neither ask about
    // replacing nor close the dialog.
    void nameIsEmptyAtTheNextOpening() {
        QFETCH(int, first);
        UseSettings({});
        QTemporaryDir here(folder.filePath(QStringLiteral("names-XXXXXX")));
        const QString existing = here.filePath(QStringLiteral("existing.bmp"));
        Save(*cool, {stBMP, existing});
        const QByteArray before = Contents(existing);
        QVERIFY(!before.isEmpty());
        TUser opening{stBMP, here.filePath(QStringLiteral("first"))};
        if (first == TypeAndCancelFirst) {
            // Typing the existing file's name and then cancelling must not carry that name into
            // the next opening.
            opening = {stBMP, {}, true, [&](TSavePictureDialog& spd) { NameEdit(spd)->setText(existing); }};
        } else if (first == PickAndCancelFirst) {
            // Selecting the existing file in the chooser and cancelling must likewise leave the
            // next name empty.
            opening = {stBMP, {}, true, [&](TSavePictureDialog& spd) { spd.Chooser()->selectFile(existing); }};
        }
        Save(*cool, opening);
        QString shown = QStringLiteral("not opened");
        // These start at values that fail, so a `before` hook that never ran cannot pass the test.
        bool asked = true;
        bool stillOpen = false;
        TUser next{stBMP, here.filePath(QStringLiteral("next"))};
        next.before = [&](TSavePictureDialog& spd) {
            shown = NameEdit(spd)->text();
            asked = EnterAsksToReplace(spd);
            stillOpen = spd.isVisible();
        };
        Save(*cool, next);
        QCOMPARE(shown, QString());
        QVERIFY(!asked);
        // The dialog is still open after Enter on an empty name: nothing was accepted.
        QVERIFY(stillOpen);
        QCOMPARE(Contents(existing), before);
        // After the hook, `Act` types "next" and accepts, so `next.bmp` must exist.
        QVERIFY(QFileInfo::exists(here.filePath(QStringLiteral("next.bmp"))));
        QVERIFY2(ShownMessages.isEmpty(), qPrintable(ShownMessages.join('\n')));
    }

    // However its name was given, the folder of the file saved last is where the dialog opens.
    void opensInTheFolderSavedTo_data() {
        QTest::addColumn<QString>("name");  // typed into the name field; "in" stands for a folder
        QTest::newRow("full path") << "in/typed";
        QTest::newRow("full path with extension") << "in/typed.bmp";
        QTest::newRow("name in the folder shown") << "typed";
    }

    void opensInTheFolderSavedTo() {
        QFETCH(QString, name);
        UseSettings({});
        QTemporaryDir shown(folder.filePath(QStringLiteral("shown-XXXXXX")));
        QTemporaryDir in(folder.filePath(QStringLiteral("in-XXXXXX")));
        // "in/typed" becomes a full path in the `in` folder. A plain "typed" stays as it is and
        // lands in whatever folder the dialog shows, which is `shown` after the first save.
        const QString typed = name.startsWith(QLatin1String("in/")) ? in.filePath(name.mid(3)) : name;
        // `typed` equals `name` only for the plain name, whose file ends up in `shown`.
        const QString savedIn = typed == name ? shown.path() : in.path();
        // The first save sets `shown` as the folder the dialog opens in next.
        Save(*cool, {stBMP, shown.filePath(QStringLiteral("first"))});
        QString opened;
        // A cancelled opening that only records the folder the chooser shows.
        Save(*cool, {stBMP, {}, true, [&](TSavePictureDialog& spd) { opened = spd.Chooser()->directory().path(); }});
        QCOMPARE(opened, shown.path());
        Save(*cool, {stBMP, typed});
        QVERIFY(QFileInfo::exists(QDir(savedIn).filePath(QStringLiteral("typed.bmp"))));
        Save(*cool, {stBMP, {}, true, [&](TSavePictureDialog& spd) { opened = spd.Chooser()->directory().path(); }});
        QCOMPARE(opened, savedIn);
        QVERIFY2(ShownMessages.isEmpty(), qPrintable(ShownMessages.join('\n')));
    }

    // Cancel, save (the user enlarges and moves the dialog meanwhile), cancel: each opening shows
    // the same rectangle, 30 pixels taller than the closed dialog.
    void opensInTheSameSizeAndPlace() {
        QList<QRect> opened;
        QList<int> panelOpened;
        QList<int> closedHeights;
        QList<int> panelClosed;
        for (int opening = 0; opening < 3; ++opening) {
            const bool saves = opening == 1;
            TUser user{stBMP, saves ? folder.filePath(QStringLiteral("placed")) : QString(), !saves};
            user.before = [&](TSavePictureDialog& spd) {
                QVERIFY(QTest::qWaitForWindowExposed(&spd));
                opened << spd.geometry();
                panelOpened << spd.findChild<QWidget*>(QStringLiteral("PicturePanel"))->height();
                // Adjusting by (−40, −30, 60, 80) moves the dialog up and left and makes it 100
                // wider and 110 taller.
                if (saves) spd.setGeometry(spd.geometry().adjusted(-40, -30, 60, 80));
            };
            Save(*cool, user);
            // Measured after `Save` returns, when the dialog has closed.
            closedHeights << cool->spd->height();
            panelClosed << cool->spd->findChild<QWidget*>(QStringLiteral("PicturePanel"))->height();
        }
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[1], opened[0]);
        QCOMPARE(opened[2], opened[0]);
        // While open, the dialog is 30 pixels taller than when closed. The loop below shows
        // `PicturePanel` takes those 30 pixels at each opening.
        QCOMPARE(opened[0].height(), closedHeights[0] + 30);
        QCOMPARE(opened[2].height(), closedHeights[2] + 30);
        for (int opening = 0; opening < 3; ++opening) QCOMPARE(panelOpened[opening], panelClosed[opening] + 30);
        // The opening rectangle lies within the primary screen's available area.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(opened[0]));
    }

    void showsOneSizeGrip() {
        QList<QRect> grips;
        QRect dialog;
        TUser user{0, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            dialog = spd.rect();
            for (const QSizeGrip* grip : spd.findChildren<QSizeGrip*>())
                if (grip->isVisible()) grips << QRect(grip->mapTo(&spd, QPoint()), grip->size());
        };
        Save(*cool, user);
        QCOMPARE(grips.size(), 1);
        // The one grip sits at the dialog's bottom-right corner.
        QCOMPARE(grips[0].bottomRight(), dialog.bottomRight());
    }

    // A folder with pictures of every type and a subfolder, all last changed on 28 December 2023.
    QString Listing() {
        // Built once and reused by every row of the detail view test.
        const QString listing = folder.filePath(QStringLiteral("listing"));
        if (QDir(listing).exists()) return listing;
        QDir().mkpath(listing + QStringLiteral("/sub"));
        QStringList touched{listing + QStringLiteral("/sub")};
        for (const char* extension : {"bmp", "gif", "jpg", "pcx", "tga"})
            for (const auto& [stem, bytes] : {std::pair{"screen", 19660}, std::pair{"a-hundred-bytes", 100}}) {
                QFile file(QStringLiteral("%1/%2.%3").arg(listing, stem, extension));
                if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, 'x'));
                touched << file.fileName();
            }
        // Sets every modification time to the same value, so the date column is the same for every
        // entry.
        QProcess::execute(QStringLiteral("touch"), QStringList{"-m", "-d", "2023-12-28 14:05"} + touched);
        return listing;
    }

    // Headers, cells and the places of the sidebar show whole, and the detail view speaks the
    // interface's Russian whatever the system's language.
    void detailViewShowsWholeRussianTexts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("bmp") << int(stBMP) << QStringLiteral("Изображение Windows BMP");
        QTest::newRow("gif") << int(stGIF) << QStringLiteral("Изображение GIF");
        QTest::newRow("jpg") << int(stJPEG) << QStringLiteral("Изображение JPEG");
        QTest::newRow("pcx") << int(stPCX) << QStringLiteral("Изображение PCX");
        QTest::newRow("tga") << int(stTGA) << QStringLiteral("Изображение TGA");
    }

    void detailViewShowsWholeRussianTexts() {
        QFETCH(int, type);
        QFETCH(QString, typeName);
        const QString listing = Listing();
        // The date in the day.month.year form the Russian interface uses.
        const QString date = QStringLiteral("28.12.2023 14:05");
        const QMap<QString, QStringList> expected{
            {QStringLiteral("sub"), {QString(), QStringLiteral("Папка"), date}},
            {QStringLiteral("screen"), {QStringLiteral("19,20 KiB"), typeName, date}},
            {QStringLiteral("a-hundred-bytes"), {QStringLiteral("100 байты"), typeName, date}},
        };
        QStringList clipped;
        QMap<QString, QStringList> shown;
        // The row's type is chosen, so the filter shows only that type's two files and the
        // subfolder.
        TUser user{type, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            spd.Chooser()->setViewMode(QFileDialog::Detail);
            spd.Chooser()->setDirectory(listing);
            const auto* view = spd.Chooser()->findChild<QTreeView*>(QStringLiteral("treeView"));
            const QAbstractItemModel* model = view->model();
            const auto cell = [&](int row, int column) { return model->index(row, column, view->rootIndex()); };
            // The file system model fills the folder and applies the type's filter in the background.
            const QString extension = QStringLiteral(".") + QTest::currentDataTag();
            QVERIFY(QTest::qWaitFor([&] {
                // Waits until exactly the three expected rows are there, all of the chosen type,
                // and each has its date filled in.
                if (model->rowCount(view->rootIndex()) != int(expected.size())) return false;
                for (int row = 0; row < int(expected.size()); ++row) {
                    const QString name = cell(row, NameColumn).data().toString();
                    if (name != QStringLiteral("sub") && !name.endsWith(extension)) return false;
                    if (cell(row, DateColumn).data().toString().isEmpty()) return false;
                }
                return true;
            }));
            for (int row = 0; row < int(expected.size()); ++row) {
                const QString name = cell(row, NameColumn).data().toString();
                // `completeBaseName` drops the extension, so the same expected map serves every
                // type.
                QStringList& texts = shown[QFileInfo(name).completeBaseName()];
                for (int column = NameColumn; column < ColumnCount; ++column) {
                    const QModelIndex index = cell(row, column);
                    if (column != NameColumn) texts << index.data().toString();
                    // A cell is clipped when the width its delegate asks for exceeds its column's
                    // width.
                    if (WholeWidth(*view, index) > view->columnWidth(column))
                        clipped << QStringLiteral("%1: \"%2\" in %3 px")
                                       .arg(name, index.data().toString())
                                       .arg(view->columnWidth(column));
                }
            }
            const QHeaderView* header = view->header();
            for (int column = NameColumn; column < ColumnCount; ++column)
                if (header->sectionSizeHint(column) > header->sectionSize(column))
                    clipped
                        << QStringLiteral("header \"%1\"").arg(model->headerData(column, Qt::Horizontal).toString());
            const auto* sidebar = spd.Chooser()->findChild<QListView*>(QStringLiteral("sidebar"));
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QModelIndex place = sidebar->model()->index(row, 0);
                // Sidebar places are measured against the viewport, the width actually left for
                // the text.
                if (WholeWidth(*sidebar, place) > sidebar->viewport()->width())
                    clipped << QStringLiteral("sidebar \"%1\"").arg(place.data().toString());
            }
            // Only when `VISTREL_SCREENSHOTS` names a folder, a picture of the dialog is saved
            // there for each row.
            if (const QString shots = qEnvironmentVariable("VISTREL_SCREENSHOTS"); !shots.isEmpty())
                spd.grab().save(QStringLiteral("%1/vistrel-save-%2.png").arg(shots, QTest::currentDataTag()));
        };
        Save(*cool, user);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        QCOMPARE(shown, expected);
    }

    void propertiesButtonFollowsTheType() {
        QRect button;
        // Each starts at the value opposite to the one expected, so a `before` hook that never ran
        // cannot pass.
        bool enabledForGIF = true;
        bool enabledForPNG = true;
        bool enabledForTGA = false;
        int grownBy = 0;
        int shown = 0;
        TUser user{stTGA, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            auto* panel = spd.findChild<QWidget*>("PicturePanel");
            auto* paint = spd.findChild<QWidget*>("PaintPanel");
            auto* properties = spd.findChild<QPushButton*>("JButton");
            QVERIFY(properties);
            // The first letter is a Latin C, as designed.
            QCOMPARE(properties->text(), QString("Cвойства..."));
            QCOMPARE(properties->text().at(0).unicode(), char16_t('C'));
            button = properties->geometry();
            QCOMPARE(button.size(), QSize(75, 25));
            // Centred with a tiny amount taken off before rounding, so an exact half rounds down.
            // For a 200-pixel panel, (200 − 75) / 2 = 62.5 gives 62.
            QCOMPARE(button.left(), qRound((panel->width() - 75) / 2.0 - 0.0001));
            QCOMPARE(button.top(), paint->y() + paint->height() + 5);
            // The space the panel has below `PaintPanel`: the 5-pixel gap plus the 25-pixel
            // button, 30 in all.
            grownBy = panel->height() - (paint->y() + paint->height());
            enabledForTGA = properties->isEnabled();
            if (const QString shots = qEnvironmentVariable("VISTREL_SCREENSHOTS"); !shots.isEmpty()) {
                // Selects a file `savesEveryType` writes, for the screenshot only.
                spd.Chooser()->selectFile(folder.filePath("picturejpeg-q100.jpg"));
                emit spd.Chooser()->currentChanged(folder.filePath("picturejpeg-q100.jpg"));
                QTest::qWait(300);
                spd.grab().save(shots + "/vistrel-save.png");
            }
            // GIF and PNG have no settings, so the button must be disabled for them and enabled
            // again for TGA.
            ChooseType(*spd.Chooser(), stGIF);
            enabledForGIF = properties->isEnabled();
            ChooseType(*spd.Chooser(), stPNG);
            enabledForPNG = properties->isEnabled();
            ChooseType(*spd.Chooser(), stTGA);
            // The TGA settings dialog opens from the button; "Да" stores 8 bits.
            QTimer::singleShot(0, [&] {
                QVERIFY(QTest::qWaitFor([] { return tgaust::tgaus->isVisible(); }, 5000));
                ++shown;
                tgaust::tgaus->findChild<QRadioButton*>("rb2")->setChecked(true);
                tgaust::tgaus->findChild<QPushButton*>("BitBtn1")->click();
            });
            properties->click();
        };
        // Starts at 24 bits, so the change to 8 bits made in the form can be seen.
        tgaust::TgaPixelFormat = pf24bit;
        Save(*cool, user);
        QVERIFY(enabledForTGA);
        QVERIFY(!enabledForGIF);
        QVERIFY(!enabledForPNG);
        QCOMPARE(shown, 1);
        QCOMPARE(tgaust::TgaPixelFormat, pf8bit);
        QCOMPARE(grownBy, 30 + 0);
        // After closing, the dialog no longer holds the properties button.
        QVERIFY(!cool->spd->findChild<QPushButton*>("JButton"));
    }

    void failedSaveKeepsTheEarlierFile() {
        UseSettings({});
        const QString file = folder.filePath("kept.bmp");
        Save(*cool, {stBMP, file});
        QVERIFY(ShownMessages.isEmpty());
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        // A file-size limit below the picture's size stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // 100 bytes is less than the BMP written above, so rewriting the same file must fail.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        TUser user{stBMP, file};
        user.before = [](TSavePictureDialog& spd) {
            // The overwrite question is answered yes.
            QTimer::singleShot(0, [&spd] {
                QVERIFY(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                                        5000));
                qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
                Q_UNUSED(spd);
            });
        };
        Save(*cool, user);
        // The old limit comes back right after `Save`, before any check that could leave the test
        // early.
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(ShownMessages.size(), 1);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), before);
        // Only `kept.bmp` remains, hidden files included, so the failed save left no second file
        // behind.
        QCOMPARE(QDir(folder.path()).entryList({"kept*"}, QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
        QVERIFY(cool->isVisible());
    }

    void saveOntoAFullOrReadOnlyFileSystemKeepsTheEarlierFile_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("full") << false;
        QTest::newRow("read-only") << true;
    }

    void saveOntoAFullOrReadOnlyFileSystemKeepsTheEarlierFile() {
        QFETCH(bool, readOnly);
        UseSettings({});
        // A 64 KiB tmpfs, small enough to fill quickly.
        TScratchMount scratch(folder.filePath("scratch"), 64);
        if (!scratch.mounted) QSKIP("mounting a file system needs root here");
        const QString file = scratch.path + "/kept.bmp";
        Save(*cool, {stBMP, file});
        const QByteArray before = Contents(file);
        QVERIFY(!before.isEmpty());
        // Either the file system becomes read-only, or it is filled so no block is left.
        if (readOnly)
            QVERIFY(scratch.MakeReadOnly());
        else
            Fill(scratch.path);
        TUser user{stBMP, file};
        user.before = [](TSavePictureDialog&) {
            QTimer::singleShot(0, [] {
                QVERIFY(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                                        5000));
                qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
            });
        };
        // Only the messages of the save below are counted.
        ShownMessages.clear();
        Save(*cool, user);
        QCOMPARE(ShownMessages.size(), 1);
        // The message names the file that could not be saved.
        QVERIFY2(ShownMessages.first().contains("kept.bmp"), qPrintable(ShownMessages.first()));
        QCOMPARE(Contents(file), before);
        QCOMPARE(QDir(scratch.path).entryList({"kept*"}, QDir::Files | QDir::Hidden), QStringList{"kept.bmp"});
    }

    // The preview shows what the registry reads and nothing, silently, for what it refuses.
    void previewShowsWhatTheReadersRead() {
        int shown = 0;
        int refused = 0;
        TUser user{0, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            auto* caption = spd.findChild<QLabel*>("PictureLabel");
            auto* paint = spd.findChild<QLabel*>("PaintPanel");
            for (const char* format : {"bmp", "gif", "jpeg", "pcx", "tga"}) {
                // `VISTREL_CORPUS` holds one folder of sample files per format.
                const QDir dir(QStringLiteral(VISTREL_CORPUS "/") + format);
                for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
                    // Notes beside the samples are not pictures and are skipped.
                    if (file.suffix() == "md") continue;
                    QSize size;
                    // The registry reads the file first. A file it refuses throws and leaves
                    // `size` empty.
                    try {
                        TBitmap bitmap;
                        LoadPicture(file.filePath().toStdString())->AssignTo(bitmap);
                        size = QSize(bitmap.Width(), bitmap.Height());
                    } catch (const std::exception&) {}
                    // Emitted as the chooser does when the user highlights a file. The preview
                    // then loads without blocking.
                    emit spd.Chooser()->currentChanged(file.filePath());
                    QTRY_VERIFY(!spd.PreviewPending());
                    // A file that holds no picture (a GIF without frames) shows nothing either; a
                    // picture over the preview's budget only its size.
                    const bool readable = !size.isEmpty();
                    // Widened to 64 bits, so a large width × height does not overflow `int`.
                    const bool small = qint64{size.width()} * size.height() <= TSavePictureDialog::PreviewPixels;
                    const bool hasPicture = !paint->pixmap().isNull();
                    QVERIFY2(hasPicture == (readable && small), qPrintable(file.fileName()));
                    QCOMPARE(caption->text(),
                             readable ? QString("(%1 x %2)").arg(size.width()).arg(size.height()) : QString());
                    // Each file counts as either shown or refused.
                    ++(hasPicture ? shown : refused);
                }
            }
        };
        Save(*cool, user);
        QVERIFY(ShownMessages.isEmpty());
        // Both counts must be large enough that the corpus really exercised both outcomes.
        QVERIFY(shown > 50);
        QVERIFY(refused > 10);
        qInfo("preview: %d pictures shown, %d files refused", shown, refused);
    }

    // PNG comes sixth, after the five designed types, which keep their order and indexes.
    void typesEndWithPNG() {
        QStringList types;
        TUser user{0, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            const auto* combo = spd.Chooser()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // Records every filter text in the order the combo shows them.
            for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
        };
        Save(*cool, user);
        QCOMPARE(types, (QStringList{"BMP Image File (*.bmp)", "GIF Image File (*.gif)", "JPEG Image File (*.jpg)",
                                     "PCX Image File (*.pcx)", "TGA Image File (*.tga)", "PNG (*.png)"}));
    }

    void previewShowsPNG() {
        const QString picture = folder.filePath(QStringLiteral("preview.png"));
        SavePNGToFile(cool->GrabSelection(), picture.toStdString());
        const QString cut = folder.filePath(QStringLiteral("cut.png"));
        QFile::copy(picture, cut);
        // Truncated to half its bytes, so the registry cannot read it and the preview must show
        // nothing.
        QFile(cut).resize(QFileInfo(picture).size() / 2);
        QString caption;
        bool shown = false, cutShown = true;
        TUser user{stPNG, {}, true};
        user.before = [&](TSavePictureDialog& spd) {
            emit spd.Chooser()->currentChanged(picture);
            QTRY_VERIFY(!spd.PreviewPending());
            caption = spd.findChild<QLabel*>("PictureLabel")->text();
            shown = !spd.findChild<QLabel*>("PaintPanel")->pixmap().isNull();
            emit spd.Chooser()->currentChanged(cut);
            QTRY_VERIFY(!spd.PreviewPending());
            cutShown = !spd.findChild<QLabel*>("PaintPanel")->pixmap().isNull();
        };
        Save(*cool, user);
        // The caption gives the 15 x 15 inside the selection: 217 − 200 − 2 = 15 and 167 − 150 − 2
        // = 15.
        QCOMPARE(caption, QStringLiteral("(%1 x %2)").arg(To.x() - From.x() - 2).arg(To.y() - From.y() - 2));
        QVERIFY(shown);
        QVERIFY(!cutShown);
    }

    // The data match the extension typed, whatever type is chosen; a name without one of ours
    // gets the chosen type's.
    void typedExtensionChoosesTheType_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("signature");
        // Each row gives what is typed, the file that must appear, and the bytes the file must
        // begin with, here the format's own signature.
        QTest::newRow("gif") << "typed.gif"
                             << "typed.gif" << QByteArray("GIF8");
        QTest::newRow("jpg") << "typed.jpg"
                             << "typed.jpg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("jpeg") << "typed.jpeg"
                              << "typed.jpeg" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("png upper case") << "typed.PNG"
                                        << "typed.PNG" << QByteArray("\x89PNG");
        QTest::newRow("pcx") << "typed.pcx"
                             << "typed.pcx" << QByteArray("\x0A\x05");
        // A name without an extension gets the chosen BMP type's.
        QTest::newRow("no extension") << "plain"
                                      << "plain.bmp" << QByteArray("BM");
    }

    void typedExtensionChoosesTheType() {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QByteArray, signature);
        // BMP is always the chosen type, so any other signature comes from the typed extension.
        Save(*cool, {stBMP, folder.filePath(typed)});
        QVERIFY2(ShownMessages.isEmpty(), qPrintable(ShownMessages.join('\n')));
        const QByteArray written = Contents(folder.filePath(file));
        // On failure, the message shows the file's first 8 bytes in hex.
        QVERIFY2(written.startsWith(signature), qPrintable(file + ": " + written.left(8).toHex(' ')));
        TBitmap loaded;
        LoadPicture(folder.filePath(file).toStdString())->AssignTo(loaded);
        // The file is also read back through the registry and must give a picture.
        QVERIFY(!loaded.Empty());
    }

    void saveIntoAMissingFolderShowsWhy() {
        // Saving into folders that do not exist must produce exactly one message naming the file.
        Save(*cool, {stPCX, folder.filePath("no/such/folder/x.pcx")});
        QCOMPARE(ShownMessages.size(), 1);
        QVERIFY2(ShownMessages.first().contains("x.pcx"), qPrintable(ShownMessages.first()));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    // Kept alive for the whole test run, which takes place inside its lifetime.
    const TCodecFormats formats;
    TestSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_save.moc"
