// SPDX-License-Identifier: MIT
// save_picture: the save dialog's types and the dispatch of a save to the writers, from the
// format table.
#pragma once

#include <functional>
#include <string>

#include "base/bitmap.h"
#include "base/save_settings.h"
#include "codecs/codec_formats.h"

namespace vistrel {

// The save dialog's types, as "description|mask" pairs in the filter index order, each pair as
// `shown` gives it (translated, in the program).
std::string SaveFilter(const std::function<std::string(const char* pair)>& shown = [](const char* pair) {
    return std::string(pair);
});

// The extension of the type of a filter index; empty for an unknown index.
std::string SaveExtension(int filterIndex);

// Writes the bitmap as the type of the filter index, converted as the type's settings ask, all or
// nothing; an unknown index writes nothing. The bitmap is handed over: its memory is converted in
// place and taken by the encoder rather than copied, so the caller has no more use for it.
void SavePicture(TBitmap& bitmap, int filterIndex, const std::string& fileName, const TSaveSettings& settings);

// The type that a file name's extension names, in any case (.jpg or .jpeg for JPEG); 0 when none.
int SaveTypeOfFileName(const std::string& fileName);

}  // namespace vistrel
