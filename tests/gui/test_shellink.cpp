// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QDesktopServices>
#include <QDir>

#include "controls/shellink.h"
#include "tests/gui/gui_support.h"

using vistrel::TFont;
using vistrel::TShellLink;

class TestShellLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void hoverShowsFocusFontAndRestoresOwn();
    void clickOpensLink_data();
    void clickOpensLink();
    void emptyLinkOpensNothing();
    void pressAndReleaseElsewhereIsNoClick();

private:
    // These are the schemes handed to catcher_. cleanupTestCase unregisters the same list, so a
    // scheme added here stays paired.
    static constexpr const char* Schemes[] = {"mailto", "http", "https", "file"};

    UrlCatcher catcher_;
    QWidget* window_ = nullptr;
    TShellLink* link_ = nullptr;
    const TFont lime_{QFont(QStringLiteral("DejaVu Sans"), 9), QColor(0, 255, 0)};
    TFont red_;
};

void TestShellLink::initTestCase() {
    for (const char* scheme : Schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "Open");
    // red_ differs from lime_ in weight, underline and colour, so a hover swap shows in the font
    // as well as in the colour.
    red_ = {QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold), QColor(255, 0, 0)};
    red_.Font.setUnderline(true);
}

void TestShellLink::cleanupTestCase() {
    for (const char* scheme : Schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestShellLink::init() {
    window_ = new QWidget;
    window_->resize(300, 100);
    // link_ is a child of window_, so deleting window_ in cleanup frees it too.
    link_ = new TShellLink(window_);
    link_->setText(QStringLiteral("vistrel@example.org"));
    link_->SetFont(lime_);
    link_->SetFocusFont(red_);
    link_->SetLink(QStringLiteral("mailto:vistrel@example.org"));
    link_->adjustSize();
    link_->move(100, 40);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // Start with the pointer away from the label.
    QTest::mouseMove(window_, QPoint(10, 10));
    // catcher_ lives across all tests, so its record is emptied here and each test sees only its
    // own opens.
    catcher_.Opened.clear();
}

void TestShellLink::cleanup() {
    delete window_;
    window_ = nullptr;
}

void TestShellLink::hoverShowsFocusFontAndRestoresOwn() {
    QList<TFont> seenByCallbacks;
    // The callbacks read Font() at the moment they run, so the recorded values show whether the
    // font had already changed.
    link_->OnMouseEnter = [&] { seenByCallbacks.append(link_->Font()); };
    link_->OnMouseLeave = [&] { seenByCallbacks.append(link_->Font()); };

    QTest::mouseMove(link_, link_->rect().center());
    // QTRY_COMPARE keeps the event loop running until the enter event arrives or the timeout
    // passes.
    QTRY_COMPARE(seenByCallbacks.size(), 1);
    QCOMPARE(link_->Font().Color, red_.Color);
    QCOMPARE(link_->Font().Font, red_.Font);

    QTest::mouseMove(window_, QPoint(10, 10));
    QTRY_COMPARE(seenByCallbacks.size(), 2);
    QCOMPARE(link_->Font().Color, lime_.Color);
    QCOMPARE(link_->Font().Font, lime_.Font);
    // The palette is checked too, so the restored colour is the one painted and not only the one
    // stored.
    QCOMPARE(link_->palette().color(QPalette::WindowText), lime_.Color);

    // Each callback runs after its font change.
    QCOMPARE(seenByCallbacks[0], red_);
    QCOMPARE(seenByCallbacks[1].Color, lime_.Color);
    QCOMPARE(seenByCallbacks[1].Font, lime_.Font);
}

void TestShellLink::clickOpensLink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("opened");

    QTest::newRow("mail") << "mailto:vistrel@example.org" << QUrl("mailto:vistrel@example.org");
    QTest::newRow("web") << "https://example.org/vistrel" << QUrl("https://example.org/vistrel");
    QTest::newRow("file") << "/tmp/some notes.txt" << QUrl::fromLocalFile("/tmp/some notes.txt");
    // Like the shell, a bare name is a file in the current folder.
    QTest::newRow("relative file") << "notes.txt" << QUrl::fromLocalFile(QDir::current().absoluteFilePath("notes.txt"));
    // No length limit: the whole link goes out.
    const QString longLink = QStringLiteral("https://example.org/") + QString(300, QLatin1Char('a'));
    // The link here is 20 + 300 = 320 characters long.
    QTest::newRow("longer than 255") << longLink << QUrl(longLink);
}

void TestShellLink::clickOpensLink() {
    QFETCH(QString, link);
    QFETCH(QUrl, opened);
    link_->SetLink(link);

    QTest::mouseClick(link_, Qt::LeftButton, Qt::NoModifier, link_->rect().center());

    QCOMPARE(catcher_.Opened, QList<QUrl>{opened});
}

void TestShellLink::emptyLinkOpensNothing() {
    link_->SetLink(QString());

    QTest::mouseClick(link_, Qt::LeftButton, Qt::NoModifier, link_->rect().center());

    QVERIFY(catcher_.Opened.isEmpty());
}

void TestShellLink::pressAndReleaseElsewhereIsNoClick() {
    QTest::mousePress(link_, Qt::LeftButton, Qt::NoModifier, link_->rect().center());
    // The release lands at (-20, -20), outside the label, so the press is not a click. The right
    // click after it must not open anything either.
    QTest::mouseRelease(link_, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    QTest::mouseClick(link_, Qt::RightButton, Qt::NoModifier, link_->rect().center());

    QVERIFY(catcher_.Opened.isEmpty());
}

QTEST_MAIN(TestShellLink)
#include "test_shellink.moc"
