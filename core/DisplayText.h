// The value texts that the host and the editor show for each parameter family,
// formatted the same whatever locale the host process runs with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan {

// A finished, always terminated value text. Texts of in-range values are at
// most 17 characters; a text that would not fit (only absurd out-of-range
// numbers) is cut at the buffer's end rather than overflowing it.
struct ValueText {
    // The size of a descriptor's display text, terminator included.
    static constexpr std::size_t kCapacity = 43;

    char text[kCapacity] = {};

    const char* c_str() const { return text; }
    // Copies into a caller's buffer of size bytes, cutting and terminating.
    void copyTo(char* out, std::size_t size) const;
};

// All functions are pure and thread-safe. y is the normalised value the text is
// computed from; choice functions take the integer choice and answer "Error"
// for values outside their list.

// The three display routines. The value is rounded to single precision first,
// and the range tests are made on that rounded value.
ValueText formatTime(double seconds);    // "9.4ms", "316ms", "1.3s"
ValueText formatFreq(double hertz);      // "0.63Hz", "20.0Hz", "440Hz"
ValueText formatPercent(double ratio);   // "100.0%" for 1

ValueText attackText(double y);
ValueText decayText(double y);           // decay and release share the law
inline ValueText releaseText(double y) { return decayText(y); }
ValueText sustainText(double y);
ValueText lfoSpeedText(double y);        // shows the period
ValueText fadeText(double y);

// Source "Pitch": the amount shows a percentage even on a semitone destination.
inline constexpr int32_t kSourcePitch = 2;

// A modulation amount. semitoneDestination is true for the Vortan pitches and
// spectra, the formant pitch and the Phazor pitch, whose results are scaled to
// semitones; there an amount with any source but "Pitch" reads "-12.00smi".
ValueText amountText(double y, bool semitoneDestination, int32_t source);

const char* sourceName(int32_t source);        // "Unused" .. "Velocity"
const char* midiDepthName(int32_t depth);      // "None" .. "20% MIDI Cont. 4"
const char* waveformName(int32_t waveform);    // "Sine" .. "Wander"
const char* lfoModeName(int32_t mode);         // "Master" .. "Random"
const char* keyboardModeName(int32_t mode);    // "Poly" .. "Multi"

ValueText sourceText(int32_t source);
ValueText midiDepthText(int32_t depth);
ValueText waveformText(int32_t waveform);
ValueText lfoModeText(int32_t mode);
ValueText keyboardModeText(int32_t mode);

ValueText portamentoText(double y);            // 0 reads "0.0ms"
ValueText detuneText(double y);                // "-50 cents"
ValueText panChorusMixText(double y);          // "50.0% 50.0%"
ValueText vortanPhazorMixText(double y);       // "50.0% 50.0% 0.0%"
ValueText chorusDepthText(double y);           // a time
ValueText chorusSpeedText(double y);           // a frequency
ValueText transposeText(int32_t choice);       // "-24 semitones" for 0
ValueText bendRangeText(int32_t choice);       // "2 semitones"
ValueText manglerText(int32_t choice);         // "Type 0" .. "Type 20"
ValueText controllerText(int32_t choice);      // "#74"

}  // namespace vortan
