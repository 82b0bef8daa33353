// SPDX-License-Identifier: MIT
#include "codecs/save_picture.h"

#include <utility>

namespace vistrel {

// Pairs follow the order of PictureFormats(), each passed through shown and joined by '|', so a
// pair's position matches its filter index.
std::string SaveFilter(const std::function<std::string(const char* pair)>& shown) {
    std::string filter;
    for (const TPictureFormat& format : PictureFormats()) {
        if (!filter.empty()) filter += '|';
        filter += shown(format.Filter);
    }
    return filter;
}

std::string SaveExtension(int filterIndex) {
    const TPictureFormat* format = FindPictureFormat(filterIndex);
    return format != nullptr ? format->Extensions.front() : std::string();
}

void SavePicture(TBitmap& bitmap, int filterIndex, const std::string& fileName, const TSaveSettings& settings) {
    // An index that FindPictureFormat does not find writes nothing, and the bitmap is not moved
    // from.
    if (const TPictureFormat* format = FindPictureFormat(filterIndex))
        format->Write(std::move(bitmap), fileName, settings);
}

int SaveTypeOfFileName(const std::string& fileName) {
    // Searching for '/' too keeps a dot in a directory name from counting: for "a.b/c" the last
    // match is '/', so the result is 0.
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') return 0;
    const TPictureFormat* format = FindPictureFormat(fileName.substr(dot + 1));
    return format != nullptr ? format->Type : 0;
}

}  // namespace vistrel
