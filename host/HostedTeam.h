// A team played outside the engine's process: the engine's side of the team host.
//
// A hosted team's record (TeamRc) holds procedures of this module in place of the team's own. Each
// forwards its call, with what the services need, to the team's host process (glim-team-host) and
// turns the reply back into what the team's procedure would have given the engine: the move list,
// the mine positions, the console lines in their place in the report, the generator's state. The
// engine then checks the move list as it checks any. A host that fails (its code throws, crashes,
// breaks the confinement, answers nonsense or not at all) makes the procedure throw, so the
// engine's own traps report the failure and blame the team.
//
// One host serves one team for one match: it starts when the record is made (a plugin team) or at
// the team's first call (a built-in team played through the host), and ends with the match process
// (it dies with its parent and ends at the end of its channel).
#pragma once

#include <string>
#include <vector>

#include "interface/GLIMInterface.h"

namespace glim::host {

// How a hosted team's process ended, when it ended before its time: the tools tell these apart.
enum class HostFailureEn : int {
    NONE = 0,
    FAILED = 1,    // the team's code threw (the engine reports it as it reports a failure in-process)
    CRASH = 2,     // the host ended by a signal (the team's code crashed, or aborted)
    EXITED = 3,    // the host ended with an exit status (the team's code ended it)
    SANDBOX = 4,   // the team's code made a system call the confinement does not allow
    SILENT = 5,    // no answer in time
    GARBLED = 6,   // an answer that is not a reply, or one that the services could not have given
    MOVE_TIME = 7, // a behaviour call ran past the move time
};

// What a plugin team's host is started with.
struct HostedPluginRc {
    int libraryFd = -1;        // the sealed copy of the library (stays open in the caller)
    int memoryMb = 0;          // the host's memory limit (0: the limit the caller has)
    double loadSeconds = 10;   // how long loading and filling may take
};

// What the host said of a library that it could not make a team of, for the loader's messages.
enum class LoadFailureEn : int { NONE = 0, LOAD = 1, ENTRY = 2, ABI = 3, THROW = 4, HOST = 5 };
struct LoadReportRc {
    LoadFailureEn failure = LoadFailureEn::NONE;
    std::string text;          // dlerror, the version, the exception's message or how the host ended
    HostFailureEn how = HostFailureEn::NONE;
    int signal = 0;            // the signal that ended the host, when one did
    bool outOfMemory = false;  // THROW: what failed was an allocation
};

// Starts a host for the plugin library and fills `team` with procedures that forward to it: the
// name and the kinds with a procedure as the team's own procedure filled them. FALSE with `report`
// when the library cannot be made a team.
bool StartHostedPlugin(const HostedPluginRc& plugin, TeamRc& team, LoadReportRc& report);

// What a team program (a team in any language, speaking lines of JSON on its standard input and
// output: docs/protocol.md) is started with. The program runs confined: no file written, no
// network, no process started or signalled but itself; it reads what its interpreter needs.
struct HostedProgramRc {
    std::vector<std::string> argv;   // argv[0] an absolute path (never run through a shell)
    std::vector<std::string> env;    // its whole environment, NAME=VALUE
    int memoryMb = 0;                // its memory limit (0: the limit the caller has)
    double loadSeconds = 10;         // how long it may take to write its ready line
};

// Starts the team program and fills `team` with procedures that forward to it, with the name and
// kinds of its ready line. FALSE with `report` (failure HOST, `how` and `text`) when it does not
// become a team.
bool StartHostedProgram(const HostedProgramRc& program, TeamRc& team, LoadReportRc& report);

// Ends every host this process started and forgets them (a process that only tried a library,
// before it forks the processes that play).
void StopHosts();

// The record of built-in team `number` (filled in-process as `record`) with procedures that forward
// to a host playing that team; the host starts at the first call.
TeamRc HostedBuiltIn(int number, const TeamRc& record);

// TRUE when the environment asks for the built-in teams to be played through the host
// (GLIM_TEAMS_IN_HOST=1): the proof that the boundary changes nothing.
bool BuiltInTeamsThroughHost();

// TRUE when `proc` forwards to a host.
bool IsHostedBehaviour(BehaviourProc proc);
// Processor time the host spent on the last behaviour call (all its threads), nanoseconds.
long long LastCallNs();

// The processor time a behaviour call may take (0: no limit) and what to do when a host goes past
// it while the call runs (without it, the call fails with a message). Not returning is expected.
void SetMoveTime(long long ns, void (*exceeded)());

// Told of every failure of a host before the engine is (the tools record how it ended).
void SetHostFailureListener(void (*listener)(HostFailureEn how));

// The program a host runs: beside this program, or where the build put it.
std::string HostProgram();

}  // namespace glim::host
