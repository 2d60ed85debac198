// The registry of built-in teams, in the order of their team codes (the command line picks a
// team by its code). One table lists them for every program, test, benchmark and script.
#pragma once

#include <array>
#include <optional>

#include "interface/GLIMInterface.h"

// A build may leave teams out (the CMake list GLIM_SKIP_TEAMS); each team folder that is built
// defines GLIM_TEAM_<FOLDER> for everything that links the front end.
#ifndef GLIM_TEAM_KW
#define GLIM_TEAM_KW 0
#endif
#ifndef GLIM_TEAM_RV
#define GLIM_TEAM_RV 0
#endif
#ifndef GLIM_TEAM_TP
#define GLIM_TEAM_TP 0
#endif
#ifndef GLIM_TEAM_FENZOLA
#define GLIM_TEAM_FENZOLA 0
#endif
#ifndef GLIM_TEAM_NQ
#define GLIM_TEAM_NQ 0
#endif
#ifndef GLIM_TEAM_VALDOR
#define GLIM_TEAM_VALDOR 0
#endif
#ifndef GLIM_TEAM_DH
#define GLIM_TEAM_DH 0
#endif

namespace kw {
void InitKWRandomPl(glim::TeamRc& team);
void InitKWSimplePl(glim::TeamRc& team);
void InitKWMoveInDir(glim::TeamRc& team);
}  // namespace kw
namespace rv { void InitRVRovalders(glim::TeamRc& team); }
namespace tp { void InitTPSimples(glim::TeamRc& team); }
namespace fenzola { void InitFenzola(glim::TeamRc& team); }
namespace nq { void InitNQPlayers(glim::TeamRc& team); }
namespace valdor { void InitValdorTeam(glim::TeamRc& team); }
namespace dh { void InitDHPlayers(glim::TeamRc& team); }

namespace glim {

enum TeamEn : std::uint8_t { KWR = 0, KWS = 1, KWM = 2, RV = 3, TP = 4, FZ = 5, NQ = 6, VL = 7, DH = 8 };
constexpr int NBR_TEAMS = 9;

struct RegistryEntryRc {
    TeamEn number;               // the team's digit on glim's command line
    const char* code;            // how programs, tests, tables and scripts name it
    const char* name;            // the name the team gives itself
    void (*init)(TeamRc& team);  // fills the team's record; null when this build leaves it out
};

// The built-in teams, one line each, by number.
inline constexpr std::array<RegistryEntryRc, NBR_TEAMS> TEAM_REGISTRY{{
    {KWR, "KWR", "The KW Randoms", GLIM_TEAM_KW ? &kw::InitKWRandomPl : nullptr},
    {KWS, "KWS", "The KW Simples", GLIM_TEAM_KW ? &kw::InitKWSimplePl : nullptr},
    {KWM, "KWM", "KWMoveInDirs", GLIM_TEAM_KW ? &kw::InitKWMoveInDir : nullptr},
    {RV, "RV", "The Rovalders", GLIM_TEAM_RV ? &rv::InitRVRovalders : nullptr},
    {TP, "TP", "Zid EV Ovozazo", GLIM_TEAM_TP ? &tp::InitTPSimples : nullptr},
    {FZ, "FZ", "Fenzola", GLIM_TEAM_FENZOLA ? &fenzola::InitFenzola : nullptr},
    {NQ, "NQ", "The Nequin's Hackers", GLIM_TEAM_NQ ? &nq::InitNQPlayers : nullptr},
    {VL, "VL", "Valdor Team", GLIM_TEAM_VALDOR ? &valdor::InitValdorTeam : nullptr},
    {DH, "DH", "De Dolvarikken", GLIM_TEAM_DH ? &dh::InitDHPlayers : nullptr},
}};

// The codes alone, by number, taken from the table.
inline constexpr std::array<const char*, NBR_TEAMS> TEAM_CODES = [] {
    std::array<const char*, NBR_TEAMS> codes{};
    for (int i = 0; i < NBR_TEAMS; ++i) codes[static_cast<std::size_t>(i)] = TEAM_REGISTRY[static_cast<std::size_t>(i)].code;
    return codes;
}();

// Initialises every built team module (each fills its own TeamRc) and returns the records by
// team code; a code whose team is not built has no record. With GLIM_TEAMS_IN_HOST=1 in the
// environment each record's procedures forward to a host process that plays the team (see
// host/HostedTeam.h): the same matches, played across the boundary plugin teams play across.
std::array<std::optional<TeamRc>, NBR_TEAMS> InitTeams();

}  // namespace glim
