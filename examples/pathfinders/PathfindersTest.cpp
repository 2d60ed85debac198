// A test of The Pathfinders without any window or tournament: it plays matches in this process
// through the game's library (GLIM::glim) against a team of random walkers, and checks
//  - every move list the team returns: no more links than the player's steps, no step into a
//    wall, no step into the other camp's home;
//  - every match report: played to its last turn, with no "ERROR for" line (a service misused);
//  - the result: the team wins most of the matches.
// It prints what went wrong and ends with status 1, or prints a summary and ends with status 0.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Pathfinders.h"

using namespace glim;

namespace {

// A 10 x 20 maze with loops, in the game's drawing format.
const char* const MAZE[] = {
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
    "| |                 |   |               |",
    "+ +-+-+-+ + + +-+-+-+ + + + +-+ +-+ +-+ +",
    "|         | |         | | |   |   |     |",
    "+-+ +-+-+ + +-+-+ + + + + +-+ +-+ +-+-+ +",
    "|       |             |   | |       |   |",
    "+ + +-+-+ + +-+-+-+ + + +-+ + +-+ +-+ + +",
    "| |       |   | |   |   |         |     |",
    "+ +-+-+-+-+-+ + + +-+-+ + + + +-+-+ +-+-+",
    "| |             | | |             |     |",
    "+ + +-+ + +-+ + + + + +-+ +-+ + + +-+-+ +",
    "| |   |         | |   |     |   |     | |",
    "+ +-+ +-+-+ + + + + + + +-+ +-+ + +-+ + +",
    "| |   |     |     | |   |   | | |     | |",
    "+ + + + +-+ + +-+-+ + + + +-+ + +-+-+ + +",
    "|   | |     |     |   | |     |   |   | |",
    "+-+ +-+ + + +-+-+ +-+ +-+ + + +-+ + + + +",
    "|     |   |     |   |                   |",
    "+ + + +-+ +-+-+ +-+ +-+-+-+-+-+-+-+ + + +",
    "|               |                     | |",
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
};

GameConfRc MazeConf(CARDINAL gameNbr) {
    GameConfRc conf{};
    for (std::size_t row = 0; row < sizeof MAZE / sizeof MAZE[0]; ++row) {
        std::strncpy(conf.arena[row], MAZE[row], DRAWING_COLS - 1);
    }
    conf.arenaHeight = 10;
    conf.arenaWidth = 20;
    conf.plElFromInput = false;  // the engine places players and elements itself
    conf.gameNbr = gameNbr;      // the seed of a reproducible match
    return conf;
}

GameModeRc Headless() {
    GameModeRc mode{};
    mode.dontShowGUI = true;
    mode.dontPushEnterToFinish = true;
    mode.realRandom = false;
    return mode;
}

// The opponent: every player walks at random, avoiding walls and the other camp's home.
MoveRc* Stroll(PropRc prop, ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    MoveRc* first = nullptr;
    MoveRc** tail = &first;
    for (CARDINAL i = 0; i < prop.nbrMoves; ++i) {
        DirEn dir = static_cast<DirEn>(RandomCard(UP, LEFT));
        int turns = 0;
        while (turns < 4 && (IsWall(prop.pos, dir) || ToOppositeHome(prop.camp, prop.pos, dir))) {
            INCDirEn(dir);
            ++turns;
        }
        if (turns == 4) break;
        Move(prop.pos, dir);
        *tail = new MoveRc{dir, false, UP, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

TeamRc Strollers() {
    TeamRc team{};
    team.name = MakeString("The Strollers");
    for (int kind = EATER; kind <= EXPLORER; ++kind) team.players[kind] = Stroll;
    return team;
}

// The Pathfinders' procedures, each wrapped in a check of the list it returns.
PlKindAr<BehaviourProc> gPlay{};
std::vector<std::string> gFaults;

void Fault(const PropRc& prop, CARDINAL link, const char* what) {
    char line[160];
    std::snprintf(line, sizeof line, "turn %u, %s player of kind %d at (%u, %u), link %u: %s", GetNbrTurn(),
                  prop.camp == WHITE ? "white" : "black", prop.plType, prop.pos.x, prop.pos.y, link, what);
    gFaults.emplace_back(line);
}

template <ObjectEn Kind>
MoveRc* Checked(PropRc prop, ViewRc* view) {
    MoveRc* moves = gPlay[Kind](prop, view);
    PosRc pos = prop.pos;
    CARDINAL link = 0;
    for (const MoveRc* m = moves; m != nullptr; m = m->next) {
        ++link;
        if (link > prop.nbrMoves) {
            Fault(prop, link, "more links than steps in a turn");
            break;
        }
        if (IsWall(pos, m->dir)) {
            Fault(prop, link, "a step into a wall");
            break;
        }
        Move(pos, m->dir);
        if (IsOppositeHome(prop.camp, pos)) Fault(prop, link, "a step into the other camp's home");
    }
    return moves;
}

TeamRc CheckedPathfinders() {
    TeamRc team{};
    pathfinders::InitPathfinders(team);
    for (int kind = EATER; kind <= EXPLORER; ++kind) gPlay[kind] = team.players[kind];
    team.players[EATER] = Checked<EATER>;
    team.players[GHOST] = Checked<GHOST>;
    team.players[HUNTER] = Checked<HUNTER>;
    team.players[EXPLORER] = Checked<EXPLORER>;
    return team;
}

// The points of both camps from the last score line: "... (WHITE) 12 points against ... (BLACK) 7 !!".
bool FinalScore(const std::string& report, unsigned& white, unsigned& black) {
    const std::size_t line = report.rfind("(WHITE) ");
    if (line == std::string::npos) return false;
    const std::size_t blackAt = report.find("(BLACK) ", line);
    if (blackAt == std::string::npos) return false;
    return std::sscanf(report.c_str() + line, "(WHITE) %u", &white) == 1 &&
           std::sscanf(report.c_str() + blackAt, "(BLACK) %u", &black) == 1;
}

}  // namespace

int main() {
    int failures = 0;
    int wins = 0;
    int matches = 0;
    for (CARDINAL gameNbr : {1u, 2u, 3u}) {
        for (const bool weAreWhite : {true, false}) {
            InitStandardLib();  // the random generator as at program start
            const TeamRc us = CheckedPathfinders();
            const TeamRc them = Strollers();
            gFaults.clear();
            StartConsoleCapture();
            PlayGLIM(MazeConf(gameNbr), Headless(), weAreWhite ? us : them, weAreWhite ? them : us);
            const std::string report = StopConsoleCapture();
            ++matches;

            const char* colour = weAreWhite ? "white" : "black";
            unsigned white = 0;
            unsigned black = 0;
            const bool ended = report.find("TURN 30\n") != std::string::npos && FinalScore(report, white, black);
            if (!ended) {
                std::printf("FAIL game %u, Pathfinders %s: the match did not reach its end\n%s\n", gameNbr, colour,
                            report.c_str());
                ++failures;
                continue;
            }
            if (report.find("ERROR for ") != std::string::npos) {
                std::printf("FAIL game %u, Pathfinders %s: the report has an ERROR line\n%s\n", gameNbr, colour,
                            report.c_str());
                ++failures;
            }
            for (const std::string& fault : gFaults) {
                std::printf("FAIL game %u, Pathfinders %s: %s\n", gameNbr, colour, fault.c_str());
                ++failures;
            }
            const unsigned ours = weAreWhite ? white : black;
            const unsigned theirs = weAreWhite ? black : white;
            if (ours > theirs) ++wins;
            std::printf("game %u, Pathfinders %s: %u points against %u\n", gameNbr, colour, ours, theirs);
        }
    }
    if (2 * wins <= matches) {
        std::printf("FAIL the Pathfinders won only %d of %d matches against random walkers\n", wins, matches);
        ++failures;
    }
    std::printf("%d of %d matches won, %d failures\n", wins, matches, failures);
    return failures == 0 ? 0 : 1;
}
