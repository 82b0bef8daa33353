// SPDX-License-Identifier: MIT
// picture_registry: which picture class reads which file extension.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/graphics.h"
#include "base/messages.h"

// Which picture class reads which file extension. Extensions are matched without regard to
// letter case; BMP is always known.

namespace vistrel {

inline constexpr const char* SUnknownExtension =
    VISTREL_TRANSLATE_NOOP("Messages", "Unknown picture file extension (.%1)");

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TFileFormat {
    std::string Extension;  // without the dot, lower case
    std::string Description;
    TGraphicFactory Create;
};

// A later registration of the same extension replaces the earlier one.
void RegisterFileFormat(const std::string& extension, const std::string& description, TGraphicFactory create);
void UnregisterFileFormat(const std::string& extension);
const TFileFormat* FindFileFormat(const std::string& extension);

// The extension of a file name, without the dot, lower case; empty when it has none.
std::string FileExtension(const std::string& fileName);

// Loads a file through the class registered for its extension; EInvalidGraphic when there is
// none, or whatever the reader throws.
std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName);

}  // namespace vistrel
