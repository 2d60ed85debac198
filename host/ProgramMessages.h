// The team messages as lines of JSON, for a team that is a program of its own (in any language)
// speaking on its standard input and output. The fields are those of TeamMessages.h; the line
// format is described for team authors in docs/protocol.md, whose version is PROTOCOL_VERSION.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/TeamMessages.h"

namespace glim::host {

// Raised with every change to the lines or their meaning; a team names the version it speaks in
// its first line.
constexpr std::uint32_t PROTOCOL_VERSION = 1;

// The longest line a team may write: a reply is far shorter (its console text is bounded by
// CONSOLE_TEXT_LIMIT); a longer line is a flood.
constexpr std::size_t MAX_REPLY_LINE = 8u << 20;

// Writes `call` as one line (with its line end) into `out`.
void EncodeCallLine(const CallRc& call, std::string& out);

// Reads one line of the team (without its line end) into `reply`: the first line of a team is its
// "ready" line, every later one a "done" or "failed" reply. FALSE with the reason in `why`.
bool DecodeReplyLine(const std::string& line, bool first, const CallRc& call, ReplyRc& reply, std::string& why);

}  // namespace glim::host
