// Paths from and to UTF-8 text.
#include "storage/Utf8Path.h"

namespace vortan {

std::filesystem::path pathFromUtf8(std::string_view text) {
    // The char8_t element type is what makes the path constructor take these bytes as UTF-8.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // Copies the UTF-8 bytes unchanged; only their element type differs.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace vortan
