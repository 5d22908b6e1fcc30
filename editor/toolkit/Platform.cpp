// The process's platform layer.
#include "editor/toolkit/Platform.h"

#include "editor/toolkit/offscreen/OffscreenPlatform.h"

namespace vortan {
namespace {

// Keeps one process-wide pointer to the installed layer; platform() reads it on each call and
// falls back to the shared offscreen layer while it is null.
Platform*& installedLayer() {
    static Platform* layer = nullptr;
    return layer;
}

}  // namespace

Platform& platform() {
    Platform* layer = installedLayer();
    return layer != nullptr ? *layer : OffscreenPlatform::shared();
}

void installPlatform(Platform* layer) { installedLayer() = layer; }

}  // namespace vortan
