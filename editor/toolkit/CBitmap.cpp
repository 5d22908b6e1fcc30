// Bitmaps from the resource registry.
#include "editor/toolkit/CBitmap.h"

#include <optional>

#include "editor/toolkit/BmpDecoder.h"
#include "editor/toolkit/ResourceRegistry.h"

namespace vortan {

// Loads artwork by resource id through the registry and the decoder, and passes drawing on to the
// context, which does nothing if null.
CBitmap::CBitmap(int resourceId) : resourceId_(resourceId) {
    if (std::optional<PixelImage> decoded = decodeBmp(ResourceRegistry::find(resourceId))) image_ = std::move(*decoded);
}

CBitmap::CBitmap(PixelImage image) : image_(std::move(image)) {}

// May delete the object, so the caller must not touch the bitmap after giving up its own hold.
void CBitmap::forget() {
    if (--referenceCount_ <= 0) delete this;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context != nullptr) context->drawImage(image_, rect, offset);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context != nullptr) context->drawImageKeyed(image_, rect, offset, transparentColor_);
}

}  // namespace vortan
