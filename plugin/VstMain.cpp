// The library's entry point: hosts find VSTPluginMain and create an instance.
#include <new>

#include "core/vst/VstAbi.h"
#include "plugin/TarvexVst.h"

using vortan::vst::AEffect;
using vortan::vst::HostCallback;

// The only symbol the library exports, in the C calling convention.
#if defined(_WIN32)
#define VORTAN_ENTRY_POINT extern "C" __declspec(dllexport)
#else
#define VORTAN_ENTRY_POINT extern "C" __attribute__((visibility("default")))
#endif

VORTAN_ENTRY_POINT AEffect* VORTAN_VST_CALL VSTPluginMain(HostCallback host) {
    if (host == nullptr) return nullptr;
    // A host that answers 0 is too old to use this interface.
    if (host(nullptr, vortan::vst::audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
    // Running out of memory while building must not reach the host, and no
    // half-built instance is handed out.
    try {
        return (new vortan::TarvexVst(host))->getAeffect();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
