/*
 * Gives the picture registry its .tga class: a TTGABitmap loads by filling a temporary TTGAFile
 * from the stream and then copying that file's bitmap, so a load that throws leaves the TTGABitmap
 * as it was.
 */
#include "codecs/gfx_tga.h"

#include "codecs/gfx_common.h"
#include "platform/picture_registry.h"

namespace vistrel {

TTGAFile::TTGAFile() = default;
TTGAFile::~TTGAFile() = default;
void TTGAFile::AssignBitmap(const TBitmap& bitmap) { Bitmap.Assign(bitmap); }
void TTGAFile::SaveToFile(const std::string&) { throw EInvalidGraphicOperation("not built yet"); }
void TTGAFile::SaveToStream(TStream&) { throw EInvalidGraphicOperation("not built yet"); }
void TTGAFile::LoadFromStream(TStream&) { throw EGraphicFormat("not built yet"); }
void TTGABitmap::LoadFromStream(TStream& stream) {
    TTGAFile file;
    file.LoadFromStream(stream);
    Assign(file.Bitmap);
}
void RegisterTGAFormat() {}
void UnregisterTGAFormat() {}

}  // namespace vistrel
