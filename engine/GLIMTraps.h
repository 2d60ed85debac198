// The engine's failure traps: the reports printed when a team's code or the engine fails during a
// match, and the bookkeeping that lets a crash (a fatal signal) in team code be reported like an
// exception. Internal to the engine.
#pragma once

#include <exception>

#include "engine/GLIMEngine.h"

namespace glim {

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

// Records a failure caught by a trap as the match's outcome (inside a catch block: an allocation
// that was refused is told apart from other failures).
void RecordFailure(MatchEndEn end, TeamCodeEn where, CampEn camp, ObjectEn kind, const char* message);

// Reports. Each ends with the line that names the run-time's message: "Run-time error: " and the
// exception's what() text, or for a crash a description of the signal ("segmentation fault
// (SIGSEGV): ...").
void ReportBehaviourFailure(const TeamNamesAr& teamNames, const char* message);
void ReportMoveLLFailure(bool whileReleasing, CARDINAL ctr, const char* message);
void ReportTeamProcFailure(bool isInit, const StringAr& teamName, const char* message);
void ReportEngineFailure(const char* message);
void WrFailureMessage(const char* message);

// How the report names a crash by signal `sig` ("segmentation fault (SIGSEGV): ..."); null for a
// signal that is not a crash. Team code played in a host process of its own crashes there: the
// engine names the crash the same way.
const char* CrashSignalMessage(int sig);

// Installs the crash handlers for team code (once per process).
void InstallCrashHandlers();

// Ends the program after a failure: flushes the console, restores the terminal, exits.
[[noreturn]] void EndProgram(int status);

}  // namespace glim
