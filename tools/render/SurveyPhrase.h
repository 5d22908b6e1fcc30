// The survey's standard phrase: a low note, a held chord and a short melody
// ending on a held note, built in code, with the moments the measurements use.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/EventSchedule.h"

namespace vortan::render {

// Frames from the start of the render.
struct PhraseMarks {
    int64_t firstNoteOn = 0;
    int64_t firstNoteWindowEnd = 0;  // the next note-on: the first note's peak is sought before it
    int64_t heldStart = 0;           // the part over which the spectrum is taken
    int64_t heldEnd = 0;
    int64_t finalRelease = 0;  // the last note-off; the decay is timed from here
    int64_t totalFrames = 0;   // the phrase and its tail
};

struct SurveyPhrase {
    std::vector<ScheduledEvent> events;  // in time order, note-offs before note-ons at the same frame
    PhraseMarks marks;
};

// The same notes at every sample rate, placed on the nearest frames.
SurveyPhrase makeSurveyPhrase(int sampleRate);

}  // namespace vortan::render
