// Finding out before any work is done whether the files a command writes can
// be written at all.
#pragma once

#include <filesystem>

namespace vortan::render {

// Creates and removes a file in folder (the current folder when empty).
// Throws RenderError saying why when that is not possible: a missing folder,
// no permission, a read-only file system.
void checkFolderWritable(const std::filesystem::path& folder);

// The same for the folder a file will be written into.
void checkFileWritable(const std::filesystem::path& file);

}  // namespace vortan::render
