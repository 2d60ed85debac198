// GLIMGui: the game window. It listens to the engine (WindowObserver) and reads the engine's
// state directly. When no window is open every call draws nothing; comments then go to the console.
#pragma once

#include "engine/GLIMObserver.h"
#include "interface/GLIMInterface.h"

namespace glim {

// The window as a listener of the match (add it with AddObserver). Without a window backend, or
// when the window cannot be opened, it shows nothing and leaves the comments to the console.
MatchObserver& WindowObserver();

bool initInterface(const TeamNamesAr& teamNames);
void setupInterface(const TeamNamesAr& teamNames);
void drawArena();
void ShowWallChange(PosRc pos, DirEn dir, bool isNowWall);
void updateInterface();
void ShowViewOfPl();
void PutComment(unsigned line, const char* comment);

}  // namespace glim
