// Probing output folders with a file of our own.
#include "tools/render/OutputFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/render/Renderer.h"

namespace vortan::render {

void checkFolderWritable(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    // mkstemp makes a new file of its own name, so nothing that is there is touched.
    std::string pattern = (where / ".vortan-render-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int file = mkstemp(name.data());
    if (file < 0) {
        throw RenderError("cannot write into the folder " + where.string() + ": " + std::strerror(errno));
    }
    close(file);
    unlink(name.data());
}

void checkFileWritable(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) throw RenderError(file.string() + " is a folder, not a file");
    checkFolderWritable(file.parent_path());
}

}  // namespace vortan::render
