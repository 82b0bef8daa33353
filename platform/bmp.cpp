/*
 * Both entry points throw at once: writing with EInvalidGraphicOperation, reading with
 * EInvalidGraphic.
 */
#include "platform/bmp.h"

#include "platform/exceptions.h"

namespace vistrel {

void WriteBmp(const TBitmap&, TStream&) { throw EInvalidGraphicOperation("BMP writing is not built yet"); }

TBitmap ReadBmp(TStream&) { throw EInvalidGraphic(SInvalidBitmap); }

}  // namespace vistrel
