// The drawing checks (DrawingFaults, and CheckDrawing that reports them) and the PlayGLIM a team
// program calls: every fault of an arena drawing is found, and only a sound drawing is played.
#include <string>
#include <vector>

#include "engine/GLIMEngine.h"
#include "interface/GLIMInterface.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

namespace glim {

namespace {

constexpr char CELL_CHARS[] = "EXHGexghbma ";
constexpr const char* STOPPED = "Error in input: PlayGLIM stopped";

const char* CampWord(CampEn camp) { return camp == WHITE ? "White " : "Black "; }

const char* KindWord(ObjectEn kind) {
    static const char* const words[] = {"Eater ", "Ghost ", "Hunter ", "Explorer "};
    return words[kind - EATER];
}

struct CheckState {
    std::vector<std::string> faults;
    CampAr<PlKindAr<CARDINAL>> nbrPl{};

    // Starts a fault line at drawing row `row`, character `col`; the caller completes it.
    std::string& At(CARDINAL row, CARDINAL col) {
        faults.push_back("Error reading arena at row " + std::to_string(row) + ", col " + std::to_string(col));
        return faults.back();
    }
};

// Check A: exactly one character is allowed here.
void ExpectOne(CheckState& st, const GameConfRc& conf, CARDINAL row, CARDINAL col, char c) {
    if (conf.arena[row][col] == c) return;
    st.At(row, col) += std::string(": expected a '") + c + "'";
}

// Check B: a wall or an opening.
void ExpectTwo(CheckState& st, const GameConfRc& conf, CARDINAL row, CARDINAL col, char c1, char c2) {
    const char c = conf.arena[row][col];
    if (c == c1 || c == c2) return;
    st.At(row, col) += std::string(": expected a '") + c1 + "' or a '" + c2 + "'";
}

// Check C and the checks of players and elements for the cell at drawing row `row`, char `col`.
void CheckCell(CheckState& st, const GameConfRc& conf, const TeamsAr& teams, CARDINAL row, CARDINAL col) {
    const char c = conf.arena[row][col];
    if (!InStr(c, CELL_CHARS)) {
        st.At(row, col) += std::string(": expected one of <") + CELL_CHARS + ">";
        return;
    }
    if (!conf.plElFromInput || c == ' ') return;

    const PosRc pos{(row - 1) / 2 + 1, (col - 1) / 2 + 1};
    CampEn camp = WHITE;
    ObjectEn kind = NO_EL;
    if (PlayerOfLetter(c, camp, kind)) {
        if (teams[camp].players[kind] == nullptr) {
            st.At(row, col) += std::string(": ") + CampWord(camp) + KindWord(kind) + "without behaviour proc given!";
        }
        ++st.nbrPl[camp][kind];
        if (kind != GHOST && st.nbrPl[camp][kind] > 1) {
            st.At(row, col) += std::string(": more than one ") + CampWord(camp) + KindWord(kind);
        }
        if (IsOppositeHome(camp, pos)) {
            st.At(row, col) += std::string(": ") + CampWord(camp) + KindWord(kind) + "is in opponant home cell!";
        }
    } else if (IsHome(pos)) {  // an apple, a bonus or a mine
        st.At(row, col) += std::string(": element '") + c + "' is in home cell!";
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

std::vector<std::string> DrawingFaults(const GameConfRc& conf, const TeamRc& teamWhite, const TeamRc& teamBlack) {
    CheckState st;

    // The drawing array holds at most 10 rows by 20 columns of cells. A size outside that range
    // (a drawing from a file, say) is refused before anything is read, and the engine's state is
    // left as it was, arena size included.
    const CARDINAL h = conf.arenaHeight;
    const CARDINAL w = conf.arenaWidth;
    if (h < 1 || h > MAX_ARENA_HEIGHT || w < 1 || w > MAX_ARENA_WIDTH) {
        st.faults.push_back("Error in arena size: " + std::to_string(h) + " rows by " + std::to_string(w) +
                            " columns, expected 1 to " + std::to_string(MAX_ARENA_HEIGHT) + " rows by 1 to " +
                            std::to_string(MAX_ARENA_WIDTH) + " columns");
        st.faults.push_back(STOPPED);
        return st.faults;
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
                st.At(row, col) += ": row ends here, expected " + std::to_string(lastCol + 1) + " characters";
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

    if (!st.faults.empty()) st.faults.push_back(STOPPED);
    return st.faults;
}

bool CheckDrawing(const GameConfRc& conf, const TeamRc& teamWhite, const TeamRc& teamBlack) {
    const std::vector<std::string> faults = DrawingFaults(conf, teamWhite, teamBlack);
    for (const std::string& line : faults) {
        WrStr(line.c_str());
        WrLn();
    }
    return faults.empty();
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
