// Text output of the engine: the arena as a drawing, a player's trail, and the final result with
// the statistics table, which also decides the winner.
#include <cstdio>

#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace glim {

// Writes exactly one character, a blank for an open side, so the columns in WrArena stay aligned
// whatever walls are missing.
void WrWall(CARDINAL row, CARDINAL col, DirEn dir) {
    if (!gArena[row][col].walls[dir]) {
        WrChar(' ');
    } else {
        WrChar(dir == UP || dir == DOWN ? '-' : '|');
    }
}

// Draws two text lines per row, the upper walls and then the cells, and ends with one line of
// lower walls. A wall between two cells is stored on both sides, so each cell draws only UP and
// LEFT; RIGHT and DOWN are added just for the last column and the last row.
void WrArena() {
    const CARDINAL h = gArenaHeight;
    const CARDINAL w = gArenaWidth;
    WrStr("  ");
    for (CARDINAL c = 1; c <= w; ++c) WrCard(c, 2);
    WrLn();
    for (CARDINAL r = 1; r <= h; ++r) {
        WrStr("  ");
        for (CARDINAL c = 1; c <= w; ++c) {
            WrChar('+');
            WrWall(r, c, UP);
        }
        WrChar('+');
        if (r == 1) {
            WrStr("  WHITE Points: ");
            WrInt(gPoints[WHITE], 0);
        }
        WrLn();
        WrCard(r, 2);
        for (CARDINAL c = 1; c <= w; ++c) {
            WrWall(r, c, LEFT);
            const CellRc& cell = gArena[r][c];
            // A player hides the element of its cell, as there is room for one character.
            if (cell.pl != nullptr) {
                WrPlTypeEnChar(cell.pl->prop.plType, cell.pl->prop.camp);
            } else {
                WrElEnChar(cell.el);
            }
        }
        WrWall(r, w, RIGHT);
        if (r == 1) {
            WrStr("  BLACK Points: ");
            WrInt(gPoints[BLACK], 0);
        }
        WrLn();
    }
    WrStr("  ");
    for (CARDINAL c = 1; c <= w; ++c) {
        WrChar('+');
        WrWall(h, c, DOWN);
    }
    WrChar('+');
    WrLn();
}

// Walks the ring of positions from previousPos to currentPos, both included; after index PATH_LEN
// - 1 comes 0. When the two are equal, only that one position is printed.
void WrPath(const PlRc* pl) {
    WrPl(pl->prop);
    WrStr("moves: ");
    WrPosRc(pl->path[pl->previousPos]);
    for (CARDINAL i = pl->previousPos; i != pl->currentPos;) {
        i = (i + 1) % PATH_LEN;
        WrStr("=> ");
        WrPosRc(pl->path[i]);
    }
    WrLn();
}

namespace {

void WrName(const StringAr& name) { WrStrN(name.data(), STRING_LEN); }

// "<name><text><points><tail>" in a buffer of 50 characters, for a comment line.
void PutResultComment(unsigned line, const StringAr& name, const char* text, CARDINAL points, const char* tail) {
    char buffer[STRING_LEN + 1] = {};
    char nameText[STRING_LEN + 1] = {};
    // A name may fill its array without a terminating zero, so the copy also stops at STRING_LEN;
    // the extra zeroed byte of nameText then ends the string.
    for (std::size_t i = 0; i < STRING_LEN && name[i] != '\0'; ++i) nameText[i] = name[i];
    char number[5] = {};
    std::snprintf(number, sizeof number, "%u", points);  // at most 4 characters
    StrConcatenate(buffer, STRING_LEN, nameText, sizeof nameText);
    StrConcatenate(buffer, STRING_LEN, text, StrLength(text, STRING_LEN) + 1);
    StrConcatenate(buffer, STRING_LEN, number, sizeof number);
    StrConcatenate(buffer, STRING_LEN, tail, StrLength(tail, STRING_LEN) + 1);
    ShowComment(line, buffer);
}

}  // namespace

void WrStatistics(const TeamNamesAr& teamNames) {
    WrLn();
    const CampEn winner = gPoints[WHITE] > gPoints[BLACK] ? WHITE : BLACK;
    const CampEn loser = OppositeCamp(winner);
    // TraceWriter::MatchEnd reads this field for its winner, so the statistics must be written
    // before the end of the match is told.
    gStatistics.winnerCamp = winner;

    WrName(teamNames[winner]);
    WrStr(" (");
    WrCampEn(winner);
    WrStr(") wins with ");
    WrCard(gPoints[winner], 0);
    WrStr(" points against ");
    WrName(teamNames[loser]);
    WrStr(" (");
    WrCampEn(loser);
    WrStr(") (only ");
    WrCard(gPoints[loser], 0);
    WrStr(" points)!!");
    WrLn();

    // The camp doubles as the comment line, as in GiveComment, so each result lands on the line of
    // its own team.
    PutResultComment(winner, teamNames[winner], " win with ", gPoints[winner], " points!!");
    PutResultComment(loser, teamNames[loser], " loose with ", gPoints[loser], " points!?");
    WrLn();

    WrStr("       #APPLES #EATERS #EXPL #GHOSTS #BONUS #BY MINE  TOTAL");
    WrLn();
    WrStr("       ------- ------ -------- ------- ----- -------  -----");
    WrLn();
    for (CampEn camp : {WHITE, BLACK}) {
        const auto& scored = gStatistics.pointsScored[camp];
        WrCampEn(camp);
        // Each width is the length of the heading plus the blanks before it: #EXPL has 5
        // characters and one blank, hence 6. A changed heading needs a changed width.
        WrCard(scored[APPLE], 8);
        WrCard(scored[EATER], 8);
        WrCard(scored[EXPLORER], 6);
        WrCard(scored[GHOST], 8);
        WrCard(scored[BONUS], 7);
        WrCard(scored[MINE], 9);
        WrCard(gPoints[camp], 7);
        WrLn();
    }
    WrLn();

    WrStr("TOTAL POINTS for ");
    WrName(teamNames[winner]);
    WrStr(": ");
    WrCard(gPoints[winner] - gPoints[loser], 0);
    WrLn();
    WrLn();
    WrStr("These points are scored by:");
    WrLn();
    WrStr("--------------------------------");
    WrLn();
    const auto& w = gStatistics.pointsScored[winner];
    const auto& l = gStatistics.pointsScored[loser];
    // The winner of the match can still be behind in one source, so the subtraction is done in
    // signed 64 bits: 10 against 15 gives -5.
    auto diff = [](CARDINAL a, CARDINAL b) { return static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b); };
    WrStr("Eater:    ");
    WrInt(diff(w[APPLE], l[APPLE]), 0);
    WrLn();
    WrStr("Explorer: ");
    WrInt(diff(w[BONUS], l[BONUS]), 0);
    WrLn();
    WrStr("Hunter:   ");
    WrInt(diff(w[GHOST], l[GHOST]), 0);
    WrLn();
    WrStr("Ghost:    ");
    // Kills are counted under the type of the victim, and eaters and explorers die in collisions
    // only with ghosts.
    WrInt(diff(w[EATER] + w[EXPLORER], l[EATER] + l[EXPLORER]), 0);
    WrLn();
    WrStr("Mines:    ");
    WrInt(diff(w[MINE], l[MINE]), 0);
    WrLn();
}

}  // namespace glim
