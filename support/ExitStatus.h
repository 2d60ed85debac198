// The exit statuses of the glim program, every one of them here (README lists them for users).
// A program ended by a signal has the status the shell reports as 128 + the signal's number.
#pragma once

namespace glim {

constexpr int NORMAL_STATUS = 0;          // the match ended normally (also when a drawing is refused)
constexpr int BAD_MODE_STATUS = 2;        // GLIM_MODE could not be read (or GLIM_TRACE's file made); nothing was played
constexpr int TEAM_FAILURE_STATUS = 3;    // a team's code or its move list failed; reported
constexpr int ENGINE_FAILURE_STATUS = 4;  // the engine itself failed; reported
constexpr int TEAM_MISSING_STATUS = 5;    // a default team is not built into this program
constexpr int OUTPUT_FAILURE_STATUS = 6;  // the report could not be written to standard output
constexpr int DISPLAY_LOST_STATUS = 7;    // the connection to the window's display was lost
constexpr int QUIT_STATUS = 9;            // a quit key, or the window closed

}  // namespace glim
