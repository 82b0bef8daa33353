// SPDX-License-Identifier: MIT
#include "desktop/settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <memory>

#include "desktop/commands.h"

namespace vistrel {

namespace {

const char* const Organization = "vistrel";
const char* const Application = "vistrel";
constexpr int RectParts = 4;

std::unique_ptr<QSettings> Store() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(Organization),
                                       QString::fromLatin1(Application));
}

const char* const SCannotKeep = QT_TRANSLATE_NOOP(
    "Settings", "Сделанный выбор не сохранится до следующего запуска: файл настроек \"%1\" недоступен для записи.");

// Said once, not at every choice stored, until the file can be written again.
bool FailureShown = false;

// Shown once the command that stores the choice is done: it carries on either way.
void ReportWrite(const QSettings& store) {
    const bool failed = store.status() == QSettings::AccessError;
    const bool firstFailure = failed && !FailureShown;
    FailureShown = failed;
    if (!firstFailure || !QCoreApplication::instance()) return;
    const QString message = QCoreApplication::translate("Settings", SCannotKeep).arg(store.fileName());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [message] { OnCommandFailure(message); }, Qt::QueuedConnection);
}

// A value as text; a list or group under the key is no value.
std::optional<QString> Text(const QString& key) {
    const QVariant value = Store()->value(key);
    if (!value.isValid() || value.typeId() == QMetaType::QStringList) return std::nullopt;
    return value.toString();
}

}  // namespace

int SettingInt(const QString& key, int defaultValue, int minimum, int maximum) {
    const std::optional<QString> text = Text(key);
    bool ok = false;
    const int value = text ? text->toInt(&ok) : 0;
    return ok && value >= minimum && value <= maximum ? value : defaultValue;
}

double SettingDouble(const QString& key, double defaultValue, double minimum, double maximum) {
    const std::optional<QString> text = Text(key);
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0;
    return ok && std::isfinite(value) && value >= minimum && value <= maximum ? value : defaultValue;
}

// Only what the program writes counts: anything else is garbled, not "true".
bool SettingBool(const QString& key, bool defaultValue) {
    const std::optional<QString> text = Text(key);
    if (text == QStringLiteral("true")) return true;
    if (text == QStringLiteral("false")) return false;
    return defaultValue;
}

QString SettingString(const QString& key, const QString& defaultValue) { return Text(key).value_or(defaultValue); }

std::optional<QRect> SettingRect(const QString& key) {
    const QStringList parts = Store()->value(key).toStringList();
    if (parts.size() != RectParts) return std::nullopt;
    int numbers[RectParts];
    for (int i = 0; i < RectParts; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    return rect;
}

void SetSetting(const QString& key, const QVariant& value) {
    const std::unique_ptr<QSettings> store = Store();
    store->setValue(key, value);
    store->sync();
    ReportWrite(*store);
}

// As plain numbers, which a person can read and edit.
void SetSetting(const QString& key, const QRect& value) {
    SetSetting(key, QStringList{QString::number(value.x()), QString::number(value.y()), QString::number(value.width()),
                                QString::number(value.height())});
}

}  // namespace vistrel
