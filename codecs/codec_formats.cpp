#include "codecs/codec_formats.h"

#include "codecs/gfx_pcx.h"
#include "codecs/gfx_tga.h"
#include "codecs/gif_image.h"
#include "codecs/jpeg_image.h"

namespace vistrel {

TCodecFormats::TCodecFormats() {
    RegisterPCXFormat();
    RegisterTGAFormat();
    RegisterGIFFormat();
    RegisterJPEGFormat();
}

TCodecFormats::~TCodecFormats() {
    UnregisterJPEGFormat();
    UnregisterGIFFormat();
    UnregisterTGAFormat();
    UnregisterPCXFormat();
}

}  // namespace vistrel
