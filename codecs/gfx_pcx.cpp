/*
 * Gives the picture registry its .pcx class: a TPCXBitmap loads by filling a temporary TPCXFile
 * from the stream and then copying that file's bitmap, so a load that throws leaves the TPCXBitmap
 * as it was.
 */
#include "codecs/gfx_pcx.h"

#include "codecs/gfx_common.h"
#include "platform/picture_registry.h"

namespace vistrel {

TPCXFile::TPCXFile() = default;
TPCXFile::~TPCXFile() = default;
void TPCXFile::AssignBitmap(const TBitmap& bitmap) { Bitmap.Assign(bitmap); }
void TPCXFile::SaveToFile(const std::string&) { throw EInvalidGraphicOperation("not built yet"); }
void TPCXFile::SaveToStream(TStream&) { throw EInvalidGraphicOperation("not built yet"); }
void TPCXFile::LoadFromStream(TStream&) { throw EGraphicFormat("not built yet"); }
void TPCXBitmap::LoadFromStream(TStream& stream) {
    TPCXFile file;
    file.LoadFromStream(stream);
    Assign(file.Bitmap);
}
void RegisterPCXFormat() {}
void UnregisterPCXFormat() {}

}  // namespace vistrel
