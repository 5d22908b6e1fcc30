// The bitmap resources of the library: the editor's build embeds the artwork
// as BMP files and installs a table of them here, looked up by resource id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vortan {

struct BitmapResource {
    int id = 0;
    const uint8_t* data = nullptr;  // a complete BMP file, kept for the process's life
    size_t size = 0;
};

// User-interface thread. One table is in force at a time; installing the same
// table again (as every plug-in object of a process may) changes nothing.
class ResourceRegistry {
public:
    // The table and the bytes it points to must outlive every later lookup.
    static void install(std::span<const BitmapResource> table);
    static std::span<const BitmapResource> installed();
    // The bytes of resource id, empty when the table has none.
    static std::span<const uint8_t> find(int id);
};

}  // namespace vortan
