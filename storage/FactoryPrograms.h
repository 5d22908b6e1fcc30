// The factory programs as built into the plug-in: bank A's programs of
// kProgramTextLines lines of program text each, in program order, followed by
// one empty line.
#pragma once

#include <cstddef>

#include "core/ProgramRecord.h"
#include "storage/ProgramText.h"

namespace vortan {

constexpr int kFactoryProgramCount = kProgramsPerBank;
constexpr std::size_t kFactoryProgramLineCount = kFactoryProgramCount * kProgramTextLines + 1;

extern const char* const kFactoryProgramLines[kFactoryProgramLineCount];

}  // namespace vortan
