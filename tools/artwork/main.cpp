// vortan-artwork OUTPUT_DIR [PREVIEW_DIR] [--help-texts DIR]: draws the
// editor's bitmaps and writes each as OUTPUT_DIR/<resource id>.bmp, and as a
// PNG copy into PREVIEW_DIR when one is given, with pictures of the whole
// panel. The help pages' texts come from DIR, by default the source tree's
// editor/resources/help. The output is the same on every run.
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "Painter.h"
#include "Pictures.h"
#include "BarLayout.h"
#include "HelpPages.h"
#include "TileLayout.h"

namespace {

using namespace vortan::artwork;

struct Resource {
    int id;
    std::function<cairo_surface_t*()> draw;
};

// A help page from its text file; null (and the reason printed) when the
// file cannot be read or its text does not fit.
std::string helpTextDir = VORTAN_HELP_TEXT_DIR;

cairo_surface_t* drawHelp(const HelpPage& page) {
    const std::string path = helpTextDir + "/" + std::to_string(page.id) + ".txt";
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
        std::fprintf(stderr, "vortan-artwork: cannot read %s\n", path.c_str());
        return nullptr;
    }
    std::string error;
    cairo_surface_t* surface = drawHelpPage(page, text.str(), error);
    if (surface == nullptr) std::fprintf(stderr, "vortan-artwork: %s: %s\n", path.c_str(), error.c_str());
    return surface;
}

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
    for (const TileRow& item : tileSpecs()) {
        if (!tiles.insert(item.normalId).second) continue;
        tiles.insert(item.highlightedId);
        list.push_back({item.normalId, [&item] { return drawTile(item, false); }});
        list.push_back({item.highlightedId, [&item] { return drawTile(item, true); }});
    }
    std::set<int> bars;
    for (const BarRow& item : barSpecs()) {
        if (!bars.insert(item.normalId).second) continue;
        list.push_back({item.normalId, [&item] { return drawBar(item, false); }});
        if (item.litId != item.normalId) {
            bars.insert(item.litId);
            list.push_back({item.litId, [&item] { return drawBar(item, true); }});
        }
    }
    for (const HelpPage& page : helpPages()) list.push_back({page.id, [&page] { return drawHelp(page); }});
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
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help-texts" && i + 1 < argc) {
            helpTextDir = argv[++i];
        } else if (!arg.starts_with("--")) {
            dirs.push_back(arg);
        } else {
            dirs.clear();
            break;
        }
    }
    if (dirs.empty() || dirs.size() > 2) {
        std::fprintf(stderr, "usage: vortan-artwork OUTPUT_DIR [PREVIEW_DIR] [--help-texts DIR]\n");
        return 2;
    }
    if (!loadFonts()) return 1;
    const std::string outputDir = dirs[0];
    const bool preview = dirs.size() == 2;
    const std::string previewDir = preview ? dirs[1] : std::string();
    // A picture that cannot be drawn (a help text that does not fit) fails the
    // run, after the others, so that every such fault is reported at once.
    bool allDrawn = true;
    for (const Resource& resource : resources()) {
        cairo_surface_t* surface = resource.draw();
        if (surface == nullptr) {
            allDrawn = false;
            continue;
        }
        const std::string name = std::to_string(resource.id);
        const std::string path = outputDir + "/" + name + ".bmp";
        bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && writeFile(path, encodeBmp(surface));
        if (ok && preview) {
            ok = cairo_surface_write_to_png(surface, (previewDir + "/" + name + ".png").c_str()) ==
                 CAIRO_STATUS_SUCCESS;
        }
        cairo_surface_destroy(surface);
        if (!ok) {
            std::fprintf(stderr, "vortan-artwork: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    if (!allDrawn) return 1;
    if (preview) {
        if (!writePreview(previewDir, "panel", drawPanelPreview(false)) ||
            !writePreview(previewDir, "panel-lit", drawPanelPreview(true))) {
            return 1;
        }
        for (const HelpPage& page : helpPages()) {
            cairo_surface_t* picture = drawHelp(page);
            if (picture == nullptr) return 1;
            const bool ok = writePreview(previewDir, "panel-help-" + std::to_string(page.id),
                                         drawHelpPreview(picture, page.x, page.y));
            cairo_surface_destroy(picture);
            if (!ok) return 1;
        }
    }
    return 0;
}
