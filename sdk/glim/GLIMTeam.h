// GLIMTeam.h: everything a team is written against, in one include.
//
//   #include <glim/GLIMTeam.h>
//
// - interface/GLIMInterface.h: the shared types (PosRc, PropRc, ViewRc, MoveRc, TeamRc, ...), the
//   player services (IsInArena, IsWall, CalculateDistance, PutMine, GiveComment, Move, ...) and the
//   printing procedures (WrPosRc, WrPl, WrView, ...);
// - support/StandardLib.h: the game's random numbers (RandomCard) and the string helpers;
// - support/Console.h: plain console output (WrStr, WrCard, WrLn, ...), which is what the printing
//   procedures use, so a team's own lines land in the match report in the right place.
//
// A team that the tournament runner loads from a shared library (a "plugin team") ends its source
// with one line naming the procedure that fills its TeamRc:
//
//   GLIM_TEAM_PLUGIN(InitMyTeam)      // void InitMyTeam(glim::TeamRc& team)
//
// DisposeView(view) releases a view list, entry by entry; see below.
//
// The engine's own state and procedures are not part of this set: a team sees the match only
// through its PropRc, its view list and the services.
#pragma once

#include "interface/GLIMInterface.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace glim {

// Releases the view list a behaviour procedure receives: deletes every entry (null: nothing).
// Inline: it is compiled into the team's own code, so a plugin needs no symbol of the loading
// program for it.
// The parameter is a pointer to const so that a team's own DisposeView(ViewRc*), as many teams
// write, is the better match for their calls and keeps compiling beside this one.
inline void DisposeView(const ViewRc* view) {
    while (view != nullptr) {
        const ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

}  // namespace glim

// The version of the plugin interface: the layout of the records above and the signatures of the
// services. A program loads a plugin team only when both were built for the same version.
#define GLIM_TEAM_ABI_VERSION 1u

// The one function a plugin team exports, with C linkage:
//   unsigned glim_team_plugin(unsigned hostAbiVersion, glim::TeamRc* team);
// It returns the version the plugin was built for, and fills `*team` only when that version equals
// the loading program's `hostAbiVersion`. GLIM_TEAM_PLUGIN writes it.
#define GLIM_TEAM_PLUGIN_ENTRY "glim_team_plugin"

extern "C" {
using GLIMTeamPluginProc = unsigned (*)(unsigned hostAbiVersion, glim::TeamRc* team);
}

#define GLIM_TEAM_PLUGIN(initProc)                                                              \
    extern "C" __attribute__((visibility("default"))) unsigned glim_team_plugin(                \
        unsigned hostAbiVersion, glim::TeamRc* team) {                                          \
        if (hostAbiVersion == GLIM_TEAM_ABI_VERSION && team != nullptr) {                       \
            *team = glim::TeamRc{};                                                             \
            initProc(*team);                                                                    \
        }                                                                                       \
        return GLIM_TEAM_ABI_VERSION;                                                           \
    }
