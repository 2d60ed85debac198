// The display as it stands before the window exists: no window can be opened, so the match
// takes the path for a window that cannot be opened. With no window open, nothing is drawn and
// comments are written on the console, as when the window is switched off.
#include "display/GLIMGui.h"

#include "support/Console.h"

namespace glim {

bool initInterface(const TeamNamesAr&) { return false; }
void setupInterface(const TeamNamesAr&) {}
void drawArena() {}
void ShowWallChange(PosRc, DirEn, bool) {}
void updateInterface() {}
void ShowViewOfPl() {}

void PutComment(unsigned, const char* comment) {
    WrStr(comment);
    WrLn();
}

}  // namespace glim
