// The host callback's type, shared by the plug-in base class and the binary
// interface declarations without exposing the records themselves.
#pragma once

#include <cstdint>

// Every function that crosses the interface uses the C calling convention.
// 32-bit Windows compilers have several conventions, so there it is spelled
// out; elsewhere there is only one.
#if defined(_WIN32)
#define VORTAN_VST_CALL __cdecl
#else
#define VORTAN_VST_CALL
#endif

namespace vortan::vst {

struct AEffect;
using HostCallback = intptr_t(VORTAN_VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);

}  // namespace vortan::vst
