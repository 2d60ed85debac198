// The match trace reader: rebuilds the board from a trace (docs/trace-format.md), checking every
// record on the way. A trace that is corrupt or cut short is named by the first line that breaks.
#pragma once

#include <array>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "interface/GLIMInterface.h"

namespace glim::trace {

struct PlayerState {
    CampEn camp;
    ObjectEn kind;
    CARDINAL id;
    PosRc pos;
    CARDINAL moves;
    CARDINAL apples;
    CARDINAL walls;
};

bool operator==(const PlayerState& a, const PlayerState& b);

// The board as a trace tells it: what a viewer shows and what the engine holds.
struct Board {
    CARDINAL height = 0;
    CARDINAL width = 0;
    std::vector<PlayerState> players;  // by camp, kind and id
    // Indexed [x][y] like the engine's cells; index 0 unused.
    ObjectEn el[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1]{};
    std::uint8_t walls[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1]{};  // 1 UP, 2 RIGHT, 4 DOWN, 8 LEFT
    CampAr<CARDINAL> points{};
    CampAr<ObjectAr<CARDINAL>> scored{};
    std::array<std::string, 3> comments;
    CARDINAL turn = 0;

    const PlayerState* Find(CampEn camp, ObjectEn kind, CARDINAL id) const;
};

// Everything but the board is compared: a description of the first difference, empty when equal.
std::string BoardDifference(const Board& expected, const Board& actual);

struct TraceSummary {
    int version = 0;
    std::string program;
    CampAr<std::string> teamNames;
    CampAr<std::string> teamCodes;  // empty when unknown
    CARDINAL seed = 0;
    std::string end;                // the outcome's end ("NORMAL", ...)
    std::string winner;             // "WHITE", "BLACK", or empty
    CARDINAL calls = 0;
    CARDINAL events = 0;
    Board board;                    // after the last record
};

// Called after every record with its type and the board after it.
using RecordListener = std::function<void(const std::string& type, const Board& board)>;

// Reads a whole trace. Returns an empty text when it is sound, else one line naming the first
// line that breaks and why ("812: step: ..."). Never throws for anything the input holds.
std::string ReadTrace(std::istream& in, TraceSummary& summary, const RecordListener& listener = {});

}  // namespace glim::trace
