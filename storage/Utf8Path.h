// Paths from and to UTF-8 text, the text of file names the editor and the
// host hand over. On Windows a path made from narrow text would read it in the
// system's code page instead, which cannot spell every name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vortan {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace vortan
