// Shared helpers of the toolkit tests: BMP files made in memory, a listener
// that records what controls report, and a frame on the offscreen layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/toolkit/CControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/offscreen/OffscreenPlatform.h"

namespace vortan::testing {

// A 24-bit BMP of the given size; colour(x, y) gives each pixel (y from the top).
inline std::vector<uint8_t> makeBmp(int width, int height, const std::function<CColor(int, int)>& colour,
                                    bool bottomUp = true) {
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelOffset = 54;
    const uint32_t fileSize = pixelOffset + static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> f(fileSize, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, fileSize);
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(bottomUp ? height : -height));
    f[26] = 1;   // planes
    f[28] = 24;  // bits per pixel
    for (int y = 0; y < height; ++y) {
        const int fileRow = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const CColor c = colour(x, y);
            uint8_t* p = &f[pixelOffset + static_cast<size_t>(fileRow) * stride + static_cast<size_t>(x) * 3];
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
    }
    return f;
}

// Records each report of a control, with its tag and value at that moment.
struct RecordingListener : CControlListener {
    struct Change {
        int tag;
        float value;
    };
    void valueChanged(CDrawContext*, CControl* control) override {
        changes.push_back({control->tag(), control->value()});
        if (onChange) onChange(control);
    }
    int controlModifierClicked(CDrawContext*, CControl*, int buttons) override {
        modifierClicks.push_back(buttons);
        return takeModifierClicks ? 1 : 0;
    }
    std::vector<Change> changes;
    std::vector<int> modifierClicks;
    bool takeModifierClicks = false;
    std::function<void(CControl*)> onChange;
};

// Every test gets a fresh offscreen layer and a 300 x 200 frame on it.
class OffscreenFrameTest : public ::testing::Test {
protected:
    static constexpr CRect kFrameRect{0, 0, 300, 200};

    void SetUp() override {
        installPlatform(&layer);
        frame = std::make_unique<CFrame>(kFrameRect, nullptr, nullptr);
    }
    void TearDown() override {
        frame.reset();
        installPlatform(nullptr);
    }

    OffscreenPlatform layer;
    std::unique_ptr<CFrame> frame;
    RecordingListener listener;
};

// Bounding box of the pixels inside area that differ from background.
inline CRect inkBounds(const PixelImage& image, const CRect& area, uint32_t background) {
    CRect ink;
    const CRect r = area.intersection(image.bounds());
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (image.pixel(x, y) != background) ink = ink.united({x, y, x + 1, y + 1});
        }
    }
    return ink;
}

}  // namespace vortan::testing
