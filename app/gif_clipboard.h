// SPDX-License-Identifier: MIT
// gif_clipboard: GIF images to and from the clipboard, "GIF Image" beside the picture.
#pragma once

// GIF images on the clipboard, over the clipboard layer.

namespace vistrel {

class TGIFImage;

// The GIF image's clipboard operations, kept for the design: nothing in the program calls them.

// A GIF image on the clipboard: the shown frame's bitmap and, when every frame has image data,
// the GIF stream behind its 32-bit length under "GIF Image".
void SaveGIFToClipboard(const TGIFImage& image);
// Takes the "GIF Image" data (with the clipboard's picture as the first frame's bitmap), or else
// the clipboard's picture as a one-frame image. Throws when the clipboard holds neither.
void LoadGIFFromClipboard(TGIFImage& image);

}  // namespace vistrel
