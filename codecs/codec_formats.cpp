// SPDX-License-Identifier: MIT
#include "codecs/codec_formats.h"

#include "codecs/gif/gif_image.h"
#include "codecs/jpeg/jpeg_image.h"
#include "codecs/pcx/gfx_pcx.h"
#include "codecs/png/png_image.h"
#include "codecs/tga/gfx_tga.h"

namespace vistrel {

TCodecFormats::TCodecFormats() {
    RegisterPCXFormat();
    RegisterTGAFormat();
    RegisterGIFFormat();
    RegisterJPEGFormat();
    RegisterPNGFormat();
}

TCodecFormats::~TCodecFormats() {
    UnregisterPNGFormat();
    UnregisterJPEGFormat();
    UnregisterGIFFormat();
    UnregisterTGAFormat();
    UnregisterPCXFormat();
}

}  // namespace vistrel
