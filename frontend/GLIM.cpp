#include "frontend/GLIM.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/GLIMGui.h"
#include "engine/GLIMEngine.h"
#include "engine/GLIMTrace.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "support/StandardLib.h"

namespace glim {
namespace frontend {

std::array<std::optional<TeamRc>, NBR_TEAMS> gTeams{};
TeamEn gWhite = KWS;
TeamEn gBlack = VL;
CARDINAL gArena = 1;
GameModeRc mode{};
GameConfRc arenas[NBR_ARENAS]{};

namespace {

// ---------------------------------------------------------------------------------------------
// The built-in arenas. The letters in them are not used for play (the engine places players and
// elements itself), but they must pass the drawing checks like any other drawing.

// Arena 0: 8 rows by 10 columns, game number 34.
constexpr const char* ARENA_0[] = {
    "+-+-+-+-+-+-+-+-+-+-+",
    "|E     g           H|",
    "+ + + + + + + + + + +",
    "|  a a    |         |",
    "+ + + + + + + + + + +",
    "|g   b a b|      b b|",
    "+ + +-+-+ + +-+-+ + +",
    "|G     b b b b b b b|",
    "+ + + + + + + + + + +",
    "|e x   X   m m      |",
    "+ + +-+-+ + +-+-+ + +",
    "|  a      |m m      |",
    "+ + + + + + + + + + +",
    "|         |  h     a|",
    "+ + + + + + + + + + +",
    "|g                  |",
    "+-+-+-+-+-+-+-+-+-+-+",
};
// Arena 1: 9 rows by 13 columns, game number 46.
constexpr const char* ARENA_1[] = {
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+",
    "|    a                |   |",
    "+ + + +-+-+ + +-+-+ + + + +",
    "|   |          a  | |     |",
    "+ + + + + + + + + + +-+ +-+",
    "|  G  |         |         |",
    "+ + + + +-+-+ +-+-+ +-+ + +",
    "|   | |a    |E      | |   |",
    "+ + + +-+-+ + +-+-+-+ + +-+",
    "| |    a  |  x        |   |",
    "+ + +-+-+ + + +-+-+-+ +-+ +",
    "|       |   |             |",
    "+ + + + + +-+ +-+-+ + +-+ +",
    "| |  G| |a   a  |   |G    |",
    "+ + + + + + + + + + +-+ + +",
    "|  a  |     |           | |",
    "+ + + + +-+ +-+ +-+-+ + + +",
    "|         |               |",
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+",
};
// Arena 2: 10 rows by 18 columns, game number 27.
constexpr const char* ARENA_2[] = {
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
    "|       |       |                   |",
    "+ + +-+ + +-+-+ + +-+-+-+-+ +-+-+ + +",
    "|   |     |             |  E        |",
    "+ + + +-+-+ +-+-+-+-+ + + +-+-+-+ + +",
    "| |            b        |     |  m  |",
    "+ + +-+-+ + + + +-+ +-+-+ +-+-+-+-+ +",
    "| |   |   |       |     |m m      | |",
    "+ +-+ + + +-+ +-+ +-+-+ +-+ +-+-+ + +",
    "|   |       |         |  G   e    | |",
    "+ + + +-+-+ + + +-+-+-+-+-+-+-+-+ + +",
    "|  a    |   |        x        |   | |",
    "+ +-+-+ + +-+ +-+-+ + + + + + +-+ + +",
    "|       |       |  a        | |   | |",
    "+-+-+ +-+ +-+-+ + +-+-+-+ + + + +-+ +",
    "|         |             |   |       |",
    "+ + +-+-+-+-+ +-+-+ + + + +-+ + +-+ +",
    "|       |        X  |         |     |",
    "+ + + + +-+ + + + + + +-+-+-+-+ + + +",
    "|g          |   |b b|b b b b b      |",
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
};
// Arena 3: 10 rows by 20 columns, game number 27.
constexpr const char* ARENA_3[] = {
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
    "|       | |                       |     |",
    "+ + + + + + + + + + + + + + + + + + + + +",
    "|         |                E       m|   |",
    "+ + + + +-+ + + + + + + + + +-+-+ + + + +",
    "| |            b        |        m m|   |",
    "+ + +-+-+ + + + +-+ + + + + + +-+-+ + + +",
    "|     |   |             |m m            |",
    "+ + + + + + + +-+ + + + +-+-+ + + + + + +",
    "|   |     |              G   e          |",
    "+ + + + +-+ + + + + + + + +-+-+-+ + + + +",
    "|  a    |            x                  |",
    "+ + + + + + + +-+-+ + + + + + + + + + + +",
    "|       |       |  a                    |",
    "+ + + + + + + + + + + + + + + + +-+-+ + +",
    "|                       |     |         |",
    "+ + + + +-+-+ + + + + + + + + + + + + + +",
    "|       |        X            |     |   |",
    "+ + + + +-+ + + + + + + + + + + + +-+ + +",
    "|g               b b b b b b b          |",
    "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+",
};

template <std::size_t N>
void SetArena(GameConfRc& conf, const char* const (&rows)[N], CARDINAL height, CARDINAL width, CARDINAL gameNbr) {
    static_assert(N <= DRAWING_ROWS);
    conf = GameConfRc{};  // rows past the drawing, and the rest of each row, stay NUL
    for (std::size_t r = 0; r < N; ++r)
        for (std::size_t c = 0; c < DRAWING_COLS - 1 && rows[r][c] != '\0'; ++c) conf.arena[r][c] = rows[r][c];
    conf.arenaHeight = height;
    conf.arenaWidth = width;
    conf.plElFromInput = false;
    conf.gameNbr = gameNbr;
}

// ---------------------------------------------------------------------------------------------
// GLIM_MODE: overrides of the default game mode from the environment.

struct BoolField {
    const char* name;
    bool GameModeRc::*field;
};

constexpr BoolField BOOL_FIELDS[] = {
    {"pushEnterToContinue", &GameModeRc::pushEnterToContinue},
    {"showPlByPl", &GameModeRc::showPlByPl},
    {"showDetails", &GameModeRc::showDetails},
    {"showArenaInTextMode", &GameModeRc::showArenaInTextMode},
    {"dontShowGUI", &GameModeRc::dontShowGUI},
    {"onlyShowStatistics", &GameModeRc::onlyShowStatistics},
    {"realRandom", &GameModeRc::realRandom},
    {"dontPushEnterToFinish", &GameModeRc::dontPushEnterToFinish},
    {"fullChaos", &GameModeRc::fullChaos},
};
constexpr const char* INTERVAL_NAME = "GUI_RefreshInterval";
// The animation pause a user may ask for: none at all up to ten seconds a step (longer would
// leave a match standing still for hours).
constexpr double MAX_REFRESH_INTERVAL = 10.0;

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The item as it is quoted in an error line: control characters would break the one line.
std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return out;
}

bool ParseBool(std::string value, bool& result) {
    for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (value == "TRUE" || value == "1") {
        result = true;
        return true;
    }
    if (value == "FALSE" || value == "0") {
        result = false;
        return true;
    }
    return false;
}

bool ParseInterval(const std::string& value, float& result) {
    if (value.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !std::isfinite(v) || v < 0 || v > MAX_REFRESH_INTERVAL) return false;
    result = static_cast<float>(v);
    return true;
}

std::string ModeError(const std::string& item, const std::string& problem) {
    return "glim: GLIM_MODE item '" + Printable(item) + "': " + problem + "; accepted: " + AcceptedModeNames();
}

}  // namespace

std::string AcceptedModeNames() {
    std::string names;
    for (const BoolField& f : BOOL_FIELDS) {
        names += f.name;
        names += "[=TRUE|FALSE], ";
    }
    names += INTERVAL_NAME;
    names += "=<seconds 0..10>";
    return names;
}

bool ApplyModeOverrides(const char* text, GameModeRc& target, std::string& error) {
    if (text == nullptr) return true;
    GameModeRc result = target;
    const std::string all = text;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = all.find(',', from);
        const std::string item = Trim(all.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        // Empty items (a doubled or trailing comma, blanks only) say nothing and are passed over.
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            const std::string name = Trim(item.substr(0, eq));
            const bool hasValue = eq != std::string::npos;
            const std::string value = hasValue ? Trim(item.substr(eq + 1)) : std::string();

            const BoolField* boolField = nullptr;
            for (const BoolField& f : BOOL_FIELDS)
                if (name == f.name) boolField = &f;
            if (boolField != nullptr) {
                bool b = true;  // a bare name switches the flag on
                if (hasValue && !ParseBool(value, b)) {
                    error = ModeError(item, "the value must be TRUE, FALSE, 1 or 0");
                    return false;
                }
                result.*(boolField->field) = b;
            } else if (name == INTERVAL_NAME) {
                float interval = 0;
                if (!hasValue || !ParseInterval(value, interval)) {
                    error = ModeError(item, "the value must be a number of seconds from 0 to 10");
                    return false;
                }
                result.GUI_RefreshInterval = interval;
            } else if (name == "playInteractively") {
                error = ModeError(item, "players are handed to the arrow keys with the key i during the match");
                return false;
            } else {
                error = ModeError(item, "unknown name");
                return false;
            }
        }
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    target = result;
    return true;
}

void InitFrontEnd() {
    InitStandardLib();
    InitKeyboard();
    InitEngine();
    AddObserver(&WindowObserver());
    const auto teams = InitTeams();  // every team module fills its own record
    gTeams = teams;

    gWhite = KWS;
    gBlack = VL;
    gArena = 1;

    SetArena(arenas[0], ARENA_0, 8, 10, 34);
    SetArena(arenas[1], ARENA_1, 9, 13, 46);
    SetArena(arenas[2], ARENA_2, 10, 18, 27);
    SetArena(arenas[3], ARENA_3, 10, 20, 27);

    mode = GameModeRc{};
    mode.pushEnterToContinue = false;
    mode.showPlByPl = false;
    mode.showDetails = false;
    mode.showArenaInTextMode = false;
    mode.dontShowGUI = false;
    mode.onlyShowStatistics = true;
    mode.GUI_RefreshInterval = 0.2f;
    mode.realRandom = true;
    for (int camp = WHITE; camp <= BLACK; ++camp)
        for (int kind = EATER; kind <= EXPLORER; ++kind) mode.playInteractively[camp][kind] = false;
    mode.dontPushEnterToFinish = false;
    mode.fullChaos = false;
}

void ReadArgs(int argc, const char* const* argv) {
    constexpr std::size_t ARG_BUFFER_LEN = 100;
    for (int n = 1; n < argc; ++n) {
        const CARDINAL i = static_cast<CARDINAL>(n - 1);
        // The argument is read into a buffer of 100 characters; a longer one is cut, so only its
        // first character ever matters.
        char arg[ARG_BUFFER_LEN] = {};
        std::strncpy(arg, argv[n], ARG_BUFFER_LEN - 1);
        const int value = static_cast<unsigned char>(arg[0]) - '0';
        // A code whose team is not built into this program counts as out of range.
        const bool isTeam = value >= 0 && value < NBR_TEAMS && gTeams[static_cast<std::size_t>(value)].has_value();
        if (i == 0) {
            if (isTeam) gWhite = static_cast<TeamEn>(value);
            else { WrStr("Invalid white team!!"); WrLn(); }
        } else if (i == 1) {
            if (isTeam) gBlack = static_cast<TeamEn>(value);
            else { WrStr("Invalid black team!!"); WrLn(); }
        } else if (i == 2) {
            if (value >= 0 && value < static_cast<int>(NBR_ARENAS)) gArena = static_cast<CARDINAL>(value);
            else WrStr("Invalid arena");
        } else {
            WrStr("Invalid ");
            WrCard(i, 0);
            WrStr("th option!!");
            WrLn();
        }
    }
}

}  // namespace frontend

int RunGLIM(int argc, char** argv) {
    using namespace frontend;
    InitFrontEnd();
    // The report is all the program gives: Ctrl-C or a kill while it goes to a file or a pipe
    // must not lose what was told so far.
    WriteConsoleOnEndingSignals();

    std::string error;
    if (!ApplyModeOverrides(std::getenv("GLIM_MODE"), mode, error)) {
        WrErrorLine(error);
        return BAD_MODE_STATUS;
    }

    ReadArgs(argc, argv);

    // The default teams are KWS and VL; a program built without one of them cannot play.
    for (TeamEn code : {gWhite, gBlack}) {
        if (!gTeams[code]) {
            WrErrorLine("glim: team " + std::to_string(static_cast<int>(code)) +
                        " is not built into this program; choose a built team on the command line");
            return TEAM_MISSING_STATUS;
        }
    }

    // The display restarts the one stopwatch while it animates, so the match's start is kept
    // here and the time line measures from it.
    StartChrono();
    const ChronoMark matchStart = ChronoStartMark();

    // GLIM_TRACE=FILE: the course of the match is written to FILE as well; a file that cannot be
    // created is refused before anything is played.
    TraceWriter trace;
    const char* tracePath = std::getenv("GLIM_TRACE");
    const bool tracing = tracePath != nullptr && *tracePath != '\0';
    if (tracing) {
        if (!trace.Open(tracePath)) {
            WrErrorLine("glim: GLIM_TRACE: cannot write " + trace.Error());
            return BAD_MODE_STATUS;
        }
        trace.SetTeamInfo(WHITE, TraceTeamInfo{TEAM_CODES[gWhite], "", ""});
        trace.SetTeamInfo(BLACK, TraceTeamInfo{TEAM_CODES[gBlack], "", ""});
        AddObserver(&trace);
    }

    PlayGLIM(arenas[frontend::gArena], mode, *gTeams[gWhite], *gTeams[gBlack]);

    if (tracing) RemoveObserver(&trace);

    WrStr("Time : ");
    WrReal(SecondsSince(matchStart), 2);
    WrStr("seconds.");
    WrLn();
    FlushConsole();
    if (tracing && !trace.Error().empty()) {
        WrErrorLine("glim: GLIM_TRACE: cannot write " + trace.Error());
        return OUTPUT_FAILURE_STATUS;
    }
    return NORMAL_STATUS;
}

}  // namespace glim
