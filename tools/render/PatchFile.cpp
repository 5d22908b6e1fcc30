// Reading patch files and applying them to the plug-in through its parameters.
#include "tools/render/PatchFile.h"

#include <algorithm>
#include <cmath>

#include "storage/ProgramText.h"
#include "tools/render/Renderer.h"

namespace vortan::render {

namespace {

// A value read back from the plug-in may differ from the one set only by the
// float rounding of choice / maxChoice.
constexpr float kReadBackTolerance = 1.0e-6f;

// Carries a patch from a text file into a running plug-in as normalised parameter values.
// readPatch loads the first program of the file into a record, and patchFromRecord converts it row
// by row through hostValue, which scales by parameter kind and clamps to 0..1. applyPatch then
// writes the values through the host interface and reads them back, so a plug-in that alters one
// ends in a RenderError. Clamped values and missing parameters do not throw: they are counted in
// the Patch, and partialPatchWarning words the missing ones.
float clampNormalised(double value, bool& clamped) {
    // The range test is negated so that NaN, which fails both comparisons, enters this branch too.
    if (!(value >= 0.0 && value <= 1.0)) {
        clamped = true;
        return value > 1.0 ? 1.0f : 0.0f;  // NaN becomes 0
    }
    return static_cast<float>(value);
}

}  // namespace

float hostValue(const ParameterRow& row, ProgramRecord& record, bool& clamped) {
    switch (row.kind) {
        case ParameterKind::Continuous: {
            const Relaxed<double>* field = valueField(record, row.index);
            return field ? clampNormalised(field->load(), clamped) : 0.0f;
        }
        case ParameterKind::Choice: {
            const Relaxed<int32_t>* field = choiceField(record, row.index);
            // Rejecting a maxChoice of zero or less also guards the division below. Choice 3 with
            // maxChoice 4 becomes 0.75.
            if (field == nullptr || row.maxChoice <= 0) return 0.0f;
            return clampNormalised(static_cast<double>(field->load()) / row.maxChoice, clamped);
        }
        case ParameterKind::Companion: {
            const Relaxed<int32_t>* field = choiceField(record, row.index);
            if (field == nullptr) return 0.0f;
            return clampNormalised(static_cast<double>(field->load()) / kMidiDepthMax, clamped);
        }
    }
    return 0.0f;
}

Patch patchFromRecord(ProgramRecord& record) {
    Patch patch;
    patch.name = record.name;
    for (const ParameterRow& row : kParameterTable) {
        // Reset for each row, because hostValue only ever sets the flag; clampedCount therefore
        // counts rows.
        bool clamped = false;
        patch.values[row.index] = hostValue(row, record, clamped);
        if (clamped) ++patch.clampedCount;
    }
    return patch;
}

Patch readPatch(const std::filesystem::path& path) {
    ProgramRecord record;
    ProgramReadCounts counts;
    const std::optional<int> read = readProgramFile(path, &record, 1, counts);
    if (!read) throw RenderError("cannot open the patch file " + path.string());
    if (*read == 0) throw RenderError(path.string() + " holds no program (it has no NAME line)");
    // A file with a name but no parameters would otherwise pass as a patch made up entirely of
    // defaults.
    if (counts.firstProgramParameters == 0) {
        throw RenderError(path.string() + " sets none of the " + std::to_string(parametersInProgramText()) +
                          " parameters: its program ends at line " + std::to_string(counts.firstProgramLastLine) +
                          ", right after its name; is the file cut short?");
    }
    Patch patch = patchFromRecord(record);
    patch.parametersSet = counts.firstProgramParameters;
    patch.lastLine = counts.firstProgramLastLine;
    patch.endsTheFile = !counts.moreThanRun;
    return patch;
}

std::string partialPatchWarning(const Patch& patch, const std::string& path) {
    const int all = parametersInProgramText();
    // An empty string means that nothing is missing and there is nothing to warn about.
    if (patch.parametersSet >= all) return {};
    std::string text = path + " sets only " + std::to_string(patch.parametersSet) + " of the " + std::to_string(all) +
                       " parameters; its program ends at line " + std::to_string(patch.lastLine);
    text += patch.endsTheFile ? ", the end of the file" : ", where the next program begins";
    text += " (the other parameters keep their default values)";
    return text;
}

void applyPatch(PluginHost& host, int program, const Patch& patch) {
    vst::AEffect& effect = host.effect();
    // The counts must agree before the first write, since patch.values is indexed with the
    // plug-in's own parameter numbers.
    if (effect.numParams != kParameterCount) {
        throw RenderError("the plug-in has " + std::to_string(effect.numParams) + " parameters, a patch sets " +
                          std::to_string(kParameterCount));
    }
    if (effect.setParameter == nullptr) throw RenderError("the plug-in offers no way to set parameters");
    selectProgram(host, program);
    for (const int32_t index : kApplyOrder) effect.setParameter(&effect, index, patch.values[index]);
    selectProgram(host, program);
    // Without a getter the values cannot be verified, so the patch counts as applied.
    if (effect.getParameter == nullptr) return;
    // Reading back starts only after the last write, so a value disturbed by a later parameter is
    // caught as well.
    for (int32_t index = 0; index < kParameterCount; ++index) {
        const float kept = effect.getParameter(&effect, index);
        // The negated comparison also rejects a NaN from the plug-in, which a plain greater-than
        // test would let through.
        if (!(std::fabs(kept - patch.values[index]) <= kReadBackTolerance)) {
            throw RenderError("the plug-in did not keep the patch's value for parameter " + std::to_string(index) +
                              " (" + kParameterTable[index].longName + ")");
        }
    }
}

}  // namespace vortan::render
