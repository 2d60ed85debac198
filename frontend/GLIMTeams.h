// The registry of built-in teams, in the order of their team codes (the command line picks a
// team by its code).
#pragma once

#include <array>
#include <optional>

#include "interface/GLIMInterface.h"

namespace glim {

enum TeamEn : std::uint8_t { KWR = 0, KWS = 1, KWM = 2, RV = 3, TP = 4, FZ = 5, NQ = 6, VL = 7, DH = 8 };
constexpr int NBR_TEAMS = 9;

// The team codes by TeamEn: how programs, tests, tables and scripts name each team.
constexpr const char* TEAM_CODES[NBR_TEAMS] = {"KWR", "KWS", "KWM", "RV", "TP", "FZ", "NQ", "VL", "DH"};

// Initialises every built team module (each fills its own TeamRc) and returns the records by
// team code; a code whose team is not built has no record.
std::array<std::optional<TeamRc>, NBR_TEAMS> InitTeams();

}  // namespace glim
