// A bitmap of the library's resources, loaded by resource id and shared by
// reference counting between the editor and the views that show it.
#pragma once

#include <utility>

#include "editor/toolkit/CDrawContext.h"
#include "editor/toolkit/Geometry.h"
#include "editor/toolkit/PixelImage.h"

namespace vortan {

// User-interface thread (bitmaps are also loaded while the plug-in object is
// built, before any window exists). Made with new and a count of one; remember
// adds a holder, forget drops one and deletes the bitmap when none is left.
class CBitmap {
public:
    // A missing or malformed resource gives an empty bitmap (0 x 0) that draws nothing.
    explicit CBitmap(int resourceId);
    explicit CBitmap(PixelImage image);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++referenceCount_; }
    void forget();
    int referenceCount() const { return referenceCount_; }

    int resourceId() const { return resourceId_; }
    bool isLoaded() const { return !image_.isEmpty(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const PixelImage& image() const { return image_; }

    // The colour that drawTransparent leaves out (compared by red, green and blue).
    void setTransparentColor(const CColor& color) { transparentColor_ = color; }
    CColor transparentColor() const { return transparentColor_; }

    // Draws the bitmap's pixels from offset on into rect.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = {});

private:
    ~CBitmap() = default;

    static constexpr CColor kDefaultTransparentColor{255, 0, 255, 255};

    int resourceId_ = -1;
    int referenceCount_ = 1;
    PixelImage image_;
    CColor transparentColor_ = kDefaultTransparentColor;
};

// A view's hold on a bitmap: remembers it while held, forgets it when let go.
class BitmapRef {
public:
    BitmapRef() = default;
    explicit BitmapRef(CBitmap* bitmap) : bitmap_(bitmap) {
        if (bitmap_ != nullptr) bitmap_->remember();
    }
    BitmapRef(const BitmapRef& other) : BitmapRef(other.bitmap_) {}
    BitmapRef(BitmapRef&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}
    BitmapRef& operator=(BitmapRef other) noexcept {
        std::swap(bitmap_, other.bitmap_);
        return *this;
    }
    ~BitmapRef() {
        if (bitmap_ != nullptr) bitmap_->forget();
    }

    CBitmap* get() const { return bitmap_; }
    CBitmap* operator->() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }

private:
    CBitmap* bitmap_ = nullptr;
};

}  // namespace vortan
