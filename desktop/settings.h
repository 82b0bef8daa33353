// SPDX-License-Identifier: MIT
// settings: the program's remembered choices, an INI file under the user's config folder.
#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>

namespace vistrel {

// The choices live in $XDG_CONFIG_HOME/vistrel/vistrel.ini (~/.config/... without it). Every read
// checks what it finds: a missing, unreadable or garbled file or value, or one out of range, gives
// the caller's default, silently. Every write goes to the file at once under QSettings' lock, which
// merges it with what other running copies wrote meanwhile; a file that cannot be written keeps what
// it held, and the program carries on: the first failure is shown (through OnCommandFailure) once
// the command at hand is done, and no other until the file has been written again.

int SettingInt(const QString& key, int defaultValue, int minimum, int maximum);
double SettingDouble(const QString& key, double defaultValue, double minimum, double maximum);
bool SettingBool(const QString& key, bool defaultValue);
QString SettingString(const QString& key, const QString& defaultValue);
// A rectangle with a positive size, or none.
std::optional<QRect> SettingRect(const QString& key);

void SetSetting(const QString& key, const QVariant& value);
void SetSetting(const QString& key, const QRect& value);

}  // namespace vistrel
