// Patch files for the render tool: read with the program text reader, turned
// into the normalised values of the plug-in's 144 host parameters, and applied
// to a program through the host interface.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/ParameterTable.h"
#include "core/ProgramRecord.h"
#include "tools/render/PluginHost.h"

namespace vortan::render {

struct Patch {
    std::string name;
    std::array<float, kParameterCount> values{};  // normalised 0..1, by parameter index
    int clampedCount = 0;  // stored values outside what the parameter can take
    // How many of the parameters the file's program sets (the others are the
    // default record's), and the line on which that program ends.
    int parametersSet = kParameterCount;
    int lastLine = 0;
    bool endsTheFile = true;  // no further program follows it
};

// The warning for a patch that sets only some of the parameters; empty when it sets them all.
std::string partialPatchWarning(const Patch& patch, const std::string& path);

// The normalised value that makes the plug-in select exactly the stored value:
// a continuous value as it is, a choice as choice / maxChoice, a MIDI depth as
// depth / kMidiDepthMax (the plug-in takes trunc(x * (max + 0.99))). Values
// outside 0..1 are clamped and `clamped` is set.
float hostValue(const ParameterRow& row, ProgramRecord& record, bool& clamped);

Patch patchFromRecord(ProgramRecord& record);

// The first program of the file, read into a default record. Throws
// RenderError when the file cannot be opened, holds no program, or its
// program sets no parameter (a file cut right after its name).
Patch readPatch(const std::filesystem::path& path);

// Selects `program`, sets every parameter to the patch's value, and selects
// the program again so that the edited values take effect at once rather than
// gliding towards them. Throws RenderError when the plug-in does not have the
// parameters of a patch or does not keep the values.
void applyPatch(PluginHost& host, int program, const Patch& patch);

}  // namespace vortan::render
