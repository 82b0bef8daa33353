// remembered: which of the user's choices the program keeps between runs, group by group.
#pragma once

#include <QRect>

#include <optional>

#include "codecs/save_picture.h"

namespace vistrel {

// The format settings of every format, as the settings dialogs store them.
TSaveSettings RememberedSaveSettings();
void RememberSaveSettings(const TSaveSettings& settings);

// The last region the window grabbed, in device pixels of the desktop.
std::optional<QRect> RememberedRegion();
void RememberRegion(const QRect& region);

}  // namespace vistrel
