// GLIM: the program entry. It owns the registry of teams, the four built-in arenas and the default
// game mode, reads the command line, plays one match through the interface's PlayGLIM and prints
// how long the match took.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "frontend/GLIMTeams.h"
#include "interface/GLIMInterface.h"
#include "support/ExitStatus.h"

namespace glim {

// Runs the program with the given command line (argv[0] is the program's name) and returns the
// status of a normal end. A quit key during the match ends the process at once instead.
int RunGLIM(int argc, char** argv);

// The front end's module state, open to tests. The engine has its own gArena (the cell table), so
// the front end's lives in a namespace of its own.
namespace frontend {

constexpr CARDINAL NBR_ARENAS = 4;

extern std::array<std::optional<TeamRc>, NBR_TEAMS> gTeams;  // empty: team not built
extern TeamEn gWhite;
extern TeamEn gBlack;
extern CARDINAL gArena;
extern GameModeRc mode;
extern GameConfRc arenas[NBR_ARENAS];

// Initialises the support library, the keyboard, the engine and the teams, fills the registry,
// and sets the choices, the arenas and the mode to their defaults.
void InitFrontEnd();

// Reads the command line (argv[1..argc-1]) into gWhite, gBlack and gArena, reporting every bad
// argument on the console. A code whose team is not built counts as out of range.
void ReadArgs(int argc, const char* const* argv);

// Applies the game-mode overrides of GLIM_MODE (see README) to `target`. On a bad item returns
// FALSE with a one-line explanation in `error` and leaves `target` unchanged.
bool ApplyModeOverrides(const char* text, GameModeRc& target, std::string& error);

// The names GLIM_MODE accepts, comma-separated, for error messages and documentation.
std::string AcceptedModeNames();

}  // namespace frontend
}  // namespace glim
