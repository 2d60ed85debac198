// What the runner takes from the game before any match: the front end's teams and arenas, the
// game mode of a tournament match, and the game's drawing checks of an arena.
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/GLIMEngine.h"
#include "frontend/GLIM.h"
#include "support/Console.h"
#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {

GameModeRc HeadlessMode(bool realRandom) {
    GameModeRc mode{};
    mode.onlyShowStatistics = true;
    mode.dontShowGUI = true;
    mode.GUI_RefreshInterval = 0.0f;
    mode.realRandom = realRandom;
    mode.dontPushEnterToFinish = true;
    return mode;
}

bool gFrontEndReady = false;

void EnsureFrontEnd() {
    if (gFrontEndReady) return;
    gFrontEndReady = true;
    // The front end's set-up also sets up the keyboard, which would put a terminal in raw mode; the
    // tournament reads no keys, so the keyboard finds /dev/null instead.
    const int saved = ::dup(STDIN_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    frontend::InitFrontEnd();
    if (saved >= 0) {
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
    }
}

std::vector<TeamEntry> BuiltTeams() {
    EnsureFrontEnd();
    std::vector<TeamEntry> teams;
    for (int code = 0; code < NBR_TEAMS; ++code) {
        const auto& team = frontend::gTeams[static_cast<std::size_t>(code)];
        if (!team) continue;
        TeamEntry e;
        e.code = TEAM_CODES[code];
        e.name = std::string(team->name.data(), ::strnlen(team->name.data(), STRING_LEN));
        e.builtIn = code;
        teams.push_back(e);
    }
    return teams;
}

std::vector<ArenaEntry> BuiltInArenas() {
    EnsureFrontEnd();
    std::vector<ArenaEntry> arenas;
    for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a) {
        ArenaEntry e;
        e.id = std::to_string(a);
        e.conf = frontend::arenas[a];
        arenas.push_back(e);
    }
    return arenas;
}

namespace {

// Stands in for a team's procedure in the records the drawing checks see: they only ask whether
// a kind has one.
MoveRc* NeverCalled(PropRc, ViewRc*) { return nullptr; }

}  // namespace

TeamRc KindsOfTeam(const TeamEntry& entry) {
    TeamRc team{};
    if (entry.builtIn >= 0 && frontend::gTeams[static_cast<std::size_t>(entry.builtIn)])
        return *frontend::gTeams[static_cast<std::size_t>(entry.builtIn)];
    if (!entry.plugin.empty()) {
        for (int kind = EATER; kind <= EXPLORER; ++kind)
            team.players[kind] = entry.kinds[static_cast<ObjectEn>(kind)] ? &NeverCalled : nullptr;
        return team;
    }
    if (entry.init) entry.init(team);
    return team;
}

bool CheckArena(const ArenaEntry& arena, const TeamRc& white, const TeamRc& black, std::string& messages) {
    // The engine's arena size is left as it was.
    const CARDINAL height = gArenaHeight, width = gArenaWidth;
    const std::vector<std::string> faults = DrawingFaults(arena.conf, white, black);
    gArenaHeight = height;
    gArenaWidth = width;
    messages.clear();
    for (const std::string& line : faults) messages += line + "\n";
    return faults.empty();
}

}  // namespace glim::tournament
