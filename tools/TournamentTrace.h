// Match traces of the tournament runner: one file per match of a run (--traces DIR) and the trace
// of a replayed match (replay --trace FILE), written by the engine's trace listener.
#pragma once

#include <string>

#include "engine/GLIMTrace.h"
#include "tools/Tournament.h"

namespace glim::tournament {

// Makes the folder when it does not exist yet; FALSE with `error` when it cannot be written in.
bool PrepareTraceFolder(const std::string& dir, std::string& error);

// The file of match `m` in the folder: match-<index>-<white code>-<black code>.jsonl, the index
// as the records give it, so that shards and resumed runs of one tournament never share a name.
std::string TraceFileName(const std::string& dir, const RunConfRc& conf, const MatchSpec& m);

// Opens the trace of a match of two teams and adds it as a listener. When the file cannot be
// written, one line on standard error says so, and FALSE.
bool StartTrace(TraceWriter& trace, const std::string& path, const TeamEntry& white, const TeamEntry& black);

}  // namespace glim::tournament
