// What the engine's side and the team host agree on besides the messages: how the host program is
// called and where it finds its channel and its library.
//
//   glim-team-host CHANNEL_FD TEAM MEMORY_MB PARENT_PID
//     TEAM: builtin:N (the registry's team N, for the proof that the host changes nothing) or
//           library:FD (a plugin team's sealed library, open at FD)
//     MEMORY_MB: the host's memory limit (0: the limit it was started with)
#pragma once

#include <cstdint>

namespace glim::host {

constexpr const char* HOST_PROGRAM_NAME = "glim-team-host";
constexpr int HOST_CHANNEL_FD = 3;
constexpr int HOST_LIBRARY_FD = 4;

// The game generator's states: a reply may leave the generator in any of them (a team reaches any
// of them by drawing), or where the call found it.
constexpr std::uint32_t GENERATOR_STATES = 1013;

// Processor time a host may spend in all (a backstop: the tools' limits come first).
constexpr unsigned HOST_CPU_SECONDS = 600;

// Why a host could not make a team of a library (sent in its FAILED reply before READY).
enum LoadFailureCode : std::uint8_t { LOAD_OK = 0, LOAD_DLOPEN = 1, LOAD_NO_ENTRY = 2, LOAD_ABI = 3, LOAD_THROW = 4 };

}  // namespace glim::host
