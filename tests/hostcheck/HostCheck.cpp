// A small host that checks a built plug-in through its entry point alone, the
// same program built for Linux and for Windows: it writes what the plug-in
// tells a host (identity, parameters and their texts, programs) and what it
// plays (a phrase on every program), so that a Windows build run under wine
// can be compared with the Linux build; it also opens the editor in a
// host-like window and stores into the user bank while the bank is held open.
//
//   vortan-host-check facts PLUGIN OUT.txt [--appdata DIR]
//   vortan-host-check render PLUGIN OUT.raw [--appdata DIR] [--programs FIRST-LAST]
//   vortan-host-check compare REFERENCE.raw OUT.raw ULPS
//   vortan-host-check bank PLUGIN DIR          (Windows: a user folder with non-ASCII letters)
//   vortan-host-check editor PLUGIN DIR [--shot FILE.bmp]   (Windows)
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/vst/VstAbi.h"
#include "tests/hostcheck/CheckPlatform.h"

namespace vortan::check {
namespace {

using namespace vortan::vst;

// Sent as the index of the effVendorSpecific call in renderAll, together with kSeedRequest. It is
// not compared with the loaded plug-in's own uniqueID, which writeFacts just records.
constexpr int32 kUniqueId = fourCharacters('T', 'R', 'V', 'X');
constexpr intptr kSeedRequest = 4;  // effVendorSpecific value: ptr -> uint64_t seed
constexpr uint64_t kSeed = 0x5EED1234ABCDULL;
// hostCallback and the Instance constructor both use this rate and kBlock, so a plug-in that asks
// the host gets the same numbers it is told through the dispatcher.
constexpr float kSampleRate = 44100.0f;
constexpr int32 kBlock = 512;
constexpr int kPhraseFrames = 22050;  // half a second
constexpr int kReleaseFrame = 13230;  // the notes are let go after 0.3 s
constexpr int kTextSize = 256;
// The LFO waveform and mode parameters, and the texts of their random settings.
constexpr int32 kLfoChoiceParameters[] = {20, 21, 26, 27};
// Compared letter for letter with the text the plug-in displays. If the plug-in words one of these
// settings differently, usesRandomDraws misses it and the program is marked free of random draws.
const char* const kRandomTexts[] = {"Samp Hold", "Wander", "Random"};

// Ends the run: main catches it, prints the message and returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The plug-in may call this from inside its entry point, before Instance has stored the effect
// pointer, so the answers depend on constants and not on any instance. Opcodes not listed get 0.
intptr VORTAN_VST_CALL hostCallback(AEffect*, int32 opcode, int32, intptr, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return kVstVersion;
        case audioMasterGetSampleRate: return static_cast<intptr>(kSampleRate);
        case audioMasterGetBlockSize: return kBlock;
        case audioMasterGetVendorString:
            // Writes 18 bytes, the terminating zero included, so the plug-in's buffer must hold at
            // least that many.
            if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), "Vortan check host");
            return 1;
        default: return 0;
    }
}

// One instance of the plug-in, opened and closed as a host does.
class Instance {
public:
    explicit Instance(PluginLibrary& library) {
        effect_ = library.entry()(hostCallback);
        // Tested before the first dispatcher call, because a null or foreign structure has no
        // function pointers that could be called.
        if (effect_ == nullptr || effect_->magic != kEffectMagic) throw Failure("the entry point gave no instance");
        call(effOpen);
        call(effSetSampleRate, 0, 0, nullptr, kSampleRate);
        call(effSetBlockSize, 0, kBlock);
    }
    // By the VST 2 convention effClose makes the plug-in free its own AEffect, so neither the
    // pointer nor a reference from effect() may be used afterwards.
    ~Instance() { call(effClose); }
    // A copy would hold the same effect pointer and close it a second time.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    intptr call(int32 opcode, int32 index = 0, intptr value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    // The buffer starts zeroed, so an opcode the plug-in ignores yields an empty string. The
    // dispatcher's return value is dropped, and the last byte is forced to zero so that the
    // conversion to a string stops inside the buffer.
    std::string text(int32 opcode, int32 index = 0, intptr value = 0) {
        char buffer[kTextSize] = {};
        call(opcode, index, value, buffer);
        buffer[kTextSize - 1] = 0;
        return buffer;
    }
    AEffect& effect() { return *effect_; }

private:
    AEffect* effect_ = nullptr;
};

// An event list for one block, holding at most four events; add does not check the limit. The list
// points into storage and into records, so an object that has been filled must stay where it is
// and not be copied.
struct MidiEvents {
    VstMidiEvent records[4]{};
    VstEvents* list = nullptr;
    std::vector<unsigned char> storage;
    int count = 0;

    // VstEvents ends in an array of pointers, so raw bytes are reserved for the header plus four
    // more of them. The vector zeroes the bytes, hence the list starts with no events.
    MidiEvents() : storage(sizeof(VstEvents) + 4 * sizeof(VstEvent*)) { list = reinterpret_cast<VstEvents*>(storage.data()); }
    void add(unsigned char status, unsigned char key, unsigned char velocity, int32 frame) {
        VstMidiEvent& e = records[count];
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        // Counted from the start of the block that is processed next, not from the start of the
        // phrase.
        e.deltaFrames = frame;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(key);
        e.midiData[2] = static_cast<char>(velocity);
        list->events[count] = reinterpret_cast<VstEvent*>(&e);
        list->numEvents = ++count;
    }
    void clear() { count = 0; list->numEvents = 0; }
};

// Reads the displayed texts of the current program, so it must run after effSetProgram. One match
// among the four parameters is enough.
bool usesRandomDraws(Instance& plugin) {
    for (int32 p : kLfoChoiceParameters) {
        const std::string shown = plugin.text(effGetParamDisplay, p);
        for (const char* random : kRandomTexts)
            if (shown == random) return true;
    }
    return false;
}

// The phrase: one silent block for the program switch, then a three-note
// chord let go after 0.3 s.
std::vector<float> renderPhrase(Instance& plugin) {
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    float* inputs[2] = {nullptr, nullptr};
    std::vector<float> frames;
    frames.reserve(2 * kPhraseFrames);
    // This block is processed but not added to the frames, so whatever the program switch leaves
    // in it stays out of the comparison.
    plugin.effect().processReplacing(&plugin.effect(), inputs, outputs, kBlock);
    MidiEvents events;
    constexpr unsigned char kNoteOn = 0x90, kNoteOff = 0x80;
    const unsigned char chord[3][2] = {{60, 100}, {64, 90}, {67, 80}};
    for (int start = 0; start < kPhraseFrames; start += kBlock) {
        // 22050 is not a multiple of 512: the last block starts at 22016 and has 34 frames.
        const int frameCount = std::min(kBlock, kPhraseFrames - start);
        events.clear();
        if (start == 0)
            for (const auto& note : chord) events.add(kNoteOn, note[0], note[1], 0);
        // True for exactly one block. The one starting at 12800 ends before 13312, so the
        // note-offs go out there with an offset of 13230 - 12800 = 430.
        if (kReleaseFrame >= start && kReleaseFrame < start + frameCount)
            for (const auto& note : chord) events.add(kNoteOff, note[0], 0, kReleaseFrame - start);
        // Events are sent before the block they belong to. The plug-in may keep the pointers until
        // that block is processed, which is why events lives outside the loop and is cleared at
        // the start of the next turn.
        if (events.count > 0) plugin.call(effProcessEvents, 0, 0, events.list);
        plugin.effect().processReplacing(&plugin.effect(), inputs, outputs, frameCount);
        // Left and right are interleaved, so a phrase gives 2 * 22050 = 44100 floats.
        for (int i = 0; i < frameCount; ++i) {
            frames.push_back(left[i]);
            frames.push_back(right[i]);
        }
    }
    return frames;
}

// ---- facts ----

void writeFacts(PluginLibrary& library, const std::string& outPath) {
    Instance plugin(library);
    AEffect& e = plugin.effect();
    // Binary mode keeps Windows from turning line ends into CR LF, which would make the two
    // builds' files differ on each line.
    std::ofstream out(outPath, std::ios::binary);
    out << "magic " << e.magic << "\nuniqueID " << e.uniqueID << "\nversion " << e.version << "\nprograms "
        << e.numPrograms << "\nparameters " << e.numParams << "\ninputs " << e.numInputs << "\noutputs "
        << e.numOutputs << "\nflags " << e.flags << "\n";
    out << "effect name " << plugin.text(effGetEffectName) << "\nvendor " << plugin.text(effGetVendorString)
        << "\nproduct " << plugin.text(effGetProductString) << "\nvendor version " << plugin.call(effGetVendorVersion)
        << "\nvst version " << plugin.call(effGetVstVersion) << "\ncategory " << plugin.call(effGetPlugCategory)
        << "\n";
    for (const char* can : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "offline"})
        out << "canDo " << can << " " << plugin.call(effCanDo, 0, 0, const_cast<char*>(can)) << "\n";
    for (int32 p = 0; p < e.numParams; ++p) {
        // Floats go out with the stream's default six significant digits, so smaller differences
        // between the builds do not show in this file.
        out << "parameter " << p << " \"" << plugin.text(effGetParamName, p) << "\" label \""
            << plugin.text(effGetParamLabel, p) << "\" automatable " << plugin.call(effCanBeAutomated, p) << " value "
            << e.getParameter(&e, p) << " \"" << plugin.text(effGetParamDisplay, p) << "\"";
        // Texts along the whole travel, then the program's value again.
        const float before = e.getParameter(&e, p);
        // The value is read back after each set, so a parameter that rounds to steps shows the
        // step it landed on beside its text.
        for (float v : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f}) {
            e.setParameter(&e, p, v);
            out << " | " << e.getParameter(&e, p) << " \"" << plugin.text(effGetParamDisplay, p) << "\"";
        }
        // Without this the parameter would stay at 1.0 and could influence the texts of the
        // parameters listed after it.
        e.setParameter(&e, p, before);
        out << "\n";
    }
    for (int32 program = 0; program < e.numPrograms; ++program) {
        // Fetched before the switch, so that the name looked up by index and the name of the
        // program once current are two separate answers. The program number travels in index here,
        // but in value for effSetProgram.
        const std::string indexed = plugin.text(effGetProgramNameIndexed, program, -1);
        plugin.call(effSetProgram, 0, program);
        out << "program " << program << " \"" << indexed << "\" current " << plugin.call(effGetProgram) << " \""
            << plugin.text(effGetProgramName) << "\"\n";
    }
    // A failed open or write leaves the stream in a failed state, so one test here covers the
    // steps above.
    if (!out) throw Failure("cannot write " + outPath);
}

// ---- render and compare ----

struct Rendered {
    // In the file a record is program, randomFree, seeded and the float count, four int32 in the
    // machine's own byte order, followed by the samples. renderAll and readRendered must keep the
    // same order.
    int32 program = 0;
    int32 randomFree = 0;
    int32 seeded = 0;
    std::vector<float> frames;
};

void renderAll(PluginLibrary& library, const std::string& outPath, int first, int last) {
    std::ofstream out(outPath, std::ios::binary);
    for (int32 program = first; program <= last; ++program) {
        // A fresh instance for each program keeps voices, effect tails and random state of one
        // program from reaching the next.
        Instance plugin(library);
        uint64_t seed = kSeed;
        Rendered r;
        r.program = program;
        // The seed goes in before the program is chosen and before any sound. A nonzero answer
        // counts as accepted; a plug-in that does not know the request is expected to answer 0,
        // and compare then relies on randomFree.
        r.seeded = plugin.call(effVendorSpecific, kUniqueId, kSeedRequest, &seed) != 0 ? 1 : 0;
        plugin.call(effSetProgram, 0, program);
        r.randomFree = usesRandomDraws(plugin) ? 0 : 1;
        // Switches processing on, as a host does before the first block; the matching call with 0
        // follows the phrase.
        plugin.call(effMainsChanged, 0, 1);
        r.frames = renderPhrase(plugin);
        plugin.call(effMainsChanged, 0, 0);
        const int32 count = static_cast<int32>(r.frames.size());
        out.write(reinterpret_cast<const char*>(&r.program), sizeof r.program);
        out.write(reinterpret_cast<const char*>(&r.randomFree), sizeof r.randomFree);
        out.write(reinterpret_cast<const char*>(&r.seeded), sizeof r.seeded);
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        out.write(reinterpret_cast<const char*>(r.frames.data()), static_cast<std::streamsize>(count * sizeof(float)));
    }
    if (!out) throw Failure("cannot write " + outPath);
}

// Records are keyed by program number, and a later record replaces an earlier one with the same
// number. An empty file gives an empty map rather than an error.
std::map<int32, Rendered> readRendered(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path);
    std::map<int32, Rendered> all;
    for (;;) {
        Rendered r;
        int32 count = 0;
        // The end of the file is expected here, between records. Running out further inside a
        // record is reported as a cut file.
        if (!in.read(reinterpret_cast<char*>(&r.program), sizeof r.program)) break;
        in.read(reinterpret_cast<char*>(&r.randomFree), sizeof r.randomFree);
        in.read(reinterpret_cast<char*>(&r.seeded), sizeof r.seeded);
        in.read(reinterpret_cast<char*>(&count), sizeof count);
        if (!in || count < 0) throw Failure(path + " is cut short");
        r.frames.resize(static_cast<size_t>(count));
        in.read(reinterpret_cast<char*>(r.frames.data()), static_cast<std::streamsize>(count * sizeof(float)));
        if (!in) throw Failure(path + " is cut short");
        all[r.program] = std::move(r);
    }
    return all;
}

// Floats as integers that count ulps: neighbours differ by one, zero signs meet.
int64_t orderedBits(float value) {
    // Negative floats have bit patterns that grow with magnitude, so they are mirrored below zero.
    // The pattern 0x80000000 (minus zero) becomes 0 and 0x80000001 becomes -1, while the smallest
    // positive float is 1. The 64-bit result keeps differences across the sign from overflowing.
    const int32_t bits = std::bit_cast<int32_t>(value);
    return bits >= 0 ? bits : static_cast<int64_t>(INT32_MIN) - bits;
}

// Returns 0 when the programs agree and 1 otherwise. The loop follows the reference, so programs
// found just in the other file are ignored, while one missing there is a failure.
int compare(const std::string& referencePath, const std::string& outPath, int64_t allowedUlps) {
    // Below this difference (about -144 dB) no ulp count is asked for: near
    // zero a float's ulp is far finer than anything audible.
    constexpr float kNegligible = 1.0f / (1 << 24);
    const auto reference = readRendered(referencePath);
    const auto tried = readRendered(outPath);
    int compared = 0, identical = 0, skipped = 0, failed = 0;
    int64_t worstUlps = 0;
    int32 worstProgram = -1;
    for (const auto& [program, want] : reference) {
        const auto found = tried.find(program);
        if (found == tried.end()) {
            std::printf("program %d: missing\n", program);
            ++failed;
            continue;
        }
        const Rendered& got = found->second;
        // Without a fixed seed, random draws differ from run to run.
        if (!(want.seeded && got.seeded) && !(want.randomFree && got.randomFree)) {
            ++skipped;
            continue;
        }
        ++compared;
        // Also guards the sample loop and std::equal below, which index both vectors by the
        // reference's length.
        if (want.frames.size() != got.frames.size()) {
            std::printf("program %d: %zu samples, expected %zu\n", program, got.frames.size(), want.frames.size());
            ++failed;
            continue;
        }
        int64_t programUlps = 0;
        bool bad = false;
        for (size_t i = 0; i < want.frames.size(); ++i) {
            const float a = want.frames[i], b = got.frames[i];
            if (std::isnan(a) != std::isnan(b) || std::isinf(a) != std::isinf(b)) bad = true;
            if (std::isnan(a) || std::isnan(b)) continue;
            const int64_t ulps = std::abs(orderedBits(a) - orderedBits(b));
            // The limit is 2^-24. Near 0.25 an ulp is 2^-25, so two ulps pass unnoticed while
            // three are counted as 3. Two equal infinities give NaN here and fall through, but
            // their ulp distance is 0.
            if (std::fabs(a - b) <= kNegligible) continue;
            programUlps = std::max(programUlps, ulps);
        }
        // No counted ulps does not mean equal bits: negligible differences and zeros of opposite
        // sign get this far too, so the patterns themselves are compared.
        if (programUlps == 0 && !bad && std::equal(want.frames.begin(), want.frames.end(), got.frames.begin(),
                                                  [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }))
            ++identical;
        if (programUlps > worstUlps) worstUlps = programUlps, worstProgram = program;
        // NaN or infinity on one side alone fails the program whatever the allowance is.
        if (bad || programUlps > allowedUlps) {
            std::printf("program %d: differs by up to %lld ulps%s\n", program, static_cast<long long>(programUlps),
                        bad ? " (and in NaN or infinity)" : "");
            ++failed;
        }
    }
    std::printf("%d programs compared (%d bit-identical), %d skipped for random draws without a fixed seed; "
                "largest difference %lld ulps (program %d)\n",
                compared, identical, skipped, static_cast<long long>(worstUlps), worstProgram);
    // If each program was skipped, failed would still be 0, so an empty comparison is turned into
    // a failure here.
    if (compared == 0) {
        std::printf("nothing was compared\n");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

int run(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vortan-host-check facts|render|compare|bank|editor ...\n");
        return 2;
    }
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // Finds the word after name anywhere among the arguments. A name in last place has no value
    // and counts as absent, and an empty value cannot be told from a missing option.
    auto option = [&](const char* name) -> std::string {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == name) return args[i + 1];
        return {};
    };
    if (command == "compare") {
        if (args.size() < 3) return 2;
        return compare(args[0], args[1], std::atoll(args[2].c_str()));
    }
    if (args.size() < 2) return 2;
    if (const std::string appData = option("--appdata"); !appData.empty()) {
        // Deletes the folder with everything in it, so that no state from an earlier run is read.
        // DIR must be a scratch folder.
        std::filesystem::remove_all(appData);
        std::filesystem::create_directories(appData);
        // Done before the library is loaded, so that plug-in code run while loading already finds
        // the new folder.
        setAppData(appData);
    }
    // Handled before the library is loaded below, since checkBank takes the plug-in's path and not
    // a loaded library.
    if (command == "bank") return checkBank(args[0], args[1]);
    PluginLibrary library(args[0]);
    if (library.entry() == nullptr) throw Failure("cannot load " + args[0] + " or find VSTPluginMain in it");
    if (command == "facts") {
        writeFacts(library, args[1]);
        return 0;
    }
    if (command == "render") {
        // Both ends are included. A single number replaces just the first: "7" renders programs 7
        // to 255.
        int first = 0, last = 255;
        if (const std::string range = option("--programs"); !range.empty())
            std::sscanf(range.c_str(), "%d-%d", &first, &last);
        renderAll(library, args[1], first, last);
        return 0;
    }
    if (command == "editor") return checkEditor(library, args[1], option("--shot"));
    return 2;
}

}  // namespace
}  // namespace vortan::check

// Exit codes: 0 for success, 1 for a failed check or an exception, 2 for a wrong command line.
int main(int argc, char** argv) {
    try {
        return vortan::check::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vortan-host-check: %s\n", e.what());
        return 1;
    }
}
