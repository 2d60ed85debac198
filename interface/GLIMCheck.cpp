// The drawing checks of the game interface (CheckDrawing) and its PlayGLIM: every fault of an arena
// drawing is reported on the console, and only a sound drawing is handed to the engine.
#include "engine/GLIMEngine.h"
#include "interface/GLIMInterface.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

namespace glim {

namespace {

constexpr char CELL_CHARS[] = "EXHGexghbma ";

struct CheckState {
    bool error = false;
    CampAr<PlKindAr<CARDINAL>> nbrPl{};
};

void ReportAt(CheckState& st, CARDINAL row, CARDINAL col) {
    st.error = true;
    WrStr("Error reading arena at row ");
    WrCard(row, 0);
    WrStr(", col ");
    WrCard(col, 0);
}

// Check A: exactly one character is allowed here.
void ExpectOne(CheckState& st, const GameConfRc& conf, CARDINAL row, CARDINAL col, char c) {
    if (conf.arena[row][col] == c) return;
    ReportAt(st, row, col);
    WrStr(": expected a '");
    WrChar(c);
    WrStr("'");
    WrLn();
}

// Check B: a wall or an opening.
void ExpectTwo(CheckState& st, const GameConfRc& conf, CARDINAL row, CARDINAL col, char c1, char c2) {
    const char c = conf.arena[row][col];
    if (c == c1 || c == c2) return;
    ReportAt(st, row, col);
    WrStr(": expected a '");
    WrChar(c1);
    WrStr("' or a '");
    WrChar(c2);
    WrStr("'");
    WrLn();
}

// Check C and the checks of players and elements for the cell at drawing row `row`, char `col`.
void CheckCell(CheckState& st, const GameConfRc& conf, const TeamsAr& teams, CARDINAL row, CARDINAL col) {
    const char c = conf.arena[row][col];
    if (!InStr(c, CELL_CHARS)) {
        ReportAt(st, row, col);
        WrStr(": expected one of <");
        WrStr(CELL_CHARS);
        WrStr(">");
        WrLn();
        return;
    }
    if (!conf.plElFromInput || c == ' ') return;

    const PosRc pos{(row - 1) / 2 + 1, (col - 1) / 2 + 1};
    CampEn camp = WHITE;
    ObjectEn kind = NO_EL;
    if (PlayerOfLetter(c, camp, kind)) {
        if (teams[camp].players[kind] == nullptr) {
            ReportAt(st, row, col);
            WrStr(": ");
            WrCampEn(camp);
            WrPlTypeEn(kind);
            WrStr("without behaviour proc given!");
            WrLn();
        }
        ++st.nbrPl[camp][kind];
        if (kind != GHOST && st.nbrPl[camp][kind] > 1) {
            ReportAt(st, row, col);
            WrStr(": more than one ");
            WrCampEn(camp);
            WrPlTypeEn(kind);
            WrLn();
        }
        if (IsOppositeHome(camp, pos)) {
            ReportAt(st, row, col);
            WrStr(": ");
            WrCampEn(camp);
            WrPlTypeEn(kind);
            WrStr("is in opponant home cell!");
            WrLn();
        }
    } else if (IsHome(pos)) {  // an apple, a bonus or a mine
        ReportAt(st, row, col);
        WrStr(": element '");
        WrChar(c);
        WrStr("' is in home cell!");
        WrLn();
    }
}

}  // namespace

bool PlayerOfLetter(char c, CampEn& camp, ObjectEn& kind) {
    switch (c) {
        case 'E': camp = WHITE; kind = EATER; return true;
        case 'G': camp = WHITE; kind = GHOST; return true;
        case 'H': camp = WHITE; kind = HUNTER; return true;
        case 'X': camp = WHITE; kind = EXPLORER; return true;
        case 'e': camp = BLACK; kind = EATER; return true;
        case 'g': camp = BLACK; kind = GHOST; return true;
        case 'h': camp = BLACK; kind = HUNTER; return true;
        case 'x': camp = BLACK; kind = EXPLORER; return true;
        default: return false;
    }
}

bool CheckDrawing(const GameConfRc& conf, const TeamRc& teamWhite, const TeamRc& teamBlack) {
    CheckState st;

    // The drawing array holds at most 10 rows by 20 columns of cells. A size outside that range
    // (a drawing from a file, say) is refused before anything is read, and the engine's state is
    // left as it was, arena size included.
    const CARDINAL h = conf.arenaHeight;
    const CARDINAL w = conf.arenaWidth;
    if (h < 1 || h > MAX_ARENA_HEIGHT || w < 1 || w > MAX_ARENA_WIDTH) {
        WrStr("Error in arena size: ");
        WrCard(h, 0);
        WrStr(" rows by ");
        WrCard(w, 0);
        WrStr(" columns, expected 1 to ");
        WrCard(MAX_ARENA_HEIGHT, 0);
        WrStr(" rows by 1 to ");
        WrCard(MAX_ARENA_WIDTH, 0);
        WrStr(" columns");
        WrLn();
        WrStr("Error in input: PlayGLIM stopped");
        WrLn();
        return false;
    }

    // The home-cell services read the engine's arena size.
    gArenaHeight = h;
    gArenaWidth = w;

    const TeamsAr teams{{teamWhite, teamBlack}};
    const CARDINAL lastRow = 2 * h;
    const CARDINAL lastCol = 2 * w;
    for (CARDINAL row = 0; row <= lastRow; ++row) {
        const bool evenRow = row % 2 == 0;
        for (CARDINAL col = 0; col <= lastCol; ++col) {
            // A row that ends before its last character (a short or missing row) is reported once
            // where it ends; nothing after its end is read.
            if (conf.arena[row][col] == '\0') {
                ReportAt(st, row, col);
                WrStr(": row ends here, expected ");
                WrCard(lastCol + 1, 0);
                WrStr(" characters");
                WrLn();
                break;
            }
            const bool evenCol = col % 2 == 0;
            if (evenRow && evenCol) {
                ExpectOne(st, conf, row, col, '+');
            } else if (evenRow) {
                if (row == 0 || row == lastRow) ExpectOne(st, conf, row, col, '-');
                else ExpectTwo(st, conf, row, col, '-', ' ');
            } else if (evenCol) {
                if (col == 0 || col == lastCol) ExpectOne(st, conf, row, col, '|');
                else ExpectTwo(st, conf, row, col, '|', ' ');
            } else {
                CheckCell(st, conf, teams, row, col);
            }
        }
    }

    if (st.error) {
        WrStr("Error in input: PlayGLIM stopped");
        WrLn();
        return false;
    }
    return true;
}

void PlayGLIM(GameConfRc conf, GameModeRc mode, TeamRc teamWhite, TeamRc teamBlack) {
    if (SameString(teamWhite.name, teamBlack.name)) {
        WrStr("WARNING!! The same team (");
        WrStrN(teamWhite.name.data(), STRING_LEN);
        WrStr(") will play against itself!");
        WrLn();
        WrStr("This is possible, but be aware that they will use the same global variables...");
        WrLn();
        WrStr("Press any key to continue and see a strange match");
        WrLn();
        (void)ReadKey();
    }
    if (!CheckDrawing(conf, teamWhite, teamBlack)) {
        RecordMatchEnd(MatchEndEn::DRAWING_REFUSED);
        return;
    }
    PlayGLIM(conf, mode, TeamsAr{{teamWhite, teamBlack}});
}

}  // namespace glim
