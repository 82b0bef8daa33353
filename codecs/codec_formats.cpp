#include "codecs/codec_formats.h"

#include "codecs/gfx_pcx.h"
#include "codecs/gfx_tga.h"

namespace vistrel {

TCodecFormats::TCodecFormats() {
    RegisterPCXFormat();
    RegisterTGAFormat();
}

TCodecFormats::~TCodecFormats() {
    UnregisterTGAFormat();
    UnregisterPCXFormat();
}

}  // namespace vistrel
