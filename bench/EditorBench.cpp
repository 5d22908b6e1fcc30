// What the open editor costs: the idle of an untouched window (hosts idle 20
// to 60 times a second, so its share of a core is its time times the rate), a
// drag step (with how many views it marks for redrawing) and a full redraw
// of the window. The
// window is offscreen, so the figures are the drawing alone, without the
// copy to the screen.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPlugin.h"
#include "editor/TarvexVstEditor.h"
#include "editor/ValueControl.h"
#include "editor/toolkit/CFrame.h"
#include "editor/toolkit/offscreen/OffscreenPlatform.h"
#include "plugin/TarvexVst.h"

namespace vortan::bench {
namespace {

constexpr int32_t kAttackTag = 0x10F;

struct OpenEditor {
    OpenEditor() {
        useScratchUserFolder();
        installPlatform(&layer);
        plugin = std::make_unique<TarvexVst>(nullptr);
        plugin->editor().open(nullptr);
        plugin->editor().idle();
    }
    ~OpenEditor() {
        plugin.reset();
        installPlatform(nullptr);
    }
    CFrame& frame() { return *plugin->editor().frame(); }
    ControlDescriptor& attack() {
        for (ControlDescriptor* c = plugin->editorState().plainControls; c != nullptr; c = c->next)
            if (c->tag == kAttackTag) return *c;
        return *plugin->editorState().plainControls;
    }
    int dirtyViews() {
        int n = 0;
        for (int i = 0; i < frame().viewCount(); ++i) n += frame().view(i)->isDirty();
        return n;
    }
    OffscreenPlatform layer;
    std::unique_ptr<TarvexVst> plugin;
};

void BM_IdleOfAnUntouchedWindow(benchmark::State& state) {
    OpenEditor e;
    int dirty = 0;
    for (auto _ : state) {
        dirty += e.dirtyViews();
        e.plugin->editor().idle();
    }
    state.counters["views_redrawn_per_idle"] = benchmark::Counter(dirty, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleOfAnUntouchedWindow)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    OpenEditor e;
    ControlDescriptor& c = e.attack();
    const CPoint start{(c.graphRect.left + c.graphRect.right) / 2, (c.graphRect.top + c.graphRect.bottom) / 2};
    e.layer.press(e.frame(), start);
    int step = 0;
    int dirty = 0;
    for (auto _ : state) {
        // Back and forth over 40 pixels, one pixel every 10 ms.
        e.layer.advanceTicks(10);
        const int phase = step++ % 80;
        c.graph->dragStep(1, {start.x + (phase < 40 ? phase : 80 - phase), start.y});
        dirty += e.dirtyViews();
        e.plugin->editor().idle();
    }
    e.layer.release(e.frame(), start);
    state.counters["views_marked_per_step"] = benchmark::Counter(dirty, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
    OpenEditor e;
    for (auto _ : state) {
        e.frame().invalidateRect(e.frame().rect());
        e.frame().flush();
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortan::bench

BENCHMARK_MAIN();
