// Engine state for display tests: an arena with its frame closed, players placed by hand, and a
// window backend that "opens" without any window system, so the display draws into its raster.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/GLIMGui.h"
#include "display/GLIMGuiParts.h"
#include "display/GLIMWindow.h"
#include "display/GLIMbitmap.h"
#include "engine/GLIMEngine.h"

namespace glim::test {

class HeadlessWindow : public WindowBackend {
public:
    bool Open(int w, int h, const char*) override {
        width = w;
        height = h;
        return true;
    }
    bool SelectColourMode() override { return true; }
    void SetTitle(const char*) override {}
    void Present(const Raster&, const PixelRect&) override { ++presents; }
    void PumpEvents() override { ++pumps; }
    const GlyphSource* Glyphs() const override { return nullptr; }

    int width = 0, height = 0, presents = 0, pumps = 0;
};

// An empty arena of h x w cells, frame closed, nothing changed, nothing in view.
inline void MakeArena(CARDINAL h, CARDINAL w) {
    gConf = GameConfRc{};
    gConf.arenaHeight = h;
    gConf.arenaWidth = w;
    gArenaHeight = h;
    gArenaWidth = w;
    for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH; ++y) gArena[x][y] = CellRc{};
    }
    for (CARDINAL x = 1; x <= h; ++x) {
        gArena[x][1].walls[LEFT] = true;
        gArena[x][w].walls[RIGHT] = true;
    }
    for (CARDINAL y = 1; y <= w; ++y) {
        gArena[1][y].walls[UP] = true;
        gArena[h][y].walls[DOWN] = true;
    }
}

// Players live as long as the fixture that made them.
struct Players {
    std::vector<std::unique_ptr<PlRc>> all;

    PlRc* Add(CampEn camp, ObjectEn kind, CARDINAL id, PosRc pos) {
        auto pl = std::make_unique<PlRc>();
        pl->prop.camp = camp;
        pl->prop.plType = kind;
        pl->prop.id = id;
        pl->prop.pos = pos;
        pl->prevPos = pos;
        gArena[pos.x][pos.y].pl = pl.get();
        all.push_back(std::move(pl));
        return all.back().get();
    }
};

inline TeamNamesAr Names() { return TeamNamesAr{MakeString("Whites"), MakeString("Blacks")}; }

// Opens the display on the headless window for an h x w arena, with no pauses; the window listens
// to the engine as it does in the program.
inline void OpenDisplay(HeadlessWindow& window, CARDINAL h, CARDINAL w) {
    MakeArena(h, w);
    gMode = GameModeRc{};
    gMode.GUI_RefreshInterval = 0;
    InstallWindowBackend(&window);
    AddObserver(&WindowObserver());
    initInterface(Names());
}

inline unsigned Pixel(int x, int y) { return Screen().GetPixel(x, y); }

}  // namespace glim::test
