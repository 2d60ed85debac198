// GLIMGui: the game window. The engine drives it; it reads the engine's state directly.
// When no window is open every call draws nothing; comments then go to the console.
#pragma once

#include "interface/GLIMInterface.h"

namespace glim {

bool initInterface(const TeamNamesAr& teamNames);
void setupInterface(const TeamNamesAr& teamNames);
void drawArena();
void ShowWallChange(PosRc pos, DirEn dir, bool isNowWall);
void updateInterface();
void ShowViewOfPl();
void PutComment(unsigned line, const char* comment);

}  // namespace glim
