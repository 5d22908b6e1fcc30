// The check host's system layer on Linux.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "tests/hostcheck/CheckPlatform.h"

namespace vortan::check {

// Loads the plug-in with dlopen, its symbols bound at once and kept local, and looks up
// VSTPluginMain; after a failed load both members stay null, so entry() gives null and the
// destructor closes nothing.
PluginLibrary::PluginLibrary(const std::string& path) {
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ != nullptr) entry_ = reinterpret_cast<EntryPoint>(dlsym(library_, "VSTPluginMain"));
}

PluginLibrary::~PluginLibrary() {
    if (library_ != nullptr) dlclose(library_);
}

void setAppData(const std::string& folder) { setenv("APPDATA", folder.c_str(), 1); }

int checkEditor(PluginLibrary&, const std::string&, const std::string&) {
    std::printf("the editor window check is for Windows; Linux has its own X11 test\n");
    return 0;
}

}  // namespace vortan::check
