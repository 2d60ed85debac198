// The calls a judge makes to a team that plays outside its process, and the team's replies.
//
// A team's code runs in a host process of its own (see TeamHost.cpp); the engine reaches it only
// through these messages. Every call carries what the player services read, so the host answers
// them locally: the arena's size and walls, which cells the current player sees, the turn, the
// points, the living ghosts, the game's mode and configuration, the mine positions named so far and
// the state of the game's generator. A reply carries what the team's code produced: the move list
// (exactly as the team linked it, for the engine to check like any other), the mine positions it
// named, its console text and comments in the order it wrote them, the "ERROR for" lines the
// services printed for it, and the generator's new state. The engine owns the board, the scores
// and the outcome: nothing in a reply is believed beyond what the engine checks.
//
// The layer is versioned (MESSAGE_VERSION, sent by the host in its first message) and framed as a
// 4-byte length followed by the message; the encoding of one message is native, compact binary,
// since both ends are built together. The structures below are the layer's vocabulary; another
// encoding (text lines, say) can carry the same fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interface/GLIMInterface.h"

namespace glim::host {

// Raised with every change to the fields or their meaning.
constexpr std::uint32_t MESSAGE_VERSION = 1;

// The largest message either side accepts: far beyond any honest call or reply (a reply's move list
// is cut at the engine's limit, console text at CONSOLE_TEXT_LIMIT).
constexpr std::uint32_t MAX_MESSAGE_BYTES = 8u << 20;
// The console text one call may write; what a team prints beyond it is left out, with a line saying so.
constexpr std::size_t CONSOLE_TEXT_LIMIT = 4u << 20;
// The links of a move list a reply carries: the engine reads at most this many (it stops checking
// at the link after MAX_MOVE_LINKS and moves at most 6 steps), so a longer or circular list
// is cut here and the engine sees the same links it would have seen.
constexpr std::uint32_t MAX_REPLY_LINKS = 1001;

enum class CallEn : std::uint8_t { START = 1, BEHAVIOUR = 2, END = 3 };
enum class ReplyEn : std::uint8_t {
    READY = 1,    // the host has loaded the team and filled its record
    DONE = 2,     // the call returned
    FAILED = 3,   // the team's code failed (threw) during the call, or while filling its record
    SANDBOX = 4,  // the team's code made a system call outside the allow-list; the host ends
};

// A cell as the services see it: bits 0-3 the walls UP, RIGHT, DOWN, LEFT; bit 4: in view of the
// current player.
constexpr std::uint8_t CELL_IN_VIEW = 1u << 4;

struct GhostRc {
    CampEn camp;
    CARDINAL id;
};

struct WorldRc {
    CARDINAL arenaHeight = 0;
    CARDINAL arenaWidth = 0;
    std::uint8_t cells[MAX_ARENA_HEIGHT][MAX_ARENA_WIDTH]{};  // [x-1][y-1]
    CARDINAL turn = 0;
    CARDINAL points[2]{};
    std::uint32_t seed = 0;          // the game generator's state before the call
    bool pseudoRandom = true;
    GameModeRc mode{};
    bool hasPlayer = false;          // a current player (none during a start or end procedure)
    PropRc player{};
    std::vector<GhostRc> ghosts;     // the living ghosts, both camps
    CARDINAL nbrMines = 0;           // the mine positions named so far in this turn
    PosRc mines[NBR_MOVES_EXPLORER]{};
    bool hasConf = false;            // the configuration travels with the first call only
    GameConfRc conf{};
};

struct ViewEntryRc {
    ObjectEn what;
    CampEn camp;
    CARDINAL id;
    PosRc pos;
};

struct CallRc {
    CallEn type = CallEn::BEHAVIOUR;
    WorldRc world;
    // START
    CampEn camp = WHITE;
    StringAr opponent{};
    // BEHAVIOUR: the player and its view, in list order
    PropRc prop{};
    std::vector<ViewEntryRc> view;
    // END
    bool weWin = false;
};

// One link of a move list, byte for byte as the team wrote it: a faulty value is the engine's to
// find.
struct MoveLinkRc {
    std::uint8_t dir;
    std::uint8_t putWall;
    std::uint8_t putWallDir;
};

// What the team's code wrote, in order: console text, or a comment for the window (line 0 or 1,
// the camp's line).
struct OutputRc {
    bool comment = false;
    std::uint32_t line = 0;
    std::string text;
};

struct ReplyRc {
    ReplyEn type = ReplyEn::DONE;
    // READY
    std::uint32_t version = MESSAGE_VERSION;
    StringAr name{};
    bool kinds[4]{};                 // a behaviour procedure for EATER..EXPLORER
    bool hasInit = false, hasEnd = false;
    // DONE and FAILED
    std::vector<OutputRc> outputs;
    CARDINAL errorLines[3]{};        // "ERROR for" lines printed, by the current player's camp; [2]: no player
    std::uint32_t seed = 0;          // the generator's state after the call
    CARDINAL nbrMines = 0;
    PosRc mines[NBR_MOVES_EXPLORER]{};
    bool hasMoves = false;           // the procedure returned a list (possibly empty: null)
    std::vector<MoveLinkRc> moves;
    // FAILED: the failure's message as the engine's report names it; SANDBOX: the system call
    std::string message;
    bool outOfMemory = false;
    std::uint8_t loadFailure = 0;    // FAILED before READY: why the library is not a team (LoadFailureCode)
    std::int32_t syscall = -1;
};

void EncodeCall(const CallRc& call, std::string& out);
bool DecodeCall(const char* data, std::size_t len, CallRc& call);
void EncodeReply(const ReplyRc& reply, std::string& out);
bool DecodeReply(const char* data, std::size_t len, ReplyRc& reply);

// Framing on a stream: a 4-byte length, then the message.
// Appends the frame header for a message of `len` bytes in front of `message` (done in place by
// the encoders: their output starts with room for it).
constexpr std::size_t FRAME_HEADER = 4;

}  // namespace glim::host
