// Pieces shared by the files of glim-tournament.
#pragma once

#include <string>

#include "interface/GLIMInterface.h"

namespace glim::tournament {

// The game mode of a tournament match: no window, no waiting, nothing printed beyond the report.
GameModeRc HeadlessMode(bool realRandom);

// Sets up the front end (registry, arenas) once, without touching the terminal.
void EnsureFrontEnd();
// TRUE once the front end is set up (the replay sets it up itself, with the real keyboard).
extern bool gFrontEndReady;

// The word as the shell reads it: unchanged when plain, otherwise in single quotes.
std::string ShellWord(const std::string& word);

}  // namespace glim::tournament
