// The factory programs as built into the plug-in: 128 programs of 148 lines of
// program text each, in program order, followed by one empty line.
#pragma once

#include <cstddef>

namespace vortan {

constexpr int kFactoryProgramCount = 128;
constexpr std::size_t kFactoryProgramLineCount = 128 * 148 + 1;

extern const char* const kFactoryProgramLines[kFactoryProgramLineCount];

}  // namespace vortan
