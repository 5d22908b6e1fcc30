// The host callback's type, shared by the plug-in base class and the binary
// interface declarations without exposing the records themselves.
#pragma once

#include <cstdint>

namespace vortan::vst {

struct AEffect;
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);

}  // namespace vortan::vst
