// SPDX-License-Identifier: MIT
#include "base/picture_registry.h"

#include <algorithm>
#include <cctype>

#include "base/bitmap.h"
#include "base/exceptions.h"

namespace vistrel {
namespace {

// The cast to unsigned char keeps bytes above 127 out of the range std::tolower leaves undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Built on first use, with BMP in it from the start.
std::vector<TFileFormat>& Formats() {
    static std::vector<TFileFormat> formats = {
        {"bmp", "Bitmaps", [] { return std::make_unique<TBitmap>(); }},
    };
    return formats;
}

}  // namespace

void RegisterFileFormat(const std::string& extension, const std::string& description, TGraphicFactory create) {
    // The old entry goes first, so the new one is the only one for that extension, added at the
    // end.
    UnregisterFileFormat(extension);
    Formats().push_back({Lower(extension), description, std::move(create)});
}

void UnregisterFileFormat(const std::string& extension) {
    std::erase_if(Formats(), [&](const TFileFormat& f) { return f.Extension == Lower(extension); });
}

const TFileFormat* FindFileFormat(const std::string& extension) {
    const std::string wanted = Lower(extension);
    // The pointer returned points into the list, which a later registration or unregistration may
    // move or remove.
    for (const TFileFormat& f : Formats())
        if (f.Extension == wanted) return &f;
    return nullptr;
}

std::string FileExtension(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    const auto dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: dir.d/file has no extension, archive.tar.gz
    // gives gz and a name ending in a dot gives an empty one.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(fileName.substr(dot + 1));
}

std::unique_ptr<TGraphic> LoadPicture(const std::string& fileName) {
    const std::string extension = FileExtension(fileName);
    const TFileFormat* format = FindFileFormat(extension);
    if (format == nullptr) throw EInvalidGraphic(SUnknownExtension, {extension});
    std::unique_ptr<TGraphic> graphic = format->Create();
    graphic->LoadFromFile(fileName);
    return graphic;
}

}  // namespace vistrel
