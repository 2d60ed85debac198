// glim-window-frames: plays one match as `glim WHITE BLACK ARENA` does, with the window drawn into
// its raster only (no window system), and writes what the window shows and what the engine holds
// at the end of each turn asked for, as JSON: the arena's pixels (palette indices, one hex digit
// each, from its top-left grid corner to its bottom-right one), the panels' pictures and the board (players in the
// engine's list order, elements, walls, points). The browser tests hold the viewer against it.
//   glim-window-frames WHITE BLACK ARENA TURNS OUT.json     (TURNS: 1,5,30)
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "display/GLIMGuiParts.h"
#include "display/GLIMWindow.h"
#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"

namespace {

using namespace glim;
using nlohmann::json;

constexpr int CELL = 35;
constexpr int ARENA_TOP = 107;
std::set<CARDINAL> gTurnsWanted;
std::map<CARDINAL, json> gFrames;

const char* CampName(CampEn camp) { return camp == WHITE ? "WHITE" : "BLACK"; }
const char* ObjectName(ObjectEn o) {
    switch (o) {
        case EATER: return "EATER";
        case GHOST: return "GHOST";
        case HUNTER: return "HUNTER";
        case EXPLORER: return "EXPLORER";
        case APPLE: return "APPLE";
        case BONUS: return "BONUS";
        case MINE: return "MINE";
        default: return "?";
    }
}

json Board() {
    json players = json::array();
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        const PropRc& p = pl->prop;
        players.push_back({{"pl", {CampName(p.camp), ObjectName(p.plType), p.id}},
                           {"pos", {p.pos.x, p.pos.y}}, {"moves", p.nbrMoves}, {"apples", p.nbrApples}, {"walls", p.nbrWalls}});
    }
    json elements = json::array(), walls = json::array();
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        json row = json::array();
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            const CellRc& cell = gArena[x][y];
            if (cell.el != NO_EL) elements.push_back({ObjectName(cell.el), x, y});
            int bits = 0;
            for (int d = UP; d <= LEFT; ++d) if (cell.walls[d]) bits |= 1 << (d - UP);
            row.push_back(bits);
        }
        walls.push_back(row);
    }
    return {{"turn", gTurnCtr}, {"players", players}, {"elements", elements}, {"walls", walls},
            {"points", {gPoints[WHITE], gPoints[BLACK]}}};
}

// Every time the window shows the raster, the turn's picture so far is kept: the last one shown in
// a turn is the picture at its end.
class Recorder : public WindowBackend {
public:
    bool Open(int, int, const char*) override { return true; }
    bool SelectColourMode() override { return true; }
    void SetTitle(const char*) override {}
    void PumpEvents() override {}
    const GlyphSource* Glyphs() const override { return nullptr; }
    void Present(const Raster& raster, const PixelRect&) override {
        if (gTurnsWanted.count(gTurnCtr) == 0) return;
        const int x2 = CELL * static_cast<int>(gArenaWidth), y2 = ARENA_TOP + CELL * static_cast<int>(gArenaHeight);
        std::string pixels;
        for (int y = ARENA_TOP; y <= y2; ++y)
            for (int x = 0; x <= x2; ++x) pixels += "0123456789abcdef"[raster.GetPixel(x, y) & 15];
        // The panels without their text (drawn in the window's font): the legend, the two score
        // bars and the turn bar.
        const int x0 = raster.Columns() * TEXT_CELL_WIDTH / 2, barW = raster.Width() / 3;
        json panels = json::array();
        for (const auto& [px, py, pw, ph] : {std::array<int, 4>{x0 + 1, 2, 232, 30}, std::array<int, 4>{40, 34, barW + 3, 28},
                                             std::array<int, 4>{0, 99, raster.Width(), 5}}) {
            std::string hex;
            for (int y = py; y < py + ph; ++y)
                for (int x = px; x < px + pw; ++x) hex += "0123456789abcdef"[raster.GetPixel(x, y) & 15];
            panels.push_back({{"x", px}, {"y", py}, {"width", pw}, {"height", ph}, {"pixels", hex}});
        }
        gFrames[gTurnCtr] = {{"turn", gTurnCtr}, {"x", 0}, {"y", ARENA_TOP}, {"width", x2 + 1},
                             {"height", y2 - ARENA_TOP + 1}, {"pixels", pixels}, {"panels", panels}, {"board", Board()}};
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: glim-window-frames WHITE BLACK ARENA TURNS OUT.json\n");
        return 2;
    }
    std::stringstream turns(argv[4]);
    for (std::string t; std::getline(turns, t, ',');) gTurnsWanted.insert(static_cast<CARDINAL>(std::stoul(t)));
    frontend::InitFrontEnd();
    const char* args[] = {argv[0], argv[1], argv[2], argv[3]};
    frontend::ReadArgs(4, args);
    GameModeRc mode = frontend::mode;
    // Pseudo-random play, so that the match is the one its trace holds; every cell drawn.
    mode.realRandom = false;
    mode.onlyShowStatistics = false;
    mode.dontShowGUI = false;
    mode.GUI_RefreshInterval = 0;
    mode.pushEnterToContinue = false;
    mode.dontPushEnterToFinish = true;
    static Recorder window;
    InstallWindowBackend(&window);
    const auto& white = frontend::gTeams[frontend::gWhite];
    const auto& black = frontend::gTeams[frontend::gBlack];
    if (!white || !black) {
        std::fprintf(stderr, "glim-window-frames: a team is not built\n");
        return 2;
    }
    PlayGLIM(frontend::arenas[frontend::gArena], mode, *white, *black);
    json out = json::array();
    for (const auto& [turn, frame] : gFrames) out.push_back(frame);
    std::ofstream file(argv[5]);
    file << out.dump() << "\n";
    return file ? 0 : 1;
}
