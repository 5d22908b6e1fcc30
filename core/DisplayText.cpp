// Value texts of the parameter laws. Numbers go through std::to_chars, which
// never consults the locale, so a decimal-comma host still reads "9.4ms".
#include "core/DisplayText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/LawMath.h"

namespace vortan {

namespace {

// Range limits of the time and frequency formats.
constexpr double kShortTime = 0.01;   // below: tenths of a millisecond
constexpr double kLongTime = 1.0;     // from here: seconds
constexpr double kLowFreq = 10.0;     // below: hundredths of a hertz
constexpr double kHighFreq = 100.0;   // from here: whole hertz

constexpr const char* kErrorText = "Error";

constexpr auto kSourceNames = std::to_array<const char*>(
    {"Unused", "Base", "Pitch", "Envelope 1", "Envelope 2", "L.F.O. 1", "L.F.O. 2", "Velocity"});
// Index = MidiDepth value, as the widths in the law arithmetic.
constexpr auto kMidiDepthNames = std::to_array<const char*>({
    "None",
    "100% Mod. Wheel", "100% MIDI Cont. 1", "100% MIDI Cont. 2", "100% MIDI Cont. 3", "100% MIDI Cont. 4",
    "50% Mod. Wheel", "50% MIDI Cont. 1", "50% MIDI Cont. 2", "50% MIDI Cont. 3", "50% MIDI Cont. 4",
    "20% Mod. Wheel", "20% MIDI Cont. 1", "20% MIDI Cont. 2", "20% MIDI Cont. 3", "20% MIDI Cont. 4"});
constexpr auto kWaveformNames = std::to_array<const char*>({"Sine", "Square", "Ramp", "Samp Hold", "Wander"});
constexpr auto kLfoModeNames = std::to_array<const char*>({"Master", "Sync. To First", "Sync. To Note", "Random"});
constexpr auto kKeyboardModeNames = std::to_array<const char*>({"Poly", "Mono", "Auto glide", "Multi"});

template <std::size_t N>
const char* nameOf(const std::array<const char*, N>& names, int32_t v) {
    return v >= 0 && static_cast<std::size_t>(v) < N ? names[static_cast<std::size_t>(v)] : kErrorText;
}

// Rounds to single precision as the display routines require. Values beyond
// the float range (or NaN) are kept as they are: converting them would be
// undefined, and they only arise from out-of-range input.
double toSinglePrecision(double v) {
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return v;
    return static_cast<double>(static_cast<float>(v));
}

// Appends to a ValueText, silently cutting whatever does not fit.
class TextBuilder {
public:
    TextBuilder& text(const char* s) {
        while (*s != '\0' && length_ + 1 < ValueText::kCapacity) result_.text[length_++] = *s++;
        result_.text[length_] = '\0';
        return *this;
    }

    // Like printf's "%.<decimals>f", including its rounding and "-0.0".
    TextBuilder& fixed(double v, int decimals) {
        // Wide enough for the largest double written out in full.
        char digits[std::numeric_limits<double>::max_exponent10 + 32];
        const auto r = std::to_chars(digits, digits + sizeof digits - 1, v, std::chars_format::fixed, decimals);
        *(r.ec == std::errc{} ? r.ptr : digits) = '\0';
        return text(digits);
    }

    TextBuilder& integer(int64_t v) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits - 1, v);
        *r.ptr = '\0';
        return text(digits);
    }

    ValueText done() const { return result_; }

private:
    ValueText result_;
    std::size_t length_ = 0;
};

ValueText nameText(const char* name) { return TextBuilder().text(name).done(); }

}  // namespace

void ValueText::copyTo(char* out, std::size_t size) const {
    if (out == nullptr || size == 0) return;
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

ValueText formatTime(double seconds) {
    const double t = toSinglePrecision(seconds);
    if (t < kShortTime) return TextBuilder().fixed(t * 1000, 1).text("ms").done();
    if (t < kLongTime) return TextBuilder().fixed(t * 1000, 0).text("ms").done();
    return TextBuilder().fixed(t, 1).text("s").done();
}

ValueText formatFreq(double hertz) {
    const double f = toSinglePrecision(hertz);
    if (f < kLowFreq) return TextBuilder().fixed(f, 2).text("Hz").done();
    if (f < kHighFreq) return TextBuilder().fixed(f, 1).text("Hz").done();
    return TextBuilder().fixed(f, 0).text("Hz").done();
}

ValueText formatPercent(double ratio) {
    return TextBuilder().fixed(toSinglePrecision(ratio) * 100, 1).text("%").done();
}

ValueText attackText(double y) { return formatTime(attackTime(y)); }

ValueText decayText(double y) { return formatTime(exponentialTime(y)); }

ValueText sustainText(double y) { return formatPercent(y); }

ValueText lfoSpeedText(double y) { return formatTime(lfoPeriod(y)); }

ValueText fadeText(double y) { return formatTime(exponentialTime(y)); }

ValueText amountText(double y, bool semitoneDestination, int32_t source) {
    if (semitoneDestination && source != kSourcePitch) {
        // Full depth is 100 semitones on these destinations.
        return TextBuilder().fixed((2 * y - 1) * 100, 2).text("smi").done();
    }
    return formatPercent(2 * y - 1);
}

const char* sourceName(int32_t source) { return nameOf(kSourceNames, source); }
const char* midiDepthName(int32_t depth) { return nameOf(kMidiDepthNames, depth); }
const char* waveformName(int32_t waveform) { return nameOf(kWaveformNames, waveform); }
const char* lfoModeName(int32_t mode) { return nameOf(kLfoModeNames, mode); }
const char* keyboardModeName(int32_t mode) { return nameOf(kKeyboardModeNames, mode); }

ValueText sourceText(int32_t source) { return nameText(sourceName(source)); }
ValueText midiDepthText(int32_t depth) { return nameText(midiDepthName(depth)); }
ValueText waveformText(int32_t waveform) { return nameText(waveformName(waveform)); }
ValueText lfoModeText(int32_t mode) { return nameText(lfoModeName(mode)); }
ValueText keyboardModeText(int32_t mode) { return nameText(keyboardModeName(mode)); }

ValueText portamentoText(double y) { return formatTime(y == 0 ? 0.0 : exponentialTime(y)); }

ValueText detuneText(double y) { return TextBuilder().fixed((y - 0.5) * 200, 0).text(" cents").done(); }

ValueText panChorusMixText(double y) {
    return TextBuilder().fixed((1 - y) * 100, 1).text("% ").fixed(y * 100, 1).text("%").done();
}

// The shares of the three signal paths that middleGain and sideGain weigh:
// 100/0/0 at 0, 0/100/0 at 0.5, 0/0/100 at 1.
ValueText vortanPhazorMixText(double y) {
    if (y < 0.5) {
        return TextBuilder().fixed((1 - 2 * y) * 100, 1).text("% ").fixed(200 * y, 1).text("% 0.0%").done();
    }
    return TextBuilder().text("0.0% ").fixed((2 - 2 * y) * 100, 1).text("% ").fixed((2 * y - 1) * 100, 1).text("%").done();
}

ValueText chorusDepthText(double y) { return formatTime(chorusDepthTime(y)); }

ValueText chorusSpeedText(double y) { return formatFreq(chorusSpeedHz(y)); }

// Choices are widened before the offset so that no stored integer can overflow.
ValueText transposeText(int32_t choice) {
    return TextBuilder().integer(int64_t{choice} - kTransposeCentre).text(" semitones").done();
}

ValueText bendRangeText(int32_t choice) { return TextBuilder().integer(choice).text(" semitones").done(); }

ValueText manglerText(int32_t choice) { return TextBuilder().text("Type ").integer(choice).done(); }

ValueText controllerText(int32_t choice) { return TextBuilder().text("#").integer(choice).done(); }

}  // namespace vortan
