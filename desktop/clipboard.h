// SPDX-License-Identifier: MIT
// clipboard: the system clipboard - a picture plus formats of our own.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bitmap.h"

namespace vistrel {

// Data under a format of our own, beside the picture ("GIF Image").
struct TClipboardFormat {
    std::string Name;
    std::vector<std::uint8_t> Data;
};

// Replaces the system clipboard's contents with the picture, offered as an image that other
// programs paste, plus any formats of our own. Every paste as PNG gets `png`, the picture's PNG file
// as it was written beforehand; each other type Qt writes (BMP and the rest) is written at its
// first paste and kept for the next ones.
void ClipboardSetPicture(const TBitmap& picture, QByteArray png, const std::vector<TClipboardFormat>& formats = {});

// How many pictures the clipboard has written for pastes since the program started: a paste of
// a type already written adds none.
std::size_t ClipboardPicturesWritten();

// The clipboard's picture, if it holds one.
std::optional<TBitmap> ClipboardPicture();

// The clipboard's data under a format of our own, if it holds that format.
std::optional<std::vector<std::uint8_t>> ClipboardFormatData(const std::string& name);

// Whether this program owns the clipboard, so that what it holds goes when the program ends.
bool OwnsClipboard();

// Whether a clipboard manager runs, which takes the clipboard over from a program that ends.
bool ClipboardManagerRunning();

}  // namespace vistrel
