#include "teams/nq/NQ_Interface.h"

namespace nq {

void InitInfoArray() {
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            PlaceRc& p = InfoAr[x][y];
            p.object = NO_EL;  // the camp is left as it is
            p.id = 0;
            p.isApple = p.isBonus = p.isMine = false;
        }
}

void FirstFillInfoArray(const char (&arena)[DRAWING_ROWS][DRAWING_COLS]) {
    InitInfoArray();
    for (CARDINAL x = 1; x <= gArenaHeight; ++x)
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            PlaceRc& p = InfoAr[x][y];
            const char c = arena[2 * x - 1][2 * y - 1];
            switch (c) {
                case 'E': p.object = EATER; p.camp = WHITE; break;
                case 'G': p.object = GHOST; p.camp = WHITE; break;
                case 'H': p.object = HUNTER; p.camp = WHITE; break;
                case 'X': p.object = EXPLORER; p.camp = WHITE; break;
                case 'e': p.object = EATER; p.camp = BLACK; break;
                case 'g': p.object = GHOST; p.camp = BLACK; break;
                case 'h': p.object = HUNTER; p.camp = BLACK; break;
                case 'x': p.object = EXPLORER; p.camp = BLACK; break;
                case 'a': p.object = APPLE; p.isApple = true; break;
                case 'b': p.object = BONUS; p.isBonus = true; break;
                case 'm': p.object = MINE; p.isMine = true; break;
                default: p.object = NO_EL; break;
            }
        }
}

}  // namespace nq
