// The file selector hands the request to the platform layer.
#include "editor/toolkit/CFileSelector.h"

#include "editor/toolkit/Platform.h"

namespace vortan {

FileSelectResult CFileSelector::run(const FileSelectRequest& request) { return platform().selectFile(request); }

std::string proposedFileName(const std::string& name) {
#if defined(_WIN32)
    // Windows takes either slash, and a drive letter's colon, as a separator.
    const size_t slash = name.find_last_of("/\\:");
#else
    const size_t slash = name.find_last_of('/');
#endif
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    if (bare == "." || bare == "..") bare.clear();
    return bare;
}

}  // namespace vortan
