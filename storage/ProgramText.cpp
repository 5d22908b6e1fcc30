// The program text format's key table, its writer and its reader.
#include "storage/ProgramText.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <system_error>

#include "core/ParameterTable.h"
#include "storage/BankFileSystem.h"

namespace vortan {

namespace {

enum class ValueKind : uint8_t { Name, Integer, Real, SlotLine };

// The second field of a slot line: which field of the slot its value sets.
enum class SlotSelector : int32_t { Source = 1, Amount = 2, MidiDepth = 3 };

struct TextKey {
    std::string_view key;
    ValueKind kind;
    // Integer and Real: the record field, as the parameter table names it.
    // SlotLine: field.unit is the DestinationId. Name: unused.
    FieldRef field;
};

using M = FieldMember;
constexpr int8_t D(DestinationId id) { return static_cast<int8_t>(id); }

// The keys in the order the writer emits them. The keys, this order and the
// number formats are what every stored bank, patch and factory line holds.
// clang-format off
constexpr auto kTextKeys = std::to_array<TextKey>({
    {"NAME", ValueKind::Name, {}},
    {"TRNS", ValueKind::Integer, {M::Transpose, 0, 0}},
    {"MNGL", ValueKind::Integer, {M::Mangler, 0, 0}},
    {"MCT1", ValueKind::Integer, {M::MidiController, 0, 0}},
    {"MCT2", ValueKind::Integer, {M::MidiController, 1, 0}},
    {"MCT3", ValueKind::Integer, {M::MidiController, 2, 0}},
    {"MCT4", ValueKind::Integer, {M::MidiController, 3, 0}},
    {"DETN", ValueKind::Real, {M::Detune, 0, 0}},
    {"DETNM", ValueKind::Integer, {M::DetuneMidi, 0, 0}},
    {"PORT", ValueKind::Real, {M::Portamento, 0, 0}},
    {"PORTM", ValueKind::Integer, {M::PortamentoMidi, 0, 0}},
    {"BEND", ValueKind::Integer, {M::BendRange, 0, 0}},
    {"KYMD", ValueKind::Integer, {M::KeyboardMode, 0, 0}},
    {"CHDP", ValueKind::Real, {M::ChorusDepth, 0, 0}},
    {"CHDPM", ValueKind::Integer, {M::ChorusDepthMidi, 0, 0}},
    {"CHSP", ValueKind::Real, {M::ChorusSpeed, 0, 0}},
    {"CHSPM", ValueKind::Integer, {M::ChorusSpeedMidi, 0, 0}},
    {"PCMX", ValueKind::Real, {M::PanChorusMix, 0, 0}},
    {"PCMXM", ValueKind::Integer, {M::PanChorusMixMidi, 0, 0}},
    {"PPMX", ValueKind::Real, {M::VortanPhazorMix, 0, 0}},
    {"PPMXM", ValueKind::Integer, {M::VortanPhazorMixMidi, 0, 0}},
    {"PLP0", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan1Pitch), 0}},
    {"PLP1", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan2Pitch), 0}},
    {"PLW0", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan1Spectrum), 0}},
    {"PLW1", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan2Spectrum), 0}},
    {"PLO0", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan1Amplitude), 0}},
    {"PLO1", ValueKind::SlotLine, {M::Amount, D(DestinationId::Vortan2Amplitude), 0}},
    {"PFP0", ValueKind::SlotLine, {M::Amount, D(DestinationId::FormantPitch), 0}},
    {"PFO0", ValueKind::SlotLine, {M::Amount, D(DestinationId::FormantAmplitude), 0}},
    {"PZDL", ValueKind::SlotLine, {M::Amount, D(DestinationId::PhazorPitch), 0}},
    {"PZFB", ValueKind::SlotLine, {M::Amount, D(DestinationId::PhazorFeedback), 0}},
    {"PANO", ValueKind::SlotLine, {M::Amount, D(DestinationId::Panner), 0}},
    {"ATT0", ValueKind::Real, {M::Attack, 0, 0}},
    {"DEC0", ValueKind::Real, {M::Decay, 0, 0}},
    {"SUS0", ValueKind::Real, {M::Sustain, 0, 0}},
    {"REL0", ValueKind::Real, {M::Release, 0, 0}},
    {"ATTM0", ValueKind::Integer, {M::AttackMidi, 0, 0}},
    {"DECM0", ValueKind::Integer, {M::DecayMidi, 0, 0}},
    {"SUSM0", ValueKind::Integer, {M::SustainMidi, 0, 0}},
    {"RELM0", ValueKind::Integer, {M::ReleaseMidi, 0, 0}},
    {"ATT1", ValueKind::Real, {M::Attack, 1, 0}},
    {"DEC1", ValueKind::Real, {M::Decay, 1, 0}},
    {"SUS1", ValueKind::Real, {M::Sustain, 1, 0}},
    {"REL1", ValueKind::Real, {M::Release, 1, 0}},
    {"ATTM1", ValueKind::Integer, {M::AttackMidi, 1, 0}},
    {"DECM1", ValueKind::Integer, {M::DecayMidi, 1, 0}},
    {"SUSM1", ValueKind::Integer, {M::SustainMidi, 1, 0}},
    {"RELM1", ValueKind::Integer, {M::ReleaseMidi, 1, 0}},
    {"SPD0", ValueKind::Real, {M::Speed, 0, 0}},
    {"SPDM0", ValueKind::Integer, {M::SpeedMidi, 0, 0}},
    {"DLY0", ValueKind::Real, {M::FadeIn, 0, 0}},
    {"DLYM0", ValueKind::Integer, {M::FadeInMidi, 0, 0}},
    {"WAV0", ValueKind::Integer, {M::Waveform, 0, 0}},
    {"MOD0", ValueKind::Integer, {M::Mode, 0, 0}},
    {"SPD1", ValueKind::Real, {M::Speed, 1, 0}},
    {"SPDM1", ValueKind::Integer, {M::SpeedMidi, 1, 0}},
    {"DLY1", ValueKind::Real, {M::FadeIn, 1, 0}},
    {"DLYM1", ValueKind::Integer, {M::FadeInMidi, 1, 0}},
    {"WAV1", ValueKind::Integer, {M::Waveform, 1, 0}},
    {"MOD1", ValueKind::Integer, {M::Mode, 1, 0}},
});
// clang-format on

constexpr int kKeyCount = static_cast<int>(kTextKeys.size());

constexpr bool keysAreUnique() {
    for (int a = 0; a < kKeyCount; ++a)
        for (int b = a + 1; b < kKeyCount; ++b)
            if (kTextKeys[a].key == kTextKeys[b].key) return false;
    return true;
}
static_assert(keysAreUnique(), "a line's key names one field");

// Index of key in kTextKeys, -1 for none. The keys are unique, so where the
// search starts does not change what it finds; it starts at hint, the key of
// the line before, because a written program's next line has that key again
// (the slot lines) or the one after it.
int findTextKey(std::string_view key, int hint) {
    for (int n = 0; n < kKeyCount; ++n) {
        const int k = (hint + n) % kKeyCount;
        if (kTextKeys[static_cast<std::size_t>(k)].key == key) return k;
    }
    return -1;
}
constexpr std::size_t kShortKeyLength = 4;
constexpr std::size_t kLongKeyLength = 5;
constexpr char kSeparator = ' ';
constexpr int kSlotLinesPerSlot = 3;  // one per SlotSelector

constexpr int linesPerProgram() {
    int lines = 0;
    for (const TextKey& k : kTextKeys)
        lines += k.kind == ValueKind::SlotLine ? kSlotsPerDestination * kSlotLinesPerSlot : 1;
    return lines;
}
static_assert(linesPerProgram() == kProgramTextLines);

// The parameter each single-value key is bound to, found once in the parameter
// table so that a field's binding is written down in one place only.
const std::array<int32_t, kKeyCount>& keyParameters() {
    static const std::array<int32_t, kKeyCount> parameters = [] {
        std::array<int32_t, kKeyCount> result{};
        result.fill(-1);
        for (int k = 0; k < kKeyCount; ++k) {
            const ValueKind kind = kTextKeys[k].kind;
            if (kind != ValueKind::Integer && kind != ValueKind::Real) continue;
            const FieldRef wanted = kTextKeys[k].field;
            const auto row = std::find_if(kParameterTable.begin(), kParameterTable.end(), [&](const ParameterRow& p) {
                return p.field.member == wanted.member && p.field.unit == wanted.unit && p.field.slot == wanted.slot;
            });
            if (row != kParameterTable.end()) result[k] = row->index;
        }
        return result;
    }();
    return parameters;
}

// Where each key's first line stands in a program's text, in writer order.
constexpr std::array<int, kKeyCount> kFirstLineOfKey = [] {
    std::array<int, kKeyCount> first{};
    int line = 0;
    for (int k = 0; k < kKeyCount; ++k) {
        first[k] = line;
        line += kTextKeys[k].kind == ValueKind::SlotLine ? kSlotsPerDestination * kSlotLinesPerSlot : 1;
    }
    return first;
}();

int slotLineIndex(int key, int32_t slot, SlotSelector selector) {
    return kFirstLineOfKey[key] + slot * kSlotLinesPerSlot + (static_cast<int>(selector) - 1);
}

// The host parameter that each line of a program's text sets, -1 for none.
const std::array<int32_t, kProgramTextLines>& lineParameters() {
    static const std::array<int32_t, kProgramTextLines> parameters = [] {
        std::array<int32_t, kProgramTextLines> result{};
        result.fill(-1);
        for (int k = 0; k < kKeyCount; ++k) {
            const TextKey& key = kTextKeys[k];
            if (key.kind != ValueKind::SlotLine) {
                result[kFirstLineOfKey[k]] = keyParameters()[k];
                continue;
            }
            for (int32_t slot = 0; slot < kSlotsPerDestination; ++slot) {
                const auto bound = [&](SlotSelector selector, FieldMember member) {
                    for (const ParameterRow& p : kParameterTable) {
                        if (p.field.member == member && p.field.unit == key.field.unit && p.field.slot == slot)
                            result[slotLineIndex(k, slot, selector)] = p.index;
                    }
                };
                bound(SlotSelector::Source, FieldMember::Source);
                bound(SlotSelector::Amount, FieldMember::Amount);
                bound(SlotSelector::MidiDepth, FieldMember::AmountMidi);
            }
        }
        return result;
    }();
    return parameters;
}

// ---- numbers, independent of the locale ----

// The blanks that "%d" and "%lf" skip before a number.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads numbers and blank-separated tokens from the front of a value text the
// way "%d", "%lf" and "%s" do: leading blanks skipped, trailing text left.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : rest_(text) {}

    // A signed 32-bit integer; false when there is none or it does not fit.
    bool integer(int32_t& value) { return number(value); }

    // A finite double in any decimal form. Infinities and NaNs are not
    // numbers the writer produces and the engine cannot use, so they count
    // as text that does not parse.
    bool real(double& value) {
        double read = 0;
        if (!number(read) || !std::isfinite(read)) return false;
        value = read;
        return true;
    }

    // A run of characters up to the next blank.
    bool token(std::string_view& value) {
        skipBlanks();
        std::size_t length = 0;
        while (length < rest_.size() && !isBlank(rest_[length])) ++length;
        if (length == 0) return false;
        value = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return true;
    }

private:
    void skipBlanks() {
        while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
    }

    template <typename T>
    bool number(T& value) {
        skipBlanks();
        const char* begin = rest_.data();
        const char* end = begin + rest_.size();
        // from_chars takes a minus sign but no plus sign; a sign is followed by
        // digits, never by another sign.
        if (begin != end && *begin == '+') {
            ++begin;
            if (begin != end && *begin == '-') return false;
        }
        T read{};
        const auto [stop, error] = std::from_chars(begin, end, read);
        if (error != std::errc{}) return false;
        value = read;
        rest_.remove_prefix(static_cast<std::size_t>(stop - rest_.data()));
        return true;
    }

    std::string_view rest_;
};

// One line of text being built; wide enough for the largest double in "%f".
class LineText {
public:
    LineText& text(std::string_view s) {
        const std::size_t n = std::min(s.size(), sizeof line_ - length_);
        std::memcpy(line_ + length_, s.data(), n);
        length_ += n;
        return *this;
    }
    LineText& blank() { return text(std::string_view(&kSeparator, 1)); }
    LineText& integer(int32_t v) { return converted(std::to_chars(line_ + length_, std::end(line_), v)); }
    // "%f": six decimals, no exponent, rounded as printf rounds.
    LineText& real(double v, RealDigits digits = RealDigits::Six) {
        if (digits == RealDigits::Exact) return converted(std::to_chars(line_ + length_, std::end(line_), v));
        return converted(std::to_chars(line_ + length_, std::end(line_), v, std::chars_format::fixed, kRealDecimals));
    }
    std::string_view view() const { return {line_, length_}; }

private:
    static constexpr int kRealDecimals = 6;

    LineText& converted(std::to_chars_result r) {
        if (r.ec == std::errc{}) length_ = static_cast<std::size_t>(r.ptr - line_);
        return *this;
    }

    char line_[std::numeric_limits<double>::max_exponent10 + 64] = {};
    std::size_t length_ = 0;
};

// ---- reading ----

// Interprets lines for one read. The record being filled lives only as long
// as the read, so lines of one stream never reach records of another.
class ProgramTextReader {
public:
    ProgramTextReader(ProgramRecord* base, int count, ProgramReadCounts* counts)
        : base_(base), count_(count), counts_(counts) {}

    // lineNumber: where the line stands in the text, for the counts.
    void parseProgramLine(std::string_view line, int lineNumber = 0);
    int filled() const { return std::min(nameCount_, count_); }
    // A "NAME" beyond the run was seen: nothing that follows can change anything.
    bool runFull() const { return nameCount_ > count_; }
    // The text has ended: the counts take the last program.
    void finish();

private:
    void parseName(std::string_view value);
    // Whether the line's value set its field.
    bool parseSlotLine(int key, std::string_view value);
    void lineSet(int lineIndex);
    void closeProgram();

    ProgramRecord* base_;
    int count_;
    ProgramReadCounts* counts_;
    int nameCount_ = 0;
    ProgramRecord* parseTarget_ = nullptr;
    // The lines of the open program that set their field (counts only).
    std::bitset<kProgramTextLines> linesSet_;
    int lastLine_ = 0;
    // Where the next key search starts (findTextKey).
    int keyHint_ = 0;
};

void ProgramTextReader::lineSet(int lineIndex) {
    if (counts_ != nullptr && lineIndex >= 0 && lineIndex < kProgramTextLines) linesSet_.set(static_cast<std::size_t>(lineIndex));
}

void ProgramTextReader::closeProgram() {
    if (counts_ == nullptr || parseTarget_ == nullptr) return;
    if (!linesSet_.all()) ++counts_->incompletePrograms;
    if (parseTarget_ == base_) {
        std::bitset<kParameterCount> parameters;
        const auto& bound = lineParameters();
        for (int i = 0; i < kProgramTextLines; ++i)
            if (linesSet_.test(static_cast<std::size_t>(i)) && bound[i] >= 0) parameters.set(static_cast<std::size_t>(bound[i]));
        counts_->firstProgramParameters = static_cast<int>(parameters.count());
        counts_->firstProgramLastLine = lastLine_;
    }
    linesSet_.reset();
}

void ProgramTextReader::finish() {
    closeProgram();
    parseTarget_ = nullptr;
    if (counts_ == nullptr) return;
    counts_->programs = filled();
    counts_->moreThanRun = runFull();
}

void ProgramTextReader::parseProgramLine(std::string_view line, int lineNumber) {
    const auto ignored = [&] {
        if (counts_ != nullptr && !line.empty()) ++counts_->linesIgnored;
    };
    const bool nameLine = line.size() > kShortKeyLength && line[kShortKeyLength] == kSeparator &&
                          line.substr(0, kShortKeyLength) == kTextKeys[0].key;
    // A program's text ends on its last line before the next "NAME".
    if (parseTarget_ != nullptr && !line.empty() && !nameLine) lastLine_ = lineNumber;
    // A 4-character key is followed by exactly one blank; after a 5-character
    // key any single character serves as the separator. A key alone on its
    // line has no separator and changes nothing.
    std::string_view key;
    std::string_view value;
    if (line.size() > kShortKeyLength && line[kShortKeyLength] == kSeparator) {
        key = line.substr(0, kShortKeyLength);
        value = line.substr(kShortKeyLength + 1);
    } else if (line.size() > kLongKeyLength) {
        key = line.substr(0, kLongKeyLength);
        value = line.substr(kLongKeyLength + 1);
    } else {
        ignored();
        return;
    }

    const int keyIndex = findTextKey(key, keyHint_);
    if (keyIndex < 0) {
        ignored();
        return;
    }
    keyHint_ = keyIndex;
    const auto found = kTextKeys.begin() + keyIndex;
    if (found->kind == ValueKind::Name) {
        closeProgram();
        parseName(value);
        if (parseTarget_ != nullptr) {
            lastLine_ = lineNumber;
            lineSet(kFirstLineOfKey[keyIndex]);
        }
        return;
    }
    if (parseTarget_ == nullptr) {
        ignored();
        return;
    }

    // Numbers outside a field's range are stored as read: the laws and the
    // display texts stand any value, and a file keeps what it says.
    const int32_t parameter = keyParameters()[static_cast<std::size_t>(keyIndex)];
    TextScanner scanner(value);
    bool set = false;
    switch (found->kind) {
        case ValueKind::Integer:
            if (int32_t v = 0; scanner.integer(v)) {
                if (Relaxed<int32_t>* field = choiceField(*parseTarget_, parameter)) {
                    *field = v;
                    set = true;
                }
            }
            break;
        case ValueKind::Real:
            if (double v = 0; scanner.real(v)) {
                if (Relaxed<double>* field = valueField(*parseTarget_, parameter)) {
                    *field = v;
                    set = true;
                }
            }
            break;
        case ValueKind::SlotLine: set = parseSlotLine(keyIndex, value); break;
        case ValueKind::Name: break;
    }
    if (!set) {
        ignored();
    } else if (found->kind != ValueKind::SlotLine) {
        lineSet(kFirstLineOfKey[keyIndex]);
    }
}

void ProgramTextReader::parseName(std::string_view value) {
    if (nameCount_ >= count_) {
        // Programs beyond the caller's run are skipped.
        nameCount_ = count_ + 1;
        parseTarget_ = nullptr;
        return;
    }
    parseTarget_ = base_ + nameCount_;
    ++nameCount_;
    // An empty value keeps the name; a long one is cut to what the host sees.
    if (value.empty()) return;
    char text[kProgramNameLength + 1] = {};
    value.copy(text, kProgramNameLength);
    parseTarget_->setName(text);
}

bool ProgramTextReader::parseSlotLine(int key, std::string_view value) {
    const auto destination = static_cast<DestinationId>(kTextKeys[key].field.unit);
    TextScanner scanner(value);
    int32_t slot = 0;
    int32_t selector = 0;
    std::string_view token;
    if (!scanner.integer(slot) || !scanner.integer(selector) || !scanner.token(token)) return false;
    if (slot < 0 || slot >= kSlotsPerDestination) return false;
    ModSlotSettings& settings = parseTarget_->destination(destination).slot[static_cast<std::size_t>(slot)];
    TextScanner field(token);
    // As with single values, sources and depths out of range are stored as read.
    const auto which = static_cast<SlotSelector>(selector);
    bool set = false;
    switch (which) {
        case SlotSelector::Source:
            if (int32_t v = 0; field.integer(v)) settings.source = v, set = true;
            break;
        case SlotSelector::Amount:
            if (double v = 0; field.real(v)) settings.amount = v, set = true;
            break;
        case SlotSelector::MidiDepth:
            if (int32_t v = 0; field.integer(v)) settings.midiDepth = v, set = true;
            break;
        default: break;  // other selectors name no field
    }
    if (set) lineSet(slotLineIndex(key, slot, which));
    return set;
}

void writeSlotLines(const TextKey& key, const ModDestinationSettings& destination, LineSink& sink, RealDigits digits) {
    for (int32_t slot = 0; slot < kSlotsPerDestination; ++slot) {
        const ModSlotSettings& s = destination.slot[static_cast<std::size_t>(slot)];
        const auto start = [&](SlotSelector selector) -> LineText {
            LineText line;
            line.text(key.key).blank().integer(slot).blank().integer(static_cast<int32_t>(selector)).blank();
            return line;
        };
        sink.putLine(start(SlotSelector::Source).integer(s.source).view());
        sink.putLine(start(SlotSelector::Amount).real(s.amount, digits).view());
        sink.putLine(start(SlotSelector::MidiDepth).integer(s.midiDepth).view());
    }
}

}  // namespace

// ---- sources and sinks ----

std::optional<std::string_view> LineSource::nextPiece() {
    std::size_t length = 0;
    bool lineEnded = false;
    while (length < sizeof piece_) {
        const int c = get();
        if (c == kEnd) {
            if (length == 0) return std::nullopt;
            lineEnded = true;
            break;
        }
        if (c == '\n') {
            lineEnded = true;
            break;
        }
        if (c == '\r' && peek() == '\n') {
            get();
            lineEnded = true;
            break;
        }
        piece_[length++] = static_cast<char>(c);
    }
    if (atLineStart_) ++line_;
    atLineStart_ = lineEnded;
    return std::string_view(piece_, length);
}

int FileLineSource::get() {
    const int c = std::getc(file_);
    return c == EOF ? kEnd : c;
}

int FileLineSource::peek() {
    const int c = std::getc(file_);
    if (c == EOF) return kEnd;
    std::ungetc(c, file_);
    return c;
}

int TextLineSource::get() {
    const int c = peek();
    if (c != kEnd) ++position_;
    return c;
}

int TextLineSource::peek() {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEnd;
}

int LineTableSource::get() {
    const int c = peek();
    if (c == '\n' && (lines_[entry_] == nullptr || lines_[entry_][position_] == '\0')) {
        // The end of an entry is a line end of its own.
        ++entry_;
        position_ = 0;
    } else if (c != kEnd) {
        ++position_;
    }
    return c;
}

int LineTableSource::peek() {
    if (entry_ >= lines_.size()) return kEnd;
    const char* line = lines_[entry_];
    if (line == nullptr || line[position_] == '\0') return '\n';
    return static_cast<unsigned char>(line[position_]);
}

void StreamLineSink::putLine(std::string_view line) {
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
}

void StringLineSink::putLine(std::string_view line) {
    text_.append(line);
    text_.push_back('\n');
}

// ---- writing and reading ----

void writeProgram(const ProgramRecord& record, LineSink& sink, RealDigits digits) {
    const std::array<int32_t, kKeyCount>& parameters = keyParameters();
    for (int k = 0; k < kKeyCount; ++k) {
        const TextKey& key = kTextKeys[k];
        if (key.kind == ValueKind::SlotLine) {
            writeSlotLines(key, record.destination(static_cast<DestinationId>(key.field.unit)), sink, digits);
            continue;
        }
        LineText line;
        line.text(key.key).blank();
        switch (key.kind) {
            case ValueKind::Name: {
                char name[kProgramNameLength] = {};
                const auto length = static_cast<std::size_t>(
                    std::find(record.name, record.name + kProgramNameLength, '\0') - record.name);
                std::memcpy(name, record.name, length);
                std::replace_if(name, name + length, [](char c) { return c == '\n' || c == '\r'; }, kSeparator);
                line.text({name, length});
                break;
            }
            case ValueKind::Integer: {
                const Relaxed<int32_t>* field = choiceField(record, parameters[k]);
                line.integer(field != nullptr ? field->load() : 0);
                break;
            }
            case ValueKind::Real: {
                const Relaxed<double>* field = valueField(record, parameters[k]);
                line.real(field != nullptr ? field->load() : 0.0, digits);
                break;
            }
            case ValueKind::SlotLine: break;
        }
        sink.putLine(line.view());
    }
}

void writeProgramFile(LineSink& sink, const ProgramRecord* first, int count) {
    for (int i = 0; i < count; ++i) writeProgram(first[i], sink);
}

namespace {
int readProgramText(LineSource& source, ProgramRecord* base, int count, ProgramReadCounts* counts) {
    if (base == nullptr || count <= 0) return 0;
    ProgramTextReader reader(base, count, counts);
    while (!reader.runFull()) {
        const std::optional<std::string_view> piece = source.nextPiece();
        if (!piece) break;
        reader.parseProgramLine(*piece, source.line());
    }
    reader.finish();
    return reader.filled();
}
}  // namespace

int readProgramFile(LineSource& source, ProgramRecord* base, int count) {
    return readProgramText(source, base, count, nullptr);
}

int readProgramFile(LineSource& source, ProgramRecord* base, int count, ProgramReadCounts& counts) {
    counts = ProgramReadCounts{};
    return readProgramText(source, base, count, &counts);
}

int parametersInProgramText() {
    std::bitset<kParameterCount> parameters;
    for (const int32_t p : lineParameters())
        if (p >= 0) parameters.set(static_cast<std::size_t>(p));
    return static_cast<int>(parameters.count());
}

bool writeProgramFile(const std::filesystem::path& path, const ProgramRecord* first, int count) {
    // Written whole beside the old file and renamed over it, as the user bank is.
    std::string text;
    StringLineSink sink(text);
    writeProgramFile(sink, first, count);
    return replaceFile(path, text).written;
}

namespace {
std::optional<int> readProgramPath(const std::filesystem::path& path, ProgramRecord* base, int count,
                                   ProgramReadCounts* counts) {
    // Only a regular file holds programs; a folder or device in its place
    // counts as a file that cannot be opened. A C stream reports read errors
    // as the end of the text rather than throwing into the host.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    int systemError = 0;
    std::FILE* file = openForReading(path, systemError);
    if (file == nullptr) return std::nullopt;
    FileLineSource source(file);
    const int opened = counts != nullptr ? readProgramFile(source, base, count, *counts)
                                         : readProgramFile(source, base, count);
    std::fclose(file);
    return opened;
}
}  // namespace

std::optional<int> readProgramFile(const std::filesystem::path& path, ProgramRecord* base, int count) {
    return readProgramPath(path, base, count, nullptr);
}

std::optional<int> readProgramFile(const std::filesystem::path& path, ProgramRecord* base, int count,
                                   ProgramReadCounts& counts) {
    return readProgramPath(path, base, count, &counts);
}

}  // namespace vortan
