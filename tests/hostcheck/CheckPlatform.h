// What the check host does differently on Linux and on Windows: loading the
// library, setting the user data folder, the editor window.
#pragma once

#include <string>

#include "core/vst/VstAbi.h"

namespace vortan::check {

using EntryPoint = vst::AEffect*(VORTAN_VST_CALL*)(vst::HostCallback);

// The plug-in library, loaded for as long as this lives.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    // Null when the library or its entry point was not found.
    EntryPoint entry() const { return entry_; }

private:
    void* library_ = nullptr;
    EntryPoint entry_ = nullptr;
};

// Sets APPDATA (UTF-8 text) for the plug-ins loaded from now on.
void setAppData(const std::string& folder);

// The user bank in a folder with non-ASCII letters under folder: the plug-in
// creates it there, a store replaces it while another reader holds it open,
// and a new instance finds the stored program. 0 when all went well.
int checkBank(const std::string& pluginPath, const std::string& folder);

// Opens the editor in a host-like top-level window, checks its child window,
// clicks the program strip to choose a program through the program menu and
// (with shotPath) writes the editor's pixels as a BMP file. Windows only.
int checkEditor(PluginLibrary& library, const std::string& folder, const std::string& shotPath);

}  // namespace vortan::check
