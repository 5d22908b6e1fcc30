// Rendering a program's demo song: the plug-in's private "Demo" request,
// then blocks until the song has ended and its notes have died away.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/render/PluginHost.h"

namespace vortan::render {

// The plug-in's private requests: effVendorSpecific with its unique ID as index.
constexpr vst::int32 kVortanId = vst::fourCharacters('T', 'R', 'V', 'X');
constexpr vst::intptr kDemoToggle = 1;
constexpr vst::intptr kDemoIsPlaying = 3;

constexpr double kDemoMaxSeconds = 60.0;      // a render never runs longer
constexpr double kDemoSilenceSeconds = 0.5;   // this long under the threshold ends the tail
constexpr double kDemoSilenceLevel = 1e-5;    // -100 dBFS

struct DemoRender {
    std::vector<float> interleaved;  // stereo
    bool started = false;            // the plug-in answered the request
    bool songEnded = false;          // the demo stopped before the time limit
    double songSeconds = 0;          // when it stopped
};

// Selects program, presses "Demo" and renders. The host is resumed for it.
DemoRender renderDemo(PluginHost& host, int program, double maxSeconds = kDemoMaxSeconds);

}  // namespace vortan::render
