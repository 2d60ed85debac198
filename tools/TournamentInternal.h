// Pieces shared by the files of glim-tournament.
#pragma once

#include <string>
#include <vector>

#include "interface/GLIMInterface.h"
#include "tools/Tournament.h"

namespace glim::tournament {

// The game mode of a tournament match: no window, no waiting, nothing printed beyond the report.
GameModeRc HeadlessMode(bool realRandom);

// Sets up the front end (registry, arenas) once, without touching the terminal.
void EnsureFrontEnd();
// TRUE once the front end is set up (the replay sets it up itself, with the real keyboard).
extern bool gFrontEndReady;

// A team's record as the drawing checks need it: which kinds have a procedure. A plugin team's
// comes from its probe, so no plugin code runs in the runner.
TeamRc KindsOfTeam(const TeamEntry& entry);

// The word as the shell reads it: unchanged when plain, otherwise in single quotes.
std::string ShellWord(const std::string& word);

// Reads records written by RecordsToCsv: the columns are found by the names of the header line, so
// a file with columns added or reordered still reads. On a fault returns FALSE with one line in
// `error` that names the line of the file.
bool RecordsFromCsv(const std::string& text, std::vector<MatchRecord>& records, std::string& error);

// Reads a record file of either kind, told apart by its content: JSON starts with '{' (or '['), CSV with
// its header line. On a fault returns FALSE with one line in `error`.
bool RecordsFromText(const std::string& text, std::vector<MatchRecord>& records, std::string& error);

}  // namespace glim::tournament
