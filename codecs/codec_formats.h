// SPDX-License-Identifier: MIT
// codec_formats: TCodecFormats, which registers our readers by extension.
#pragma once

namespace vistrel {

// Registers our own picture formats with the picture registry for as long as it lives; the
// program, the converter and the tests each hold one.
class TCodecFormats {
public:
    TCodecFormats();
    ~TCodecFormats();
    TCodecFormats(const TCodecFormats&) = delete;
    TCodecFormats& operator=(const TCodecFormats&) = delete;
};

}  // namespace vistrel
