// The engine's failure traps: the reports printed when a team's code or the engine fails during a
// match, and the bookkeeping that lets a crash (a fatal signal) in team code be reported like an
// exception. Internal to the engine.
#pragma once

#include <exception>

#include "engine/GLIMEngine.h"

namespace glim {

// Which team code is running, for the crash handler.
enum class TeamCodeEn { NONE, BEHAVIOUR, MOVE_LL_CHECK, MOVE_LL_DISPOSE, INIT_TEAM, END_TEAM };

// Marks team code (or the walk of a list a team built) as running while it lives.
class TeamCodeScope {
public:
    TeamCodeScope(TeamCodeEn kind, CampEn camp, const TeamNamesAr* teamNames);
    ~TeamCodeScope();
    TeamCodeScope(const TeamCodeScope&) = delete;
    TeamCodeScope& operator=(const TeamCodeScope&) = delete;

private:
    TeamCodeEn saved_;
    CampEn savedCamp_;
    const TeamNamesAr* savedNames_;
};

// The number of the move-list link being walked, for the reports.
void SetTeamCodeLink(CARDINAL ctr);

// The message of the failure being handled (inside a catch block).
const char* CurrentFailureMessage();

// Reports. Each ends with the line that names the run-time's message: "Run-time error: " and the
// exception's what() text, or for a crash a description of the signal ("segmentation fault
// (SIGSEGV): ...").
void ReportBehaviourFailure(const TeamNamesAr& teamNames, const char* message);
void ReportMoveLLFailure(bool whileReleasing, CARDINAL ctr, const char* message);
void ReportTeamProcFailure(bool isInit, const StringAr& teamName, const char* message);
void ReportEngineFailure(const char* message);
void WrFailureMessage(const char* message);

// Set by the inner traps when they reported a failure of team code, so that the match's trap
// ends the program with the team-failure status.
extern bool gTeamFailureReported;

// Installs the crash handlers for team code (once per process).
void InstallCrashHandlers();

// Ends the program after a failure: flushes the console, restores the terminal, exits.
[[noreturn]] void EndProgram(int status);

}  // namespace glim
