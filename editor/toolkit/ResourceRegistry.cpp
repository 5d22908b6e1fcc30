// The process's table of embedded bitmap resources.
#include "editor/toolkit/ResourceRegistry.h"

namespace vortan {
namespace {

// Holds one process-wide span, empty until install sets it. Installing replaces the span without
// copying the entries, and find searches it from the front on each call.
std::span<const BitmapResource>& table() {
    static std::span<const BitmapResource> installedTable;
    return installedTable;
}

}  // namespace

void ResourceRegistry::install(std::span<const BitmapResource> resources) { table() = resources; }

std::span<const BitmapResource> ResourceRegistry::installed() { return table(); }

std::span<const uint8_t> ResourceRegistry::find(int id) {
    for (const BitmapResource& r : table()) {
        // Entries without data are passed over, so a later one with the same id can still match.
        if (r.id == id && r.data != nullptr) return {r.data, r.size};
    }
    return {};
}

}  // namespace vortan
