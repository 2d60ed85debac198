// The display's inner operations and state, for the display's own files and its tests. The
// engine uses only GLIMGui.h.
#pragma once

#include "display/GLIMRaster.h"
#include "engine/GLIMEngine.h"

namespace glim {

// Pixel width reserved for the arena (at least 495) and pixel height of the arena.
extern CARDINAL width;
extern CARDINAL height;
// The item images: 0..3 players (plType - 4), 4 empty cell, 5..7 apple, bonus, mine (el + 4),
// 8 explosion; per camp.
extern Image items[9][2];
extern CARDINAL busyWaitingNbr;
extern CARDINAL gTurnOnlyShowStatistics;

// Text columns and rows of the window.
int Columns();
int Rows();

void DisplayText(int c, int r, const char* txt, CARDINAL color, bool center);
void PlacePlEl(CARDINAL c, CARDINAL r, const Image& item, int step_row, int step_col);
void PlacePlID(CARDINAL c, CARDINAL r, const PlRc* pl, int step_row, int step_col);
void DrawGrid(CARDINAL c, CARDINAL r, DirEn d, CARDINAL color);
void DisplayWalls();
void DisplayCoordinates();
void DisplayStats();
void Move_pl_smoothly(CARDINAL c_s, CARDINAL r_s, CARDINAL c_d, CARDINAL r_d, const Image& item, const PlRc* pl);
void DoSomeBusyWaiting(CARDINAL nbr);
// The calibration after a slide that took `diff` seconds against the wanted `refreshInterval`.
CARDINAL RecalibratedBusyWaiting(CARDINAL nbr, float refreshInterval, float diff);

// Measurement hooks for benchmarks: called after every slide with its duration in seconds, and
// after every pause (the statistics-only dimming, a wall's blink) with the time it was asked
// for and the time it took, in seconds.
using SlideObserver = void (*)(double seconds);
void SetSlideObserver(SlideObserver observer);
using PauseObserver = void (*)(double asked, double took);
void SetPauseObserver(PauseObserver observer);

}  // namespace glim
