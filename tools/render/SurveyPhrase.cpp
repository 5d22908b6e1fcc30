// The survey phrase's notes and timing.
#include "tools/render/SurveyPhrase.h"

#include <algorithm>
#include <cmath>

#include "engine/MidiMessage.h"

namespace vortan::render {

namespace {

using midi::kNoteOn;
using midi::kNoteOff;
constexpr uint8_t kVelocity = 100;

struct PhraseNote {
    uint8_t key;
    double onSeconds;
    double offSeconds;
};

// A short silence first, so that whatever the plug-in does on a program change
// happens before the first note.
constexpr double kLeadIn = 0.1;
constexpr double kChordOn = kLeadIn + 1.0;
constexpr double kChordOff = kChordOn + 2.0;
constexpr double kMelodyOn = kChordOff + 0.25;
constexpr double kMelodyStep = 0.25;
constexpr double kFinalRelease = kLeadIn + 6.0;
constexpr double kTail = 3.0;
// The spectrum is taken once the chord's attack is over.
constexpr double kHeldSettle = 0.5;

constexpr PhraseNote kNotes[] = {
    {36, kLeadIn, kLeadIn + 0.75},  // C2, short, alone: its attack is measured
    {60, kChordOn, kChordOff},      // C major chord held two seconds
    {64, kChordOn, kChordOff},
    {67, kChordOn, kChordOff},
    {72, kMelodyOn, kMelodyOn + kMelodyStep},  // C5 D5 E5, then G5 held and released
    {74, kMelodyOn + kMelodyStep, kMelodyOn + 2 * kMelodyStep},
    {76, kMelodyOn + 2 * kMelodyStep, kMelodyOn + 3 * kMelodyStep},
    {79, kMelodyOn + 3 * kMelodyStep, kFinalRelease},
};

int64_t frameAt(double seconds, int sampleRate) { return std::llround(seconds * sampleRate); }

ScheduledEvent noteEvent(int64_t frame, uint8_t status, uint8_t key, uint8_t velocity) {
    ScheduledEvent event;
    event.frame = frame;
    event.size = 3;
    event.bytes[0] = status;
    event.bytes[1] = key;
    event.bytes[2] = velocity;
    return event;
}

}  // namespace

SurveyPhrase makeSurveyPhrase(int sampleRate) {
    SurveyPhrase phrase;
    for (const PhraseNote& note : kNotes) {
        phrase.events.push_back(noteEvent(frameAt(note.onSeconds, sampleRate), kNoteOn, note.key, kVelocity));
        phrase.events.push_back(noteEvent(frameAt(note.offSeconds, sampleRate), kNoteOff, note.key, 0));
    }
    std::stable_sort(phrase.events.begin(), phrase.events.end(), [](const ScheduledEvent& a, const ScheduledEvent& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.bytes[0] == kNoteOff && b.bytes[0] == kNoteOn;
    });

    PhraseMarks& marks = phrase.marks;
    marks.firstNoteOn = frameAt(kLeadIn, sampleRate);
    marks.firstNoteWindowEnd = frameAt(kChordOn, sampleRate);
    marks.heldStart = frameAt(kChordOn + kHeldSettle, sampleRate);
    marks.heldEnd = frameAt(kChordOff, sampleRate);
    marks.finalRelease = frameAt(kFinalRelease, sampleRate);
    marks.totalFrames = frameAt(kFinalRelease + kTail, sampleRate);
    return phrase;
}

}  // namespace vortan::render
