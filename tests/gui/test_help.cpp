// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBrowser>

#include "codecs/save_picture.h"
#include "desktop/help.h"
#include "tests/gui/gui_support.h"

using namespace vistrel;

namespace {

// Yields null while no viewer has been created yet, so callers that may run before any help was
// shown must check it; otherwise it takes the first QTextBrowser among the viewer's descendants.
QTextBrowser* Browser() { return HelpViewer() ? HelpViewer()->findChild<QTextBrowser*>() : nullptr; }

void CloseViewer() {
    // Closes rather than deletes, so the same viewer object survives between tests;
    // contextsShowTheirTopics relies on that to check that one viewer is reused, and the only
    // deletion is in cleanupTestCase.
    if (HelpViewer()) HelpViewer()->close();
}

QString ReadTopic(const QString& path) {
    // An unreadable or absent file gives an empty string, which topicsTellWhatTheProgramDoes turns
    // into a failure through its isEmpty check; the text is read as UTF-8 because the topics hold
    // Cyrillic phrases.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The types the save dialog offers, as it names them: "BMP Image File (*.bmp)", ...
QStringList SaveTypes() {
    // The filter alternates a description and its pattern, separated by '|', so only the
    // even-indexed parts are kept; for example "BMP Image File (*.bmp)|*.bmp|PNG Image File
    // (*.png)|*.png" splits into four parts and yields two types.
    QStringList types;
    const QStringList parts = QString::fromStdString(SaveFilter()).split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) types << parts[i];
    return types;
}

}  // namespace

// Checks the help viewer end to end: contexts mapped to topics, links among the HTML topics, F1 in
// widgets, menus and modal dialogs, the wording of the topics against the program's features, the
// report for a missing help folder, and screenshots of the viewer.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void contextsShowTheirTopics_data();
    void contextsShowTheirTopics();
    void linksBetweenTopicsResolve();
    void followingLinksTracksTheContext();
    void f1OnWidgetUsesNearestContext();
    void f1OnWidgetWithoutContextDoesNothing();
    void f1InMenuUsesHighlightedItem();
    void f1InModalDialogGivesUsableViewer();
    void topicsTellWhatTheProgramDoes_data();
    void topicsTellWhatTheProgramDoes();
    void missingTopicsAreReported();
    void screenshot();
};

void TestHelp::initTestCase() {
    // Points the viewer at the freshly built topics, and a fixed font with a pixel size keeps the
    // screenshots the same from one machine to another.
    qputenv("VISTREL_HELP_DIR", VISTREL_HELP_BUILD_DIR);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Installed once for the whole run; every F1 test below depends on it.
    InstallHelpKey();
}

void TestHelp::init() {
    // Set again before each test because missingTopicsAreReported redirects it to a folder that
    // does not exist; closing the viewer lets the F1 tests treat a hidden viewer as "nothing
    // opened".
    qputenv("VISTREL_HELP_DIR", VISTREL_HELP_BUILD_DIR);
    CloseViewer();
}

void TestHelp::cleanupTestCase() { delete HelpViewer(); }

void TestHelp::contextsShowTheirTopics_data() {
    // Each row gives the context asked for, the context the viewer reports, and the title of the
    // page it shows; 7 has no topic, so it falls back to the contents, reported as 0.
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("title");

    QTest::newRow("10 main window") << 10 << 10 << "Главное окно";
    QTest::newRow("50 menus") << 50 << 50 << "Меню «Файл» и «Помощь»";
    QTest::newRow("80 settings") << 80 << 80 << "Меню «Настройка»";
    QTest::newRow("90 printing") << 90 << 90 << "Печать";
    QTest::newRow("100 saving") << 100 << 100 << "Сохранение в файл";
    QTest::newRow("110 clipboard") << 110 << 110 << "Копирование в буфер обмена";
    QTest::newRow("unknown: contents") << 7 << 0 << "Справка Vistrel";
    QTest::newRow("contents") << 0 << 0 << "Справка Vistrel";
}

void TestHelp::contextsShowTheirTopics() {
    QFETCH(int, context);
    QFETCH(int, shown);
    QFETCH(QString, title);
    // Taken before showing, so the row can check that an already existing viewer is reused and not
    // replaced.
    QWidget* before = HelpViewer();

    // Context 0 stands for the contents, which have their own entry point.
    if (context == 0) {
        ShowHelpContents();
    } else {
        ShowHelpContext(context);
    }

    QVERIFY(HelpViewer());
    if (before) QCOMPARE(HelpViewer(), before);  // one viewer, reused
    QVERIFY(QTest::qWaitForWindowExposed(HelpViewer()));
    QCOMPARE(HelpViewer()->windowTitle(), QStringLiteral("Справка Vistrel"));
    QCOMPARE(HelpViewerContext(), shown);
    QCOMPARE(Browser()->documentTitle(), title);
}

// Every href of every topic names a file that is there, and the contents reach every topic.
void TestHelp::linksBetweenTopicsResolve() {
    // The files are read straight from the build folder, without the viewer, so a broken link
    // fails here even if no test ever navigates to it.
    const QDir dir(QStringLiteral(VISTREL_HELP_BUILD_DIR));
    const QStringList topics = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    // entryList does not descend into subfolders, so the English topics under en/ are not part of
    // these eight.
    QCOMPARE(topics.size(), 8);
    // Only double-quoted href and src values are captured, so images count as well as links.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QSet<QString> fromContents;
    for (const QString& topic : topics) {
        const QString html = ReadTopic(dir.filePath(topic));
        QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(topic));
        for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
            const QString target = match.captured(1);
            // Mail and web addresses (the "http" prefix also covers https) are not files of the
            // help folder.
            if (target.startsWith(QLatin1String("mailto:")) || target.startsWith(QLatin1String("http"))) continue;
            QVERIFY2(!target.isEmpty() && dir.exists(target), qPrintable(topic + QStringLiteral(" -> ") + target));
            // Links are collected only from the contents page, for the reachability check below.
            if (topic == QLatin1String("index.html")) fromContents.insert(target);
        }
    }
    for (const QString& topic : topics)
        if (topic != QLatin1String("index.html")) QVERIFY2(fromContents.contains(topic), qPrintable(topic));
}

void TestHelp::followingLinksTracksTheContext() {
    ShowHelpContents();
    QTextBrowser* browser = Browser();
    // Resolving against the current source and setting it is what following a link in the page
    // does, so the context must follow the page that is shown.
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("printing.html"))));
    QCOMPARE(HelpViewerContext(), hcPrint);
    QCOMPARE(browser->documentTitle(), QStringLiteral("Печать"));
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("saving.html"))));
    QCOMPARE(HelpViewerContext(), hcSave);
    browser->backward();
    QCOMPARE(HelpViewerContext(), hcPrint);
}

// The window carries hcPrint and only one of its two edits has its own context; the plain edit has
// none and must take the window's.
void TestHelp::f1OnWidgetUsesNearestContext() {
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* own = new QLineEdit(&window);
    own->move(0, 40);
    SetHelpContext(&window, hcPrint);
    SetHelpContext(own, hcCopy);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(plain, Qt::Key_F1);
    QCOMPARE(HelpViewerContext(), hcPrint);
    QTest::keyClick(own, Qt::Key_F1);
    QCOMPARE(HelpViewerContext(), hcCopy);
    // With a modifier it is another key.
    QTest::keyClick(plain, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(HelpViewerContext(), hcCopy);
}

void TestHelp::f1OnWidgetWithoutContextDoesNothing() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SetHelpContext(edit, hcSettings);
    // hcNone clears the context just set, and the window has none either, so F1 must find nothing.
    SetHelpContext(edit, hcNone);

    QTest::keyClick(edit, Qt::Key_F1);

    // Either no viewer was ever created or it is still hidden from init.
    QVERIFY(!HelpViewer() || !HelpViewer()->isVisible());
}

// The highlighted item decides, not the window behind the menu; an item without a context
// opens nothing.
void TestHelp::f1InMenuUsesHighlightedItem() {
    QWidget window;
    SetHelpContext(&window, hcMain);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu menu(&window);
    QAction* save = menu.addAction(QStringLiteral("Сохранить..."));
    QAction* about = menu.addAction(QStringLiteral("О программе"));
    SetHelpContext(save, hcSave);

    // popup does not block, unlike exec, so the test can highlight items and press keys itself.
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // Highlights the item without triggering it; F1 must take its context from the highlighted
    // item and not from the window's hcMain.
    menu.setActiveAction(about);
    QTest::keyClick(&menu, Qt::Key_F1);
    QVERIFY(!HelpViewer() || !HelpViewer()->isVisible());

    menu.setActiveAction(save);
    QTest::keyClick(&menu, Qt::Key_F1);
    QCOMPARE(HelpViewerContext(), hcSave);
    QVERIFY(HelpViewer()->isVisible());
    QVERIFY(!menu.isVisible());  // the menu gives way to the viewer
}

// Over a modal dialog every other window is blocked; the viewer must still take input.
void TestHelp::f1InModalDialogGivesUsableViewer() {
    // exec blocks in the dialog's own event loop, so the key press runs from a zero-delay timer
    // inside that loop; it closes the viewer and accepts the dialog so that exec returns.
    QDialog dialog;
    SetHelpContext(&dialog, hcPrint);
    auto* edit = new QLineEdit(&dialog);
    bool viewerModal = false;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(edit, Qt::Key_F1);
        // Recorded while the dialog is still open; the check comes after exec has returned.
        viewerModal = QApplication::activeModalWidget() == HelpViewer();
        HelpViewer()->close();
        dialog.accept();
    });
    dialog.exec();
    QVERIFY(viewerModal);
    // The last context stays readable after the viewer has been closed.
    QCOMPARE(HelpViewerContext(), hcPrint);

    // Without a dialog it is an ordinary window again.
    ShowHelpContext(hcMain);
    QCOMPARE(HelpViewer()->windowModality(), Qt::NonModal);
}

void TestHelp::topicsTellWhatTheProgramDoes_data() {
    // Each row names a topic file relative to the build folder, phrases it must contain, and
    // outdated phrases it must no longer contain.
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("tells");
    QTest::addColumn<QStringList>("stale");
    // Both command-line topics, Russian and English, must name each of these options.
    const QStringList options{"--capture", "--region", "--last-region", "--delay", "--output", "--clipboard"};
    const QString settingsFile = QStringLiteral("~/.config/vistrel/vistrel.ini");

    QTest::newRow("contents") << "index.html" << QStringList{"TGA или PNG", "command_line.html"}
                              << QStringList{"PCX или TGA,"};
    QTest::newRow("saving") << "saving.html"
                            << SaveTypes() + QStringList{"для GIF и PNG она недоступна", "<h3>PNG</h3>",
                                                         "папке последнего сохранённого файла",
                                                         "действует и после перезапуска"}
                            << QStringList{"до выхода из программы"};
    QTest::newRow("menus") << "file_menu.html" << QStringList{settingsFile, "«Нет» в окне «Установки печати» ничего"}
                           << QStringList{"ничего не запоминает", "до выхода из программы"};
    QTest::newRow("main window") << "main_window.html"
                                 << QStringList{"<h2>Клавиатура</h2>", "<h2>Лупа</h2>", "<h2>Несколько мониторов</h2>",
                                                "<h2>Wayland</h2>", "xdg-desktop-portal"}
                                 << QStringList{};
    QTest::newRow("printing") << "printing.html"
                              << QStringList{"в пропорции самой картинки",
                                             "закрывает окно без печати и ничего не меняет"}
                              << QStringList{"пропорция берётся из размеров"};
    QTest::newRow("command line") << "command_line.html" << options << QStringList{};

    QTest::newRow("en contents") << "en/index.html" << QStringList{"TGA or PNG", "command_line.html"}
                                 << QStringList{"PCX or TGA file"};
    QTest::newRow("en saving") << "en/saving.html"
                               << SaveTypes() + QStringList{"for GIF and PNG it is not available", "<h3>PNG</h3>",
                                                            "in the folder of the file saved last",
                                                            "holds after the program is started again"}
                               << QStringList{"until the program closes"};
    QTest::newRow("en menus") << "en/file_menu.html"
                              << QStringList{settingsFile, "Cancel in the Print Settings window changes nothing"}
                              << QStringList{"remembers nothing", "until the program closes"};
    QTest::newRow("en main window") << "en/main_window.html"
                                    << QStringList{"<h2>The keyboard</h2>", "<h2>The magnifier</h2>",
                                                   "<h2>Several monitors</h2>", "<h2>Wayland</h2>",
                                                   "xdg-desktop-portal"}
                                    << QStringList{};
    QTest::newRow("en printing") << "en/printing.html"
                                 << QStringList{"in the picture's own proportion",
                                                "closes the window without printing and changes nothing"}
                                 << QStringList{"the proportion is taken from the sizes"};
    QTest::newRow("en command line") << "en/command_line.html" << options << QStringList{};
}

// The topics keep up with the program: its file types, what it remembers, its keys, the
// command line, monitors and Wayland; and no longer say what it has stopped doing.
void TestHelp::topicsTellWhatTheProgramDoes() {
    QFETCH(QString, topic);
    QFETCH(QStringList, tells);
    QFETCH(QStringList, stale);
    // simplified collapses runs of whitespace and line breaks into single spaces, so a phrase
    // wrapped over two lines in the HTML still matches.
    const QString html = ReadTopic(QDir(QStringLiteral(VISTREL_HELP_BUILD_DIR)).filePath(topic)).simplified();
    QVERIFY2(!html.isEmpty(), qPrintable(topic));
    for (const QString& fact : tells) QVERIFY2(html.contains(fact), qPrintable(QStringLiteral("missing: ") + fact));
    for (const QString& claim : stale) QVERIFY2(!html.contains(claim), qPrintable(QStringLiteral("still: ") + claim));
}

void TestHelp::missingTopicsAreReported() {
    // Only this test sees the bad folder; init sets it back before the next one.
    qputenv("VISTREL_HELP_DIR", "/nonexistent/vistrel/help");
    ShowHelpContext(hcSave);
    // The report names the folder it looked in, so the check matches only the path's prefix and
    // not the topic's file name.
    QVERIFY(Browser()->toPlainText().contains(QStringLiteral("Не найден файл справки /nonexistent/vistrel/help/")));
}

void TestHelp::screenshot() {
    ShowHelpContext(hcMain);
    QVERIFY(QTest::qWaitForWindowExposed(HelpViewer()));
    // Grabs the viewer widget itself, not the screen, so other windows cannot appear in the
    // picture.
    QVERIFY(HelpViewer()->grab().save(ScreenshotPath(QStringLiteral("vistrel-help.png"))));
    ShowHelpContents();
    QVERIFY(HelpViewer()->grab().save(ScreenshotPath(QStringLiteral("vistrel-help-contents.png"))));
    ShowHelpContext(hcPrint);
    QVERIFY(HelpViewer()->grab().save(ScreenshotPath(QStringLiteral("vistrel-help-print.png"))));
    for (const char* topic : {"saving", "file_menu", "command_line"}) {
        const TRowTrace row(QString::fromLatin1(topic));
        // Moves through topics the way a followed link would, relative to the page now shown, so
        // each grab shows that topic in the same viewer.
        Browser()->setSource(Browser()->source().resolved(QUrl(QString::fromLatin1(topic) + ".html")));
        QVERIFY(HelpViewer()->grab().save(ScreenshotPath(QStringLiteral("vistrel-help-%1.png").arg(topic))));
    }
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
