// Collecting and printing a plug-in's self-description for `vortan-render info`.
#include "tools/render/PluginInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace vortan::render {

namespace {

// Asks a loaded plug-in about itself through PluginHost and turns the answers into a readable
// report or a JSON document. collectInfo does all the talking to the plug-in and fills one
// PluginInfo; both printers then work from that record alone, so they need no live instance. Text
// from the plug-in is kept as raw bytes, and jsonQuoted makes it valid when the JSON is written.
// Counts reported by the plug-in are stored unchanged, while the loops that query by index are
// bounded, so a list can be shorter than the count printed with it. The functions share no mutable
// state, only the constant tables.
constexpr int kMaxListedPins = 256;
// Each name is passed to effCanDo and also becomes a key of the JSON "canDo" object, so the
// entries must stay distinct.
constexpr const char* kPluginFeatures[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"};

// Category numbers of effGetPlugCategory, in order from 0.
constexpr const char* kCategoryNames[] = {"unknown",     "effect",         "synth",  "analysis",
                                          "mastering",   "spacializer",    "roomFx", "surroundFx",
                                          "restoration", "offlineProcess", "shell",  "generator"};

// One bit and its printed name; the effect flags and the pin flags use separate tables of this
// type.
struct FlagName {
    int32_t bit;
    const char* name;
};
// Table order is the order in which names are printed. A bit missing here is not lost: flagNames
// reports it in hexadecimal.
constexpr FlagName kEffectFlags[] = {
    {vst::effFlagsHasEditor, "HasEditor"},         {vst::effFlagsCanReplacing, "CanReplacing"},
    {vst::effFlagsProgramChunks, "ProgramChunks"}, {vst::effFlagsIsSynth, "IsSynth"},
    {vst::effFlagsNoSoundInStop, "NoSoundInStop"}, {vst::effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
};
// Unlike the effect flags, pin bits missing from this table are left out of the text table; the
// JSON carries the whole number.
constexpr FlagName kPinFlags[] = {
    {vst::kVstPinIsActive, "active"}, {vst::kVstPinIsStereo, "stereo"}, {vst::kVstPinUseSpeaker, "useSpeaker"}};

// The unsigned cast makes negative values print as their bit pattern, so -1 gives 0xffffffff. The
// result is always ten characters, which fits the buffer with its terminator.
std::string hex32(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
    return text;
}

// Gives an empty text when no listed bit is set, which printPins uses to leave out the
// parentheses.
std::string joinedPinFlags(int32_t flags) {
    std::string text;
    for (const FlagName& flag : kPinFlags) {
        if (!(flags & flag.bit)) continue;
        if (!text.empty()) text += ' ';
        text += flag.name;
    }
    return text;
}

// Shortest text that reads back as the same float, independent of the locale.
std::string floatText(float value) {
    char text[32];
    // to_chars writes no terminator, so the string is built from the end pointer it returns.
    // Infinity and NaN would come out as words, which is why the JSON printer filters them before
    // calling this.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::vector<PinInfo> collectPins(PluginHost& host, vst::int32 opcode, int32_t count) {
    std::vector<PinInfo> pins;
    // A zero or negative count yields an empty list, and a count of 1000 stops after 256 queries.
    for (int32_t index = 0; index < std::min(count, kMaxListedPins); ++index) {
        // A fresh zeroed structure for each pin keeps one pin's answer from showing up in the next
        // when the plug-in writes nothing.
        vst::VstPinProperties properties{};
        PinInfo pin;
        pin.answered = host.dispatch(opcode, index, 0, &properties) != 0;
        // The plug-in may have filled the whole label, so the last byte is forced to zero before
        // the label is read as a C string.
        properties.label[sizeof properties.label - 1] = '\0';
        pin.label = properties.label;
        pin.flags = properties.flags;
        pins.push_back(pin);
    }
    return pins;
}

void printPins(std::ostream& out, const char* title, int32_t count, const std::vector<PinInfo>& pins) {
    // This is the count the plug-in reported, which can be larger than the number of rows below
    // it.
    out << std::left << std::setw(16) << title << count << '\n';
    for (std::size_t index = 0; index < pins.size(); ++index) {
        const PinInfo& pin = pins[index];
        out << "  " << std::right << std::setw(3) << index << "  ";
        if (!pin.answered) {
            out << "(no properties)\n";
            continue;
        }
        out << pin.label;
        const std::string flags = joinedPinFlags(pin.flags);
        if (!flags.empty()) out << "  (" << flags << ')';
        out << '\n';
    }
}

// Pins without an answer stay in the array with "answered" false, so array position and pin index
// remain equal.
void printPinsJson(std::ostream& out, const std::vector<PinInfo>& pins) {
    out << '[';
    for (std::size_t index = 0; index < pins.size(); ++index) {
        const PinInfo& pin = pins[index];
        out << (index ? ", " : "") << "{\"index\": " << index << ", \"answered\": " << (pin.answered ? "true" : "false")
            << ", \"label\": " << jsonQuoted(pin.label) << ", \"flags\": " << pin.flags << '}';
    }
    out << ']';
}

// Length of the valid UTF-8 sequence starting at text[at], or 0 if there is none.
std::size_t utf8SequenceLength(const std::string& text, std::size_t at) {
    // The caller must pass a position inside the text, since the lead byte is read before any
    // length check.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    uint32_t codePoint = 0;
    // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so the
    // ranges leave them out. The mask keeps the payload bits of the lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; checking here keeps the loop below
    // inside the string.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Smallest code point that needs each length, indexed by the length itself. E0 80 80 decodes
    // to 0, which is below 0x800, so it is rejected as overlong.
    constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

}  // namespace

std::string categoryName(intptr_t category) {
    // The size is made signed so that the comparison with a negative category works as written.
    // Twelve names make 0 to 11 the recognised range.
    constexpr auto kCount = static_cast<intptr_t>(std::size(kCategoryNames));
    if (category >= 0 && category < kCount) return kCategoryNames[category];
    return "unrecognised";
}

std::vector<std::string> flagNames(int32_t flags) {
    std::vector<std::string> names;
    int32_t known = 0;
    for (const FlagName& flag : kEffectFlags) {
        // Collects every listed bit whether set or not, so that the remainder below holds just the
        // bits without a name.
        known |= flag.bit;
        if (flags & flag.bit) names.emplace_back(flag.name);
    }
    // All unnamed bits share one entry: if 0x40000000 is the only one set, the list ends with
    // "other 0x40000000".
    if (flags & ~known) names.push_back("other " + hex32(flags & ~known));
    return names;
}

std::string uniqueIdText(int32_t id) {
    std::string text;
    // Goes from the highest byte to the lowest, so 0x41420001 becomes AB\x00\x01.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(static_cast<uint32_t>(id) >> shift);
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

// Only the sign counts; the text printer shows the exact number beside the word.
std::string canDoText(intptr_t answer) {
    if (answer > 0) return "yes";
    if (answer < 0) return "no";
    return "don't know";
}

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    // The loop has no step of its own: a valid multi-byte sequence advances by its length,
    // anything else by one byte at the bottom.
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, at);
            if (length > 0) {
                out.append(text, at, length);
                at += length;
                continue;
            }
        }
        char escaped[8];
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Control characters must be escaped in JSON; bytes from 0x7F up get here only as
                // DEL or as part of no valid sequence. The escape takes six characters plus the
                // terminator.
                if (c < 0x20 || c >= 0x7F) {
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++at;
    }
    return out + "\"";
}

PluginInfo collectInfo(PluginHost& host) {
    const vst::AEffect& effect = host.effect();
    PluginInfo info;
    // The return values of the text queries are dropped: PluginHost::text starts from a zeroed
    // buffer, so a plug-in that writes nothing leaves an empty string.
    info.effectName = host.text(vst::effGetEffectName).text;
    info.vendor = host.text(vst::effGetVendorString).text;
    info.product = host.text(vst::effGetProductString).text;
    info.vendorVersion = host.dispatch(vst::effGetVendorVersion);
    info.vstVersion = host.dispatch(vst::effGetVstVersion);
    info.uniqueId = effect.uniqueID;
    info.version = effect.version;
    info.category = host.dispatch(vst::effGetPlugCategory);
    info.flags = effect.flags;
    info.numInputs = effect.numInputs;
    info.numOutputs = effect.numOutputs;
    info.numParams = effect.numParams;
    info.numPrograms = effect.numPrograms;
    info.initialDelay = effect.initialDelay;
    info.inputs = collectPins(host, vst::effGetInputProperties, effect.numInputs);
    info.outputs = collectPins(host, vst::effGetOutputProperties, effect.numOutputs);
    for (const char* feature : kPluginFeatures) info.canDo.push_back({feature, host.canDo(feature)});

    // Clamping turns a negative count into no queries at all; info.numParams keeps the number as
    // reported.
    const int parameterCount = std::clamp(effect.numParams, 0, kMaxListedParameters);
    for (int index = 0; index < parameterCount; ++index) {
        ParameterInfo parameter;
        parameter.index = index;
        parameter.name = host.text(vst::effGetParamName, index).text;
        // The value comes through a function pointer in the instance rather than the dispatcher,
        // and a plug-in that leaves it null is listed with 0.
        parameter.value = effect.getParameter ? effect.getParameter(&host.effect(), index) : 0.0f;
        parameter.display = host.text(vst::effGetParamDisplay, index).text;
        parameter.label = host.text(vst::effGetParamLabel, index).text;
        info.parameters.push_back(std::move(parameter));
    }
    const int programCount = std::clamp(effect.numPrograms, 0, kMaxListedPrograms);
    for (int index = 0; index < programCount; ++index) {
        // Asks for the name by index, so the current program does not have to be changed. An
        // unanswered query still adds an empty entry, which keeps list position equal to program
        // number.
        info.programNames.push_back(host.text(vst::effGetProgramNameIndexed, index, -1).text);
    }
    return info;
}

void printInfoText(const PluginInfo& info, std::ostream& out) {
    // setw applies only to the next item written, so the title is padded to 16 columns and the
    // value after it is not.
    auto row = [&out](const char* title) -> std::ostream& { return out << std::left << std::setw(16) << title; };
    row("Effect name") << info.effectName << '\n';
    row("Vendor") << info.vendor << '\n';
    row("Product") << info.product << '\n';
    row("Vendor version") << info.vendorVersion << '\n';
    row("VST version") << info.vstVersion << '\n';
    row("Unique ID") << uniqueIdText(info.uniqueId) << " (" << hex32(info.uniqueId) << ")\n";
    row("Version") << info.version << '\n';
    row("Category") << categoryName(info.category) << " (" << info.category << ")\n";
    row("Flags");
    for (const std::string& name : flagNames(info.flags)) out << name << ' ';
    out << '(' << hex32(info.flags) << ")\n";
    row("Initial delay") << info.initialDelay << '\n';
    printPins(out, "Inputs", info.numInputs, info.inputs);
    printPins(out, "Outputs", info.numOutputs, info.outputs);
    out << "Can do\n";
    for (const CanDoAnswer& answer : info.canDo) {
        out << "  " << std::left << std::setw(22) << answer.feature << canDoText(answer.answer) << " (" << answer.answer
            << ")\n";
    }

    // The starting widths are the lengths of the headings "name" and "display", so the columns fit
    // their headings even when the list is empty.
    std::size_t nameWidth = 4;
    std::size_t displayWidth = 7;
    for (const ParameterInfo& parameter : info.parameters) {
        nameWidth = std::max(nameWidth, parameter.name.size());
        displayWidth = std::max(displayWidth, parameter.display.size());
    }
    out << "\nParameters (" << info.numParams << ")\n";
    // These widths must match those of the rows below. A value such as 0.500000 takes eight of its
    // ten columns, leaving the two-space gap.
    out << std::right << std::setw(7) << "index"
        << "  " << std::left << std::setw(static_cast<int>(nameWidth)) << "name"
        << "  " << std::setw(10) << "value" << std::setw(static_cast<int>(displayWidth) + 2) << "display"
        << "label\n";
    for (const ParameterInfo& parameter : info.parameters) {
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(parameter.value));
        // The row is built apart from the output so that the padding left by an empty label can be
        // trimmed before it is written.
        std::ostringstream line;
        line << std::right << std::setw(7) << parameter.index << "  " << std::left
             << std::setw(static_cast<int>(nameWidth)) << parameter.name << "  " << std::setw(10) << value
             << std::setw(static_cast<int>(displayWidth) + 2) << parameter.display << parameter.label;
        std::string text = line.str();
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
    out << "\nPrograms (" << info.numPrograms << ")\n";
    for (std::size_t index = 0; index < info.programNames.size(); ++index) {
        // The rows above leave the stream left-aligned, so right alignment is set again for the
        // index.
        out << std::right << std::setw(7) << index << "  " << info.programNames[index] << '\n';
    }
}

void printInfoJson(const PluginInfo& info, std::ostream& out) {
    out << "{\n";
    out << "  \"effectName\": " << jsonQuoted(info.effectName) << ",\n";
    out << "  \"vendor\": " << jsonQuoted(info.vendor) << ",\n";
    out << "  \"product\": " << jsonQuoted(info.product) << ",\n";
    out << "  \"vendorVersion\": " << info.vendorVersion << ",\n";
    out << "  \"vstVersion\": " << info.vstVersion << ",\n";
    // The identifier is written twice, as readable text and as a signed number. A \x escape in the
    // text has its backslash doubled by jsonQuoted.
    out << "  \"uniqueId\": " << jsonQuoted(uniqueIdText(info.uniqueId)) << ",\n";
    out << "  \"uniqueIdNumber\": " << info.uniqueId << ",\n";
    out << "  \"version\": " << info.version << ",\n";
    out << "  \"category\": {\"number\": " << info.category << ", \"name\": " << jsonQuoted(categoryName(info.category))
        << "},\n";
    out << "  \"flags\": {\"value\": " << info.flags << ", \"names\": [";
    const std::vector<std::string> names = flagNames(info.flags);
    for (std::size_t i = 0; i < names.size(); ++i) out << (i ? ", " : "") << jsonQuoted(names[i]);
    out << "]},\n";
    out << "  \"initialDelay\": " << info.initialDelay << ",\n";
    out << "  \"numInputs\": " << info.numInputs << ",\n";
    out << "  \"numOutputs\": " << info.numOutputs << ",\n";
    out << "  \"inputs\": ";
    printPinsJson(out, info.inputs);
    out << ",\n  \"outputs\": ";
    printPinsJson(out, info.outputs);
    out << ",\n  \"canDo\": {";
    for (std::size_t i = 0; i < info.canDo.size(); ++i) {
        // The raw answer is written, not the word from canDoText, so readers of the JSON must
        // interpret the sign themselves.
        out << (i ? ", " : "") << jsonQuoted(info.canDo[i].feature) << ": " << info.canDo[i].answer;
    }
    out << "},\n";
    out << "  \"numParams\": " << info.numParams << ",\n";
    out << "  \"parameters\": [";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        const ParameterInfo& parameter = info.parameters[i];
        // JSON has no NaN or infinity; a plug-in reporting one shows as null.
        const std::string value = std::isfinite(parameter.value) ? floatText(parameter.value) : "null";
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        out << (i ? "," : "") << "\n    {\"index\": " << parameter.index << ", \"name\": " << jsonQuoted(parameter.name)
            << ", \"value\": " << value << ", \"display\": " << jsonQuoted(parameter.display)
            << ", \"label\": " << jsonQuoted(parameter.label) << '}';
    }
    // An empty list closes on the same line as [], a filled one on a line of its own.
    out << (info.parameters.empty() ? "" : "\n  ") << "],\n";
    out << "  \"numPrograms\": " << info.numPrograms << ",\n";
    out << "  \"programs\": [";
    for (std::size_t i = 0; i < info.programNames.size(); ++i) {
        out << (i ? "," : "") << "\n    {\"index\": " << i << ", \"name\": " << jsonQuoted(info.programNames[i]) << '}';
    }
    out << (info.programNames.empty() ? "" : "\n  ") << "]\n}\n";
}

}  // namespace vortan::render
