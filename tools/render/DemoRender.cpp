// The demo render loop.
#include "tools/render/DemoRender.h"

#include <cmath>

#include "tools/render/Renderer.h"

namespace vortan::render {

// If the demo does not start, playing is false from the outset: the loop then ends after enough
// silence, and songEnded stays false.
DemoRender renderDemo(PluginHost& host, int program, double maxSeconds) {
    DemoRender result;
    const int rate = host.sampleRate();
    const int block = host.blockSize();
    selectProgram(host, program);
    host.resume();
    // The first block after a program change is the plug-in's reset block.
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    float* outputs[2] = {left.data(), right.data()};
    // This block's sound is not recorded, and the toggle comes after it so that the reset cannot
    // fall into the song.
    host.process(nullptr, outputs, block);
    result.started = host.dispatch(vst::effVendorSpecific, kVortanId, kDemoToggle) == 1;

    // The limit is tested between blocks, so the last one may overshoot: 1 s at 44100 Hz in blocks
    // of 512 gives 44544 frames.
    const int64_t maxFrames = static_cast<int64_t>(maxSeconds * rate);
    const int64_t silenceFrames = static_cast<int64_t>(kDemoSilenceSeconds * rate);
    int64_t frames = 0;
    int64_t quiet = 0;
    bool playing = result.started;
    while (frames < maxFrames) {
        host.process(nullptr, outputs, block);
        bool loud = false;
        for (int i = 0; i < block; ++i) {
            result.interleaved.push_back(left[static_cast<size_t>(i)]);
            result.interleaved.push_back(right[static_cast<size_t>(i)]);
            // The negated comparison counts NaN as loud.
            if (!(std::fabs(left[static_cast<size_t>(i)]) < kDemoSilenceLevel) ||
                !(std::fabs(right[static_cast<size_t>(i)]) < kDemoSilenceLevel))
                loud = true;
        }
        frames += block;
        if (playing && host.dispatch(vst::effVendorSpecific, kVortanId, kDemoIsPlaying) == 0) {
            playing = false;
            result.songEnded = true;
            // Accurate to one block, as the plug-in is asked once per block.
            result.songSeconds = static_cast<double>(frames) / rate;
        }
        quiet = loud ? 0 : quiet + block;
        // Silence during the song does not stop the render, though a quiet run that began before
        // its end counts.
        if (!playing && quiet >= silenceFrames) break;
    }
    host.suspend();
    return result;
}

}  // namespace vortan::render
