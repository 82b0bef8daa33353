// SPDX-License-Identifier: MIT
// Snapshots through the screenshot portal, against a portal of the test's own on a private
// session bus (the ctest entry starts one), on an X display as XWayland gives one.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>

#include "app/application.h"
#include "app/komg.h"
#include "controls/glassy.h"
#include "controls/loupe.h"
#include "desktop/qt_bitmap.h"
#include "desktop/screen.h"
#include "desktop/screenshot_portal.h"
#include "tests/gui/desktop_pattern.h"
#include "tests/gui/gui_support.h"

using namespace vistrel;

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

enum TAnswer { paPicture, paOwnRequestPath, paCancelled, paFailed, paRemoteUri, paSilent, paNoPortal };

QDBusMessage Response(const QString& requestPath, uint response, const QString& uri) {
    QDBusMessage signal =
        QDBusMessage::createSignal(requestPath, QStringLiteral("org.freedesktop.portal.Request"), "Response");
    signal << response << QVariantMap{{QStringLiteral("uri"), uri}};
    return signal;
}

}  // namespace

// A screenshot portal that "takes" the picture it is given: writes it to a PNG file and answers
// as a portal does, after the call has returned.
class TFakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit TFakePortal(const QString& folder) : FFolder(folder) {
        FBus.registerObject(PortalPath, this, QDBusConnection::ExportAllSlots);
        Serve(true);
    }
    ~TFakePortal() override { FBus.unregisterObject(PortalPath); }

    void Serve(bool on) { on ? FBus.registerService(PortalService) : FBus.unregisterService(PortalService); }

    TAnswer Answer = paPicture;
    QImage Picture;
    QString Written;
    // Another program's answer on our request, sent before the portal's.
    QString SpoofedUri;

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& call) {
        QString sender = call.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                           .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        if (Answer == paOwnRequestPath) path = QStringLiteral("/org/freedesktop/portal/desktop/request/own/1");
        Written = QDir(FFolder).filePath(QStringLiteral("Screenshot.png"));
        Picture.save(Written);
        QTimer::singleShot(10, this, [this, path] { Answer_(path); });
        return QDBusObjectPath(path);
    }

private:
    void Answer_(const QString& path) {
        if (!SpoofedUri.isEmpty()) FSpoofer.send(Response(path, 0, SpoofedUri));
        const QString uri = QUrl::fromLocalFile(Written).toString();
        switch (Answer) {
        case paPicture:
        case paOwnRequestPath: FBus.send(Response(path, 0, uri)); break;
        case paCancelled: FBus.send(Response(path, 1, {})); break;
        case paFailed: FBus.send(Response(path, 2, {})); break;
        case paRemoteUri: FBus.send(Response(path, 0, QStringLiteral("https://example.org/shot.png"))); break;
        case paSilent:
        case paNoPortal: break;
        }
    }

    QString FFolder;
    QDBusConnection FBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    QDBusConnection FSpoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("spoofer"));
};

class TestPortal : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<TFakePortal> portal;
    QImage pattern;

    // What fails, by the message the user is shown; empty when the picture came.
    static QString Failure(const std::function<void()>& grab) {
        try {
            grab();
        } catch (const EScreenGrabError& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        pattern = ShowDesktopPattern();
        portal = std::make_unique<TFakePortal>(folder.path());
        OriginalShow = TApplication::OnException;
        TApplication::OnException = ShowAndClose;
    }

    void init() {
        portal->Answer = paPicture;
        portal->Serve(true);
        portal->Picture = DesktopPattern(QSize(64, 48));
        portal->SpoofedUri.clear();
        qunsetenv("WAYLAND_DISPLAY");
        Shown.clear();
    }

    void answers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("picture") << int(paPicture) << QString();
        QTest::newRow("request path of its own") << int(paOwnRequestPath) << QString();
        QTest::newRow("cancelled") << int(paCancelled) << QString::fromUtf8(SRefused);
        QTest::newRow("failed") << int(paFailed) << QString::fromUtf8(SPortalFailed);
        QTest::newRow("not a local file") << int(paRemoteUri) << QString::fromUtf8(SUnreadable);
        QTest::newRow("no portal") << int(paNoPortal) << QString::fromUtf8(SNoPortal);
        QTest::newRow("no answer") << int(paSilent) << QString::fromUtf8(SNoAnswer);
    }

    void answers() {
        QFETCH(int, answer);
        QFETCH(QString, failure);
        portal->Answer = TAnswer(answer);
        portal->Serve(answer != paNoPortal);
        QImage picture;
        QCOMPARE(Failure([&] { picture = PortalScreenshot(); }), failure);
        if (failure.isEmpty()) {
            QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), portal->Picture);
            // The portal's file was made for us and is gone once read.
            QVERIFY(!QFile::exists(portal->Written));
        }
    }

    void answerFromAnotherProgramIsIgnored() {
        // Whoever else sends a Response on our request path neither supplies the picture nor
        // gets a file of theirs deleted.
        const QString planted = folder.filePath(QStringLiteral("planted.png"));
        QVERIFY(QImage(DesktopPattern(QSize(10, 10)).mirrored()).save(planted));
        portal->SpoofedUri = QUrl::fromLocalFile(planted).toString();
        QCOMPARE(PortalScreenshot().convertToFormat(QImage::Format_RGB32), portal->Picture);
        QVERIFY(QFile::exists(planted));
    }

    void scales_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 1.5") << 1.5;
        QTest::newRow("scale 2") << 2.0;
    }

    // A picture with the detail of a scaled output: every one of its pixels differs from its
    // neighbours.
    void ServeScaled(double scale) {
        portal->Picture = scale == 1 ? pattern : DesktopPattern((QSizeF(pattern.size()) * scale).toSize());
        qputenv("WAYLAND_DISPLAY", "wayland-test");
    }

    // Where a desktop edge lies in the picture: the nearest picture edge, halves rounded up.
    static int Native(int edge, double scale) { return int(std::floor(edge * scale + 0.5)); }
    static QRect Native(const QRect& r, double scale) {
        return QRect(QPoint(Native(r.left(), scale), Native(r.top(), scale)),
                     QPoint(Native(r.left() + r.width(), scale) - 1, Native(r.top() + r.height(), scale) - 1));
    }

    void waylandGrabKeepsTheOutputsPixels_data() { scales_data(); }
    void waylandGrabKeepsTheOutputsPixels() {
        QFETCH(double, scale);
        ServeScaled(scale);
        const TDesktopPicture grabbed = GrabScreen();
        QCOMPARE(grabbed.Image, portal->Picture);
        QCOMPARE(grabbed.Desktop, pattern.size());
        QCOMPARE(grabbed.PictureRect(pattern.rect()), portal->Picture.rect());
        // A part partly beyond the desktop: black there, the picture's own pixels elsewhere.
        const QRect part(-5, 101, 41, 31);
        QImage expected(Native(part, scale).size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(QPoint(0, 0), portal->Picture, Native(part, scale));
        QCOMPARE(GrabScreenRect(part), expected);
    }

    void windowTakesTheOutputsPixels_data() { scales_data(); }
    void windowTakesTheOutputsPixels() {
        // The X screen stays black under the window: only the portal sees the desktop.
        QFETCH(double, scale);
        ServeScaled(scale);
        Tcool cool;
        cool.show();
        QCOMPARE(cool.gl->Snapshot().Image, portal->Picture);
        cool.Selection.SetCoordinatesOn(true);
        // What Copy and Save take is the picture inside the outline, in the output's own pixels.
        cool.Selection.glMouseDown(mbLeft, 101, 81);
        cool.Selection.glMouseMove(140, 100);
        cool.Selection.glMouseUp(mbLeft, 140, 100);
        const TRect& shape = cool.Selection.Shape();
        const QRect inside =
            WidgetRectToDevice(cool.Client, QRect(shape.Left + 1, shape.Top + 1, shape.Width - 2, shape.Height - 2));
        const QImage taken = ToQImage(cool.GrabSelection()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(taken, portal->Picture.copy(Native(inside, scale)));
        // The caption tells the size of that picture where it is not the rectangle's own.
        const QString size = QStringLiteral(" \u2192 %1x%2").arg(taken.width()).arg(taken.height());
        QCOMPARE(cool.windowTitle().endsWith(size), scale != 1);
        // The magnifier shows a cell for each of the output's pixels, and the desktop's place.
        const QPoint pointer(200, 150);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseMove}) {
            QMouseEvent event(type, pointer, cool.gl->mapToGlobal(pointer), Qt::LeftButton, Qt::LeftButton,
                              Qt::ShiftModifier);
            QApplication::sendEvent(cool.gl, &event);
        }
        QVERIFY(cool.Loupe->isVisible());
        const QPoint device = WidgetToDevice(cool.gl, pointer);
        QCOMPARE(cool.Loupe->Place(), device);
        const QPoint native(int(std::floor((device.x() + 0.5) * scale)), int(std::floor((device.y() + 0.5) * scale)));
        QCOMPARE(cool.Loupe->Pixels().pixel(TLoupe::Span / 2, TLoupe::Span / 2), portal->Picture.pixel(native));
        QCOMPARE(cool.Loupe->Pixels().pixel(TLoupe::Span / 2 + 1, TLoupe::Span / 2),
                 portal->Picture.pixel(native + QPoint(1, 0)));
    }

    void windowWithoutPortalSaysWhyOnEachReturn() {
        portal->Serve(false);
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        Tcool cool;
        cool.show();
        QTRY_COMPARE(Shown, QStringList{QString::fromUtf8(SNoPortal)});
        QTRY_VERIFY(cool.isActiveWindow());
        // The user leaves and comes back: one new attempt, one message; closing the message
        // takes no snapshot, which would only fail again.
        QProcess other;
        other.start("xmessage", {"-geometry", "+400+400", "other program"});
        QVERIFY(other.waitForStarted());
        QByteArray id;
        QCOMPARE(RunPeer("xdotool", {"search", "--sync", "--class", "Xmessage"}, &id), QString());
        QCOMPARE(RunPeer("xdotool", {"windowactivate", QString::fromLatin1(id.split('\n').first())}), QString());
        QTRY_VERIFY(!cool.isActiveWindow());
        QCOMPARE(RunPeer("xdotool", {"windowactivate", QString::number(cool.winId())}), QString());
        QTRY_COMPARE(Shown.size(), 2);
        QTRY_VERIFY(cool.isActiveWindow());
        QTest::qWait(1000);
        QCOMPARE(Shown.size(), 2);
        QVERIFY(cool.isVisible() && !cool.isMinimized());
        other.kill();
        other.waitForFinished();
    }

public:
    static inline QStringList Shown;
    static inline void (*OriginalShow)(const QString&) = nullptr;

    // Shows the message box for real, as the user sees it, and closes it as the user does.
    static void ShowAndClose(const QString& message) {
        Shown << message;
        QTimer::singleShot(0, [] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000))
                QApplication::activeModalWidget()->close();
        });
        OriginalShow(message);
    }
};

QTEST_MAIN(TestPortal)
#include "test_portal.moc"
