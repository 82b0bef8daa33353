// SPDX-License-Identifier: MIT
#include "desktop/screenshot_portal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "desktop/screen.h"

namespace vistrel {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Long enough for a desktop that asks the user the first time whether we may take screenshots.
constexpr int AnswerTimeoutMs = 10000;
// The Request's answers: done, cancelled by the user (or a policy), failed for another reason.
constexpr uint ResponseSuccess = 0;
constexpr uint ResponseCancelled = 1;

// A failed snapshot, in the user's language.
[[noreturn]] void Fail(const char* message) {
    throw EScreenGrabError(QCoreApplication::translate("Screen", message).toStdString());
}

// The portal names the request object after our connection and the token we give, so that we
// can listen before asking and miss no answer.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The file is read once, from memory, and gone from the folder as soon as it is open: no copy of
// the screen stays behind, even if reading it fails.
QImage ReadPortalFile(const QVariantMap& results) {
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) Fail(SUnreadable);
    QFile file(uri.toLocalFile());
    const bool opened = file.open(QIODevice::ReadOnly);
    QFile::remove(file.fileName());
    QImage image = opened ? QImage::fromData(file.readAll()) : QImage();
    if (image.isNull()) Fail(SUnreadable);
    return image;
}

// One screenshot request: asked at construction, answered through the Request object's Response
// signal, which Qt delivers only when it comes from the portal's own connection.
class TScreenshotRequest : public QObject {
    Q_OBJECT

public:
    TScreenshotRequest();
    ~TScreenshotRequest() override { Listen(false); }

    QImage Wait();

public slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    void Listen(bool on);
    void CallFinished();

    QDBusConnection FBus = QDBusConnection::sessionBus();
    QString FPath;
    QDBusPendingCallWatcher* FCall = nullptr;
    QEventLoop FLoop;
    bool FCallFailed = false;
    bool FAnswered = false;
    uint FResponse = 0;
    QVariantMap FResults;
};

TScreenshotRequest::TScreenshotRequest() {
    if (!FBus.isConnected()) {
        FCallFailed = true;
        return;
    }
    const QString token = QStringLiteral("vistrel%1").arg(QRandomGenerator::global()->generate());
    FPath = RequestPath(FBus, token);
    Listen(true);
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface, QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
    FCall = new QDBusPendingCallWatcher(FBus.asyncCall(call, AnswerTimeoutMs), this);
    connect(FCall, &QDBusPendingCallWatcher::finished, this, &TScreenshotRequest::CallFinished);
}

void TScreenshotRequest::Listen(bool on) {
    if (FPath.isEmpty()) return;
    const QString signal = QStringLiteral("Response");
    const char* slot = SLOT(OnResponse(uint, QVariantMap));
    on ? FBus.connect(PortalService, FPath, RequestInterface, signal, this, slot)
       : FBus.disconnect(PortalService, FPath, RequestInterface, signal, this, slot);
}

void TScreenshotRequest::CallFinished() {
    const QDBusPendingReply<QDBusObjectPath> reply = *FCall;
    if (reply.isError()) {
        FCallFailed = true;
        FLoop.quit();
        return;
    }
    // Portals before version 0.9 choose the request's path themselves.
    if (reply.value().path() == FPath) return;
    Listen(false);
    FPath = reply.value().path();
    Listen(true);
}

void TScreenshotRequest::OnResponse(uint response, const QVariantMap& results) {
    FAnswered = true;
    FResponse = response;
    FResults = results;
    FLoop.quit();
}

QImage TScreenshotRequest::Wait() {
    QTimer::singleShot(AnswerTimeoutMs, &FLoop, &QEventLoop::quit);
    if (!FCallFailed && !FAnswered) FLoop.exec(QEventLoop::ExcludeUserInputEvents);
    if (FCallFailed) Fail(SNoPortal);
    if (!FAnswered) Fail(SNoAnswer);
    if (FResponse == ResponseCancelled) Fail(SRefused);
    if (FResponse != ResponseSuccess) Fail(SPortalFailed);
    return ReadPortalFile(FResults);
}

}  // namespace

QImage PortalScreenshot() { return TScreenshotRequest().Wait(); }

}  // namespace vistrel

#include "screenshot_portal.moc"
