// GLIMGui: the game window. Everything is drawn into the screen raster (GLIMRaster); the
// installed window backend shows it and turns the window's events into keys. Without a backend,
// or when the window cannot be opened, nothing is drawn and comments go to the console.
#include "display/GLIMGui.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "display/GLIMGuiParts.h"
#include "display/GLIMWindow.h"
#include "display/GLIMbitmap.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

namespace glim {

CARDINAL width = 0;
CARDINAL height = 0;
Image items[9][2];
CARDINAL busyWaitingNbr = 10000;
CARDINAL gTurnOnlyShowStatistics = 0;

namespace {

constexpr const char* TITLE = "GLIM version 2.01";
constexpr CARDINAL BACKGROUND = 2;   // green
constexpr int ARENA_TOP = 107;
constexpr int CELL = 35;

// Indices into items.
constexpr int EMPTY_ITEM = 4;
constexpr int EXPLOSION_ITEM = 8;

WindowBackend* gBackend = nullptr;
bool gWindowOpen = false;           // initInterface opened the window
SlideObserver gSlideObserver = nullptr;
PauseObserver gPauseObserver = nullptr;

bool Showing() { return gWindowOpen && !gMode.dontShowGUI; }

const GlyphSource& Glyphs() {
    const GlyphSource* glyphs = gBackend != nullptr ? gBackend->Glyphs() : nullptr;
    return glyphs != nullptr ? *glyphs : BoxGlyphs();
}

// Presents the screen when it changed since it was last shown.
void Show() {
    if (!gWindowOpen || gBackend == nullptr) return;
    const PixelRect changed = Screen().TakeChanged();
    if (!changed.Empty()) gBackend->Present(Screen(), changed);
}

void PumpEvents() {
    if (gWindowOpen && gBackend != nullptr) gBackend->PumpEvents();
}

// While the program waits for a key the window stays alive.
void PumpWhileWaitingForKey() {
    Show();
    PumpEvents();
}

using Clock = std::chrono::steady_clock;

// Sleeps until `until`, handing the processor to others, while the window keeps handling its
// events (at least every 5 ms, so keys and redraws are never held up for long). The report told
// so far is written first, as before a wait for a key: an animated match takes minutes, and a
// report going to a file is then there to read as the match goes, and an output that refuses it
// (a full disk) ends the program at its first pause instead of after the whole match.
void SleepWithEvents(Clock::time_point until) {
    FlushConsole();
    for (;;) {
        PumpEvents();
        const auto now = Clock::now();
        if (now >= until) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(5)));
    }
}

// A pause that keeps handling the window's events; as long as Wait would sleep.
void PauseWithEvents(float time) {
    Show();
    if (!(time > 0)) return;
    const auto began = Clock::now();
    SleepWithEvents(began + std::chrono::milliseconds(static_cast<long long>(time * 1000)));
    if (gPauseObserver != nullptr) {
        gPauseObserver(time, std::chrono::duration<double>(Clock::now() - began).count());
    }
}

// The image on a cell without a moving player: the player standing there, else its element.
const Image& CellImage(const CellRc& cell) {
    if (cell.pl != nullptr) return items[cell.pl->prop.plType - EATER][cell.pl->prop.camp];
    return items[cell.el + 4][BLACK];
}

void SetTitle() {
    if (gBackend != nullptr) gBackend->SetTitle(TITLE);
}

// Text of a number for the panels; the panel has room for 4 characters, larger values show as
// 9999 (scores and turns stay far below that in a match).
std::string PanelNumber(CARDINAL value) {
    return std::to_string(value > 9999 ? 9999u : value);
}

void GetGraphicsCardInfo() {
    WrStr("Getting video info... ");
    WrCard(static_cast<CARDINAL>(Rows()), 3);
    WrStr(" <->");
    WrCard(static_cast<CARDINAL>(Columns()), 3);
    WrLn();
}

void SetPlayerBackground(CARDINAL colour) {
    hunterMap['a'] = colour;
    eaterMap['a'] = colour;
    ghostMap['a'] = colour;
    explorerMap['a'] = colour;
}

// Draws the eight sprites in one row and captures each, with a one-pixel frame, as an item image.
void alignBitmap(int col, int row, CampEn team) {
    struct Sprite {
        const Bitmap* btmp;
        const myColorMap* map;
        int item;
    };
    const Sprite sprites[8] = {
        {&hunter, &hunterMap, HUNTER - EATER}, {&eater, &eaterMap, EATER - EATER},
        {&ghost, &ghostMap, GHOST - EATER},    {&food, &foodMap, APPLE + 4},
        {&mine, &mineMap, MINE + 4},           {&explorer, &explorerMap, EXPLORER - EATER},
        {&bonus, &bonusMap, BONUS + 4},        {&explosion, &explosionMap, EXPLOSION_ITEM},
    };
    const int step = (Screen().Width() - 272) / 9;
    for (const Sprite& s : sprites) {
        drawBitmap(col, row, *s.btmp, *s.map);
        items[s.item][team] = Screen().GetImage(col, row, col + 33, row + 33);
        col += step + 34;
    }
}

void intro() {
    DisplayText(1, 10, TITLE, 15, true);
    DisplayText(1, 14, "Engine and Concept", 15, true);
    DisplayText(1, 15, "------------------", 15, true);
    DisplayText(1, 16, "the GLIM engine team", 15, true);
    DisplayText(1, 19, "Graphics and Sound", 15, true);
    DisplayText(1, 20, "------------------", 15, true);
    DisplayText(1, 21, "the GLIM window team", 15, true);
}

void PlotBorder(PosRc pos, CARDINAL colour) {
    const int x0 = CELL * static_cast<int>(pos.y - 1) + 1;
    const int y0 = ARENA_TOP + 1 + CELL * static_cast<int>(pos.x - 1);
    Screen().Rectangle(x0, y0, x0 + 32, y0 + 32, colour);
    Screen().Rectangle(x0 + 1, y0 + 1, x0 + 31, y0 + 31, colour);
}

void PlotCenter(CARDINAL row, CARDINAL column) {
    const int x = CELL * static_cast<int>(column) - 17;
    const int y = ARENA_TOP + CELL * static_cast<int>(row) - 17;
    Screen().Bar(x, y, x + 1, y + 1, 0, SOLID_FILL, true);
}

}  // namespace

void InstallWindowBackend(WindowBackend* backend) { gBackend = backend; }
WindowBackend* InstalledWindowBackend() { return gBackend; }
void SetSlideObserver(SlideObserver observer) { gSlideObserver = observer; }
void SetPauseObserver(PauseObserver observer) { gPauseObserver = observer; }

int Columns() { return Screen().Columns(); }
int Rows() { return Screen().Rows(); }

// ---------------------------------------------------------------------------------------------
// Start-up and the whole screen.

bool initInterface(const TeamNamesAr& teamNames) {
    busyWaitingNbr = 10000;
    height = CELL * gConf.arenaHeight + 5;
    width = gConf.arenaWidth < 14 ? 495 : CELL * gConf.arenaWidth + 5;
    initBitmap();

    const int windowWidth = static_cast<int>(width) + 21;
    const int windowHeight = static_cast<int>(height) + 189;
    if (gBackend == nullptr || !gBackend->Open(windowWidth, windowHeight, TITLE)) {
        gWindowOpen = false;
        return false;
    }
    gWindowOpen = true;
    SetKeyWaitHook(&PumpWhileWaitingForKey);
    Screen().Resize(windowWidth, windowHeight);

    WrStr(gBackend->SelectColourMode() ? "video mode set.." : "video mode NOT set!");
    WrLn();
    GetGraphicsCardInfo();

    Screen().SetBackground(BACKGROUND);
    Screen().Clear();
    SetTitle();
    Screen().Clear();

    items[EMPTY_ITEM][WHITE] = Screen().GetImage(1, 1, 34, 34);
    items[EMPTY_ITEM][BLACK] = items[EMPTY_ITEM][WHITE];

    alignBitmap(10, 10, WHITE);
    SetPlayerBackground(0);
    alignBitmap(10, 54, BLACK);
    SetPlayerBackground(0);

    intro();
    PauseWithEvents(0.5f);
    setupInterface(teamNames);
    return true;
}

void setupInterface(const TeamNamesAr& teamNames) {
    if (!Showing()) return;
    // A new match starts: its first refresh in statistics-only mode must dim the arena again.
    gTurnOnlyShowStatistics = 0;
    Screen().Clear();
    SetTitle();

    SetPlayerBackground(BACKGROUND);
    const int x0 = Columns() * TEXT_CELL_WIDTH / 2;
    drawBitmap(x0, 1, food, foodMap);
    drawBitmap(x0 + 40, 1, eater, eaterMap);
    drawBitmap(x0 + 80, 1, explorer, explorerMap);
    drawBitmap(x0 + 120, 1, ghost, ghostMap);
    drawBitmap(x0 + 160, 1, bonus, bonusMap);
    drawBitmap(x0 + 200, 1, mine, mineMap);

    // Names hold up to 50 characters, the terminator is optional.
    const std::string white(teamNames[WHITE].data(), strnlen(teamNames[WHITE].data(), STRING_LEN));
    const std::string black(teamNames[BLACK].data(), strnlen(teamNames[BLACK].data(), STRING_LEN));
    DisplayText(1, 5, white.c_str(), 15, false);
    DisplayText(1, 6, black.c_str(), 0, false);

    drawArena();
    DisplayCoordinates();
    Show();
}

void drawArena() {
    if (!Showing()) return;
    Screen().Bar(0, ARENA_TOP, CELL * static_cast<int>(gArenaWidth), ARENA_TOP + CELL * static_cast<int>(gArenaHeight),
                 BACKGROUND, SOLID_FILL, true);
    // Every cell is shown as it is now, so what changed before (while only the statistics were
    // shown, say) is drawn: the cell's marks are cleared, and a player is shown where it stands,
    // so the next refresh does not slide it from where it was last seen long ago.
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            CellRc& cell = gArena[x][y];
            PlacePlEl(y, x, CellImage(cell), 0, 0);
            PlacePlID(y, x, cell.pl, 0, 0);
            if (cell.pl != nullptr) cell.pl->prevPos = PosRc{x, y};
            cell.hasChanged = false;
            cell.evenement = NO_EVENEMENT;
        }
    }
    DisplayWalls();
    Show();
    PumpEvents();
}

void DisplayWalls() {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            for (int d = UP; d <= LEFT; ++d) {
                if (gArena[x][y].walls[d]) DrawGrid(y, x, static_cast<DirEn>(d), 15);
            }
        }
    }
    const CARDINAL h = gArenaHeight, w = gArenaWidth;
    DrawGrid(1, 1, RIGHT, 15);
    DrawGrid(1, 1, DOWN, 15);
    DrawGrid(w, 1, LEFT, 15);
    DrawGrid(w, 1, DOWN, 15);
    DrawGrid(1, h, RIGHT, 0);
    DrawGrid(1, h, UP, 0);
    DrawGrid(w, h, LEFT, 0);
    DrawGrid(w, h, UP, 0);
}

void DrawGrid(CARDINAL c, CARDINAL r, DirEn d, CARDINAL color) {
    const int x1 = CELL * (static_cast<int>(c) - 1);
    const int y1 = ARENA_TOP + CELL * (static_cast<int>(r) - 1);
    switch (d) {
        case UP: Screen().Line(x1, y1, x1 + CELL, y1, color); break;
        case RIGHT: Screen().Line(x1 + CELL, y1, x1 + CELL, y1 + CELL, color); break;
        case DOWN: Screen().Line(x1, y1 + CELL, x1 + CELL, y1 + CELL, color); break;
        case LEFT: Screen().Line(x1, y1, x1, y1 + CELL, color); break;
        default:
            WrStr("Impossible direction in DrawGrid()");
            WrLn();
    }
}

void DisplayCoordinates() {
    for (CARDINAL i = 1; i <= gArenaWidth; ++i) {
        drawNumber(CELL * static_cast<int>(i - 1) + 19, CELL * static_cast<int>(gArenaHeight) + 112, i, 15, TRANSPARENT_COLOUR);
    }
    for (CARDINAL i = 1; i <= gArenaHeight; ++i) {
        drawNumber(CELL * static_cast<int>(gArenaWidth) + 9, CELL * static_cast<int>(i - 1) + 126, i, 15, TRANSPARENT_COLOUR);
    }
}

void PlacePlEl(CARDINAL c, CARDINAL r, const Image& item, int step_row, int step_col) {
    Screen().PutImage(CELL * static_cast<int>(c - 1) + 1 + step_col, ARENA_TOP + 1 + CELL * static_cast<int>(r - 1) + step_row,
                      item);
}

void PlacePlID(CARDINAL c, CARDINAL r, const PlRc* pl, int step_row, int step_col) {
    if (pl == nullptr || pl->prop.plType != GHOST) return;
    drawNumber(CELL * static_cast<int>(c - 1) + 15 + step_col, CELL * static_cast<int>(r - 1) + 131 + step_row, pl->prop.id, 0,
               TRANSPARENT_COLOUR);
}

void ShowWallChange(PosRc pos, DirEn dir, bool isNowWall) {
    if (!Showing()) return;
    const float half = gMode.GUI_RefreshInterval / 2;
    for (int blink = 0; blink < 4; ++blink) {
        DrawGrid(pos.y, pos.x, dir, 15);
        PauseWithEvents(half);
        DrawGrid(pos.y, pos.x, dir, BACKGROUND);
        PauseWithEvents(half);
    }
    if (isNowWall) DrawGrid(pos.y, pos.x, dir, 15);
    Show();
}

void DisplayText(int c, int r, const char* txt, CARDINAL color, bool center) {
    const std::size_t length = std::strlen(txt);
    if (center && length < static_cast<std::size_t>(Columns())) {
        // A text one column narrower than the window would start in column 0, half a character
        // off the window: it starts in column 1 instead.
        c = std::max(1, (Columns() - static_cast<int>(length)) / 2);
    }
    Screen().OutText(c, r, txt, length, color, Glyphs());
}

// ---------------------------------------------------------------------------------------------
// During the match.

void updateInterface() {
    if (!Showing()) return;
    if (gMode.onlyShowStatistics) {
        if (gTurnOnlyShowStatistics < gTurnCtr) {
            Screen().Bar(0, ARENA_TOP, CELL * static_cast<int>(gArenaWidth),
                         ARENA_TOP + CELL * static_cast<int>(gArenaHeight), 1, CLOSE_DOT_FILL, false);
            PauseWithEvents(gMode.GUI_RefreshInterval);
            gTurnOnlyShowStatistics = gTurnCtr;
        }
        DisplayStats();
        Show();
        PumpEvents();
        return;
    }
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            CellRc& cell = gArena[x][y];
            if (cell.hasChanged && cell.evenement != EXPLOSION) {
                if (PlRc* pl = cell.pl; pl != nullptr) {
                    const Image& item = items[pl->prop.plType - EATER][pl->prop.camp];
                    if (pl->prevPos != PosRc{x, y}) {
                        Move_pl_smoothly(pl->prevPos.y, pl->prevPos.x, y, x, item, pl);
                        pl->prevPos = PosRc{x, y};
                    } else {
                        PlacePlEl(y, x, item, 0, 0);
                    }
                    PlacePlID(y, x, pl, 0, 0);
                } else {
                    PlacePlEl(y, x, items[cell.el + 4][BLACK], 0, 0);
                }
                cell.hasChanged = false;
            } else if (cell.evenement == EXPLOSION) {
                PlacePlEl(y, x, items[EXPLOSION_ITEM][BLACK], 0, 0);
                cell.evenement = NO_EVENEMENT;
            }
        }
    }
    DisplayWalls();
    DisplayStats();
    Show();
    PumpEvents();
}

void Move_pl_smoothly(CARDINAL c_s, CARDINAL r_s, CARDINAL c_d, CARDINAL r_d, const Image& item, const PlRc* pl) {
    const auto began = Clock::now();
    const float refresh_interval = gMode.GUI_RefreshInterval;
    const int step_row = 4 * (static_cast<int>(r_d) - static_cast<int>(r_s));
    const int step_col = 4 * (static_cast<int>(c_d) - static_cast<int>(c_s));
    StartChrono();
    for (int i = 0; i < 8; ++i) {
        PlacePlEl(c_s, r_s, item, i * step_row, i * step_col);
        PlacePlID(c_s, r_s, pl, i * step_row, i * step_col);
        Show();
        DoSomeBusyWaiting(busyWaitingNbr);
        PlacePlEl(c_s, r_s, items[EMPTY_ITEM][WHITE], i * step_row, i * step_col);
    }
    const float diff = StopChrono();
    busyWaitingNbr = RecalibratedBusyWaiting(busyWaitingNbr, refresh_interval, diff);
    PlacePlEl(c_d, r_d, item, 0, 0);
    // The source cell shows what is there now.
    if (r_s >= 1 && r_s <= MAX_ARENA_HEIGHT && c_s >= 1 && c_s <= MAX_ARENA_WIDTH) {
        CellRc& source = gArena[r_s][c_s];
        PlacePlEl(c_s, r_s, CellImage(source), 0, 0);
        source.hasChanged = false;
    }
    if (gSlideObserver != nullptr) gSlideObserver(std::chrono::duration<double>(Clock::now() - began).count());
}

CARDINAL RecalibratedBusyWaiting(CARDINAL nbr, float refreshInterval, float diff) {
    if (diff < refreshInterval) {
        // Grow in proportion to the time left over; a count that would pass the largest
        // unsigned 32-bit value stays at it.
        const double more = std::trunc((refreshInterval - diff) / refreshInterval * nbr);
        const double grown = static_cast<double>(nbr) + more;
        return grown >= 4294967295.0 ? 4294967295u : static_cast<CARDINAL>(grown);
    }
    if (diff >= 1.3f * refreshInterval) return nbr - nbr / 10;
    return nbr - nbr / 20;
}

void DoSomeBusyWaiting(CARDINAL nbr) {
    // The pause between two frames of a slide, tuned by the calibration after every slide. Each
    // of its rounds is a microsecond of sleep rather than a round of arithmetic, so a playing
    // window leaves the processor to others; the calibration and the pace it settles on are the
    // same. One frame never waits longer than a whole step is meant to take (the calibration
    // could otherwise run away after a stopwatch that jumped).
    const double longest = std::max(0.0f, gMode.GUI_RefreshInterval) * 1e6;
    const auto pause = std::chrono::microseconds(static_cast<long long>(std::min<double>(nbr, longest)));
    SleepWithEvents(Clock::now() + pause);
}

void DisplayStats() {
    Raster& screen = Screen();
    const int windowWidth = screen.Width();
    const int bar_w = windowWidth / 3;
    const int white = static_cast<int>(static_cast<std::int64_t>(gPoints[WHITE]) * bar_w / 200);
    const int black = static_cast<int>(static_cast<std::int64_t>(gPoints[BLACK]) * bar_w / 200);
    const int turn = static_cast<int>(static_cast<std::int64_t>(windowWidth) * gTurnCtr / 30);

    DisplayText(1, 3, PanelNumber(gPoints[WHITE]).c_str(), 15, false);
    DisplayText(1, 4, PanelNumber(gPoints[BLACK]).c_str(), 0, false);
    DisplayText(1, 1, "Turn ", 15, false);
    DisplayText(6, 1, PanelNumber(gTurnCtr).c_str(), 4, false);

    screen.Rectangle(40, 34, bar_w + 42, 46, 15);
    screen.Bar(41, 35, white + 41, 44, 15, SLASH_FILL, true);
    screen.Rectangle(40, 49, bar_w + 42, 61, 15);
    screen.Bar(41, 50, black + 41, 59, 0, BKSLASH_FILL, true);

    screen.Bar(turn + 1, 99, windowWidth, 103, 7, SOLID_FILL, true);
    screen.Bar(0, 99, turn, 103, 4, SOLID_FILL, true);

    static constexpr ObjectEn COLUMNS[6] = {APPLE, EATER, EXPLORER, GHOST, BONUS, MINE};
    for (int camp = WHITE; camp <= BLACK; ++camp) {
        int column = Columns() / 2;
        for (ObjectEn source : COLUMNS) {
            DisplayText(column, 3 + camp, PanelNumber(gStatistics.pointsScored[camp][source]).c_str(),
                        camp == WHITE ? 15 : 0, false);
            column += 3;
        }
    }
}

void ShowViewOfPl() {
    if (!Showing()) return;
    if (gPlNow != nullptr) PlotBorder(gPlNow->prop.pos, gPlNow->prop.camp == WHITE ? 0 : 15);
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            if (gArena[x][y].inView) {
                PlotCenter(x, y);
                gArena[x][y].hasChanged = true;
            }
        }
    }
    Show();
    PumpEvents();
}

namespace {

void DrawComment(unsigned line, const char* comment) {
    static constexpr CARDINAL COLOURS[3] = {15, 0, 5};
    const int row = Rows() - 2 + static_cast<int>(line);
    Screen().Bar(1, TEXT_CELL_HEIGHT * (row - 1), Screen().Width(), TEXT_CELL_HEIGHT * row, BACKGROUND, SOLID_FILL, true);
    DisplayText(1, row, comment, line < 3 ? COLOURS[line] : 15, true);
    Show();
    PumpEvents();
}

class WindowListener final : public MatchObserver {
public:
    bool OpenDisplay(const TeamNamesAr& teamNames, bool first) override {
        if (first) return initInterface(teamNames);
        setupInterface(teamNames);
        return true;
    }
    void ViewShown() override { ShowViewOfPl(); }
    void WallChange(PosRc pos, DirEn dir, bool isNowWall) override { ShowWallChange(pos, dir, isNowWall); }
    bool Comment(const CommentRc& comment) override {
        if (!comment.display || !Showing()) return false;
        DrawComment(comment.line, comment.text);
        return true;
    }
    void Refresh() override { updateInterface(); }
    void Redraw() override { drawArena(); }
};

}  // namespace

void PutComment(unsigned line, const char* comment) {
    if (!Showing()) {
        WrStr(comment);
        WrLn();
        return;
    }
    DrawComment(line, comment);
}

MatchObserver& WindowObserver() {
    static WindowListener listener;
    return listener;
}

}  // namespace glim
