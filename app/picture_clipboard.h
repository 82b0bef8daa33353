// SPDX-License-Identifier: MIT
// picture_clipboard: a picture onto the clipboard, its PNG file written once by our own writer.
#pragma once

#include <vector>

#include "base/bitmap.h"
#include "desktop/clipboard.h"

namespace vistrel {

// Puts the picture on the clipboard (with any formats of our own beside it). Its PNG file is
// written here, once: every paste as PNG gets those bytes.
void CopyPictureToClipboard(const TBitmap& picture, const std::vector<TClipboardFormat>& formats = {});

}  // namespace vistrel
