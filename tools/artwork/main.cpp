// vortan-artwork OUTPUT_DIR [PREVIEW_DIR]: draws the editor's bitmaps and
// writes each as OUTPUT_DIR/<resource id>.bmp, and as a PNG copy into
// PREVIEW_DIR when one is given. The output is the same on every run.
#include <cairo.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "Painter.h"
#include "Pictures.h"
#include "BarLayout.h"
#include "TileLayout.h"

namespace {

using namespace vortan::artwork;

struct Resource {
    int id;
    std::function<cairo_surface_t*()> draw;
};

std::vector<Resource> resources() {
    std::vector<Resource> list{
        {kBackgroundId, drawBackground},
        {kBrowserActiveId, [] { return drawBrowserBar(true); }},
        {kBrowserNormalId, [] { return drawBrowserBar(false); }},
    };
    for (int source = 0; source < kSourceCount; ++source) {
        list.push_back({sourceIconId(source), [source] { return drawSourceIcon(source); }});
    }
    // Controls that share a bitmap pair (the two envelope rows) draw it once.
    std::set<int> tiles;
    for (const TileSpec& spec : tileSpecs()) {
        if (!tiles.insert(spec.normalId).second) continue;
        tiles.insert(spec.highlightedId);
        list.push_back({spec.normalId, [&spec] { return drawTile(spec, false); }});
        list.push_back({spec.highlightedId, [&spec] { return drawTile(spec, true); }});
    }
    std::set<int> bars;
    for (const BarSpec& spec : barSpecs()) {
        if (!bars.insert(spec.normalId).second) continue;
        list.push_back({spec.normalId, [&spec] { return drawBar(spec, false); }});
        if (spec.litId != spec.normalId) {
            bars.insert(spec.litId);
            list.push_back({spec.litId, [&spec] { return drawBar(spec, true); }});
        }
    }
    return list;
}

bool writePreview(const std::string& dir, const std::string& name, cairo_surface_t* surface) {
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                    cairo_surface_write_to_png(surface, (dir + "/" + name + ".png").c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "vortan-artwork: cannot write the preview %s\n", name.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vortan-artwork OUTPUT_DIR [PREVIEW_DIR]\n");
        return 2;
    }
    if (!loadFonts()) return 1;
    const std::string outputDir = argv[1];
    for (const Resource& resource : resources()) {
        cairo_surface_t* surface = resource.draw();
        const std::string name = std::to_string(resource.id);
        const std::string path = outputDir + "/" + name + ".bmp";
        bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && writeFile(path, encodeBmp(surface));
        if (ok && argc == 3) {
            ok = cairo_surface_write_to_png(surface, (std::string(argv[2]) + "/" + name + ".png").c_str()) ==
                 CAIRO_STATUS_SUCCESS;
        }
        cairo_surface_destroy(surface);
        if (!ok) {
            std::fprintf(stderr, "vortan-artwork: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    if (argc == 3 && !(writePreview(argv[2], "panel", drawPanelPreview(false)) &&
                       writePreview(argv[2], "panel-lit", drawPanelPreview(true)))) {
        return 1;
    }
    return 0;
}
