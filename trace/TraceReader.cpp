/*
 * Replays a trace line by line into a TraceSummary and stops at the first record that contradicts
 * the board built so far. ReadTrace parses each line and passes it to a Rebuilder: the first to
 * Header, the second to Start, the rest to Event. Helpers such as Get, Unsigned and Object turn
 * JSON into typed values, and Fail throws a Broken that ReadTrace turns into the returned text.
 * The order matters, since Header sets the arena size against which later positions are checked
 * before they index the board's arrays. BoardDifference compares two boards and relies on both
 * player lists being sorted alike.
 */
#include "trace/TraceReader.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

namespace glim::trace {

using nlohmann::json;

namespace {

constexpr int MAX_DEPTH = 8;  // the deepest record nests 4 levels
// Turn numbers run from 1 to 30; Event refuses a higher one.
constexpr CARDINAL NBR_TURNS_MAX = 30;

// A record that breaks the trace; the reader adds the line number.
struct Broken {
    std::string why;
};

// Being noreturn lets callers such as Camp and Dir end on it without a return value. Broken is
// caught only in ReadTrace, so these helpers must run inside its try block.
[[noreturn]] void Fail(const std::string& why) { throw Broken{why}; }

// Two ten-digit numbers need 23 characters and the terminator, which 32 bytes hold.
std::string PosText(CARDINAL x, CARDINAL y) {
    char text[32];
    std::snprintf(text, sizeof text, "[%u,%u]", x, y);
    return text;
}

// How deeply the text nests arrays and objects (outside strings): a deeper line is refused before
// it is parsed.
int Depth(const std::string& line) {
    // Bracket kinds are not matched, only counted: {"a":[1,"]"]} gives 2, as the quoted bracket is
    // skipped. A stray closer can push the count below zero, but json::parse refuses such a line
    // afterwards.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Returns a reference into `record`, which must stay alive while the result is used. A field
// holding null counts as present; callers that allow null test for it themselves.
const json& Get(const json& record, const char* key) {
    if (!record.is_object()) Fail("not an object");
    const auto it = record.find(key);
    if (it == record.end()) Fail(std::string("field \"") + key + "\" missing");
    return *it;
}

CARDINAL Unsigned(const json& j, const char* what) {
    // is_number_integer is true for signed and unsigned numbers alike, so the sign is tested
    // apart: 7 passes, -1 and 7.0 fail.
    if (!j.is_number_integer() || (j.is_number_integer() && !j.is_number_unsigned() && j.get<std::int64_t>() < 0)) {
        Fail(std::string(what) + " is not a non-negative integer");
    }
    const std::uint64_t v = j.get<std::uint64_t>();
    // Compared in 64 bits before narrowing; the cast alone would silently drop the high bits of a
    // larger value.
    if (v > std::numeric_limits<CARDINAL>::max()) Fail(std::string(what) + " is too large");
    return static_cast<CARDINAL>(v);
}

bool Boolean(const json& j, const char* what) {
    if (!j.is_boolean()) Fail(std::string(what) + " is not true or false");
    return j.get<bool>();
}

// The reference points into `j` and is valid only as long as that JSON value.
const std::string& String(const json& j, const char* what) {
    if (!j.is_string()) Fail(std::string(what) + " is not a text");
    return j.get_ref<const std::string&>();
}

CampEn Camp(const json& j) {
    const std::string& s = String(j, "camp");
    if (s == "WHITE") return WHITE;
    if (s == "BLACK") return BLACK;
    Fail("unknown camp \"" + s + "\"");
}

// Any of the eight names; `first`..`last` bounds the ones allowed here.
ObjectEn Object(const json& j, const char* what, ObjectEn first, ObjectEn last) {
    static const char* const names[] = {"NO_EL", "APPLE", "BONUS", "MINE", "EATER", "GHOST", "HUNTER", "EXPLORER"};
    const std::string& s = String(j, what);
    // The enum value is the index into `names`, so the table has to follow the order of ObjectEn.
    // The range APPLE..MINE admits APPLE, BONUS and MINE; EATER..EXPLORER admits the last four
    // names.
    for (int o = first; o <= last; ++o) {
        if (s == names[o]) return static_cast<ObjectEn>(o);
    }
    Fail(std::string(what) + " \"" + s + "\" is not allowed here");
}

DirEn Dir(const json& j) {
    static const char* const names[] = {"UP", "RIGHT", "DOWN", "LEFT"};
    const std::string& s = String(j, "dir");
    // These values double as bit numbers in the wall masks (1u << dir), so the order of the names
    // cannot change alone.
    for (int d = UP; d <= LEFT; ++d) {
        if (s == names[d]) return static_cast<DirEn>(d);
    }
    Fail("unknown direction \"" + s + "\"");
}

// Applies records to a summary it holds by reference, so the summary must outlive it. Header has
// to run first, then Start, then Event for the rest; ReadTrace keeps that order by line number. A
// record that fails midway may already have changed the summary, which then shows the state
// reached at the break.
class Rebuilder {
public:
    explicit Rebuilder(TraceSummary& summary) : s_(summary), b_(summary.board) {}

    void Header(const json& r) {
        if (String(Get(r, "type"), "type") != "header") Fail("the first record is not the header");
        if (!Get(r, "format").is_string() || Get(r, "format") != "glim-trace") Fail("not a glim trace (format)");
        const json& version = Get(r, "version");
        if (!version.is_number_integer() || version.get<std::int64_t>() != 1) Fail("unknown trace version " + version.dump());
        s_.version = 1;
        s_.program = String(Get(r, "program"), "program");
        const json& teams = Get(r, "teams");
        if (!teams.is_array() || teams.size() != 2) Fail("teams is not two teams");
        // The camp is also the index into the array, so the trace must list WHITE first; having
        // both teams is not enough.
        for (CampEn camp : {WHITE, BLACK}) {
            const json& t = teams[camp];
            if (Camp(Get(t, "camp")) != camp) Fail("teams are not WHITE then BLACK");
            s_.teamNames[camp] = String(Get(t, "name"), "name");
            const json& code = Get(t, "code");
            // A null code means unknown and is stored as an empty text.
            s_.teamCodes[camp] = code.is_null() ? "" : String(code, "code");
        }
        const json& arena = Get(r, "arena");
        b_.height = Unsigned(Get(arena, "height"), "height");
        b_.width = Unsigned(Get(arena, "width"), "width");
        // Guards the later indexing of the fixed-size `el` and `walls` arrays, whose loops and
        // position checks go by these two values.
        if (b_.height < 1 || b_.height > MAX_ARENA_HEIGHT || b_.width < 1 || b_.width > MAX_ARENA_WIDTH) {
            Fail("arena size out of 1..10 x 1..20");
        }
        const json& drawing = Get(arena, "drawing");
        // A 10 x 20 arena needs 21 rows of 41 bytes. Only the shape is checked here; the board's
        // elements and walls come from Start.
        if (!drawing.is_array() || drawing.size() != 2 * b_.height + 1) Fail("the drawing does not have 2 * height + 1 rows");
        for (const json& row : drawing) {
            if (String(row, "a drawing row").size() != 2 * b_.width + 1) Fail("a drawing row is not 2 * width + 1 characters");
        }
        s_.seed = Unsigned(Get(r, "seed"), "seed");
        if (!Get(r, "mode").is_object()) Fail("mode is not an object");
    }

    void Start(const json& r) {
        if (String(Get(r, "type"), "type") != "start") Fail("the second record is not the start");
        const json& players = Get(r, "players");
        if (!players.is_array()) Fail("players is not a list");
        // Add sorts each player into place, so the record may list them in any order.
        for (const json& p : players) Add(State(p));
        const json& elements = Get(r, "elements");
        if (!elements.is_array()) Fail("elements is not a list");
        for (const json& e : elements) {
            if (!e.is_array() || e.size() != 3) Fail("an element is not [element, x, y]");
            // The range check has to come before the cell is read: Unsigned alone would let
            // through an index outside `el`.
            const PosRc pos = InArena(Unsigned(e[1], "x"), Unsigned(e[2], "y"));
            if (b_.el[pos.x][pos.y] != NO_EL) Fail("two elements on one cell");
            b_.el[pos.x][pos.y] = Object(e[0], "element", APPLE, MINE);
        }
        const json& walls = Get(r, "walls");
        if (!walls.is_array() || walls.size() != b_.height) Fail("walls does not have height rows");
        for (CARDINAL x = 1; x <= b_.height; ++x) {
            const json& row = walls[x - 1];
            if (!row.is_array() || row.size() != b_.width) Fail("a walls row does not have width cells");
            for (CARDINAL y = 1; y <= b_.width; ++y) {
                // JSON rows and cells count from 0, the board from 1. The mask has one bit per
                // side: 9 is 1 + 8, walls on UP and LEFT.
                const CARDINAL mask = Unsigned(row[y - 1], "walls");
                if (mask > 15) Fail("walls of a cell out of 0..15");
                b_.walls[x][y] = static_cast<std::uint8_t>(mask);
            }
        }
        const json& points = Get(r, "points");
        if (!points.is_array() || points.size() != 2) Fail("points is not two numbers");
        // The starting points need not be zero, whereas `scored` starts at zero and grows by score
        // records alone.
        b_.points[WHITE] = Unsigned(points[0], "points");
        b_.points[BLACK] = Unsigned(points[1], "points");
    }

    // Applies one event; `type` is its record type.
    void Event(const std::string& type, const json& r) {
        // Counts the records after header and start, the end record included, and does so before
        // they are checked.
        ++s_.events;
        if (type == "turn") {
            const CARDINAL turn = Unsigned(Get(r, "turn"), "turn");
            // Turns follow without a gap: the first is 1, after 4 only 5 is accepted, and after 30
            // none.
            if (turn != b_.turn + 1 || turn > NBR_TURNS_MAX) Fail("turn " + std::to_string(turn) + " after turn " + std::to_string(b_.turn));
            b_.turn = turn;
        } else if (type == "birth") {
            Add(State(r));
        } else if (type == "put") {
            const ObjectEn el = Object(Get(r, "el"), "el", APPLE, MINE);
            const PosRc pos = Pos(Get(r, "pos"));
            if (b_.el[pos.x][pos.y] != NO_EL) Fail("put on a cell that holds an element already");
            // `why` is checked against the known words but not stored. The cell is written last,
            // so a refused put leaves it as it was.
            const std::string& why = String(Get(r, "why"), "why");
            if (why != "birth" && why != "scatter" && why != "bonus") Fail("unknown why \"" + why + "\"");
            b_.el[pos.x][pos.y] = el;
        } else if (type == "take") {
            const ObjectEn el = Object(Get(r, "el"), "el", APPLE, MINE);
            const PosRc pos = Pos(Get(r, "pos"));
            // The record must name the element lying there, so a put or take lost earlier can show
            // up here.
            if (b_.el[pos.x][pos.y] != el) Fail("take of an element the cell does not hold");
            b_.el[pos.x][pos.y] = NO_EL;
        } else if (type == "play" || type == "shown") {
            // Looked up only so that an unknown player fails; the board does not change.
            Player(Get(r, "pl"));
        } else if (type == "call") {
            Call(r);
        } else if (type == "step") {
            PlayerState& p = Player(Get(r, "pl"));
            const DirEn dir = Dir(Get(r, "dir"));
            const PosRc from = Pos(Get(r, "from"));
            const PosRc to = Pos(Get(r, "to"));
            // `from` repeats what the board already knows; a mismatch reveals a movement missing
            // earlier in the trace.
            if (from != p.pos) Fail("step from " + Text(from) + " but the player stands at " + Text(p.pos));
            // `to` has passed Pos, so a step off the arena has failed already. RIGHT from [3,4]
            // must give [3,5], and the RIGHT bit (2) of cell [3,4] must then be clear.
            if (Next(from, dir) != to) Fail("step " + Text(from) + " to " + Text(to) + " is not one cell " + Dirs(dir));
            if ((b_.walls[from.x][from.y] & (1u << dir)) != 0) Fail("step through a wall");
            p.pos = to;
        } else if (type == "jump") {
            PlayerState& p = Player(Get(r, "pl"));
            const PosRc from = Pos(Get(r, "from"));
            if (from != p.pos) Fail("jump from " + Text(from) + " but the player stands at " + Text(p.pos));
            // Unlike a step, a jump may end on any cell of the arena, with no test of distance or
            // walls.
            p.pos = Pos(Get(r, "to"));
        } else if (type == "kill") {
            PlayerState& p = Player(Get(r, "pl"));
            const json& by = Get(r, "by");
            // The killer is either the text MINE or a player that is still on the board.
            if (!(by.is_string() && by == "MINE")) Player(by);
            Pos(Get(r, "pos"));
            if (p.kind == GHOST) {
                // Copied first because `p` refers into the vector whose elements std::remove
                // shifts, so its value could change during the search. Add admits no second player
                // with the same camp, kind and id, so exactly one goes. Other kinds stay on the
                // list after a kill.
                const PlayerState gone = p;
                b_.players.erase(std::remove(b_.players.begin(), b_.players.end(), gone), b_.players.end());
            }
        } else if (type == "explosion") {
            Pos(Get(r, "pos"));
        } else if (type == "wall") {
            const PosRc pos = Pos(Get(r, "pos"));
            const DirEn dir = Dir(Get(r, "dir"));
            const bool on = Boolean(Get(r, "on"), "on");
            const PosRc next = Next(pos, dir);
            // Has to precede SetWall, as `next` can lie at index 0 or one past the arena.
            if (!Inside(next)) Fail("wall on the arena's border");
            // The opposite side is two places further round: RIGHT, 1, gives 3, LEFT; LEFT, 3,
            // gives 5 % 4 = 1, RIGHT. Both cells are updated because a step looks only at the mask
            // of the cell it leaves.
            const auto back = static_cast<DirEn>((dir + 2) % 4);
            SetWall(pos, dir, on);
            SetWall(next, back, on);
        } else if (type == "pl") {
            PlayerState& p = Player(Get(r, "pl"));
            // These are new totals that replace the old values, not amounts to add.
            p.moves = Unsigned(Get(r, "moves"), "moves");
            p.apples = Unsigned(Get(r, "apples"), "apples");
            p.walls = Unsigned(Get(r, "walls"), "walls");
        } else if (type == "score") {
            const CampEn camp = Camp(Get(r, "camp"));
            const ObjectEn source = Object(Get(r, "for"), "for", APPLE, EXPLORER);
            if (source == NO_EL) Fail("score for nothing");
            const CARDINAL add = Unsigned(Get(r, "add"), "add");
            const CARDINAL total = Unsigned(Get(r, "points"), "points");
            // Widened to 64 bits so that the sum cannot wrap round and match `total`. This also
            // keeps `scored` from overflowing, since the amounts added there are part of the
            // camp's points.
            if (static_cast<std::uint64_t>(b_.points[camp]) + add != total) {
                Fail("points " + std::to_string(total) + " after " + std::to_string(b_.points[camp]) + " + " + std::to_string(add));
            }
            b_.points[camp] = total;
            b_.scored[camp][source] += add;
        } else if (type == "comment") {
            const CARDINAL line = Unsigned(Get(r, "line"), "line");
            if (line > 2) Fail("comment line out of 0..2");
            Boolean(Get(r, "team"), "team");
            // Replaces the text shown on that line before; `team` is checked but not kept.
            b_.comments[line] = String(Get(r, "text"), "text");
        } else if (type == "end") {
            End(r);
        } else {
            Fail("unknown record type \"" + type + "\"");
        }
    }

private:
    static std::string Text(PosRc p) { return PosText(p.x, p.y); }
    static std::string Dirs(DirEn d) {
        static const char* const names[] = {"UP", "RIGHT", "DOWN", "LEFT"};
        return names[d];
    }

    bool Inside(PosRc p) const { return p.x >= 1 && p.x <= b_.height && p.y >= 1 && p.y <= b_.width; }

    PosRc InArena(CARDINAL x, CARDINAL y) const {
        const PosRc p{x, y};
        if (!Inside(p)) Fail("position " + Text(p) + " outside the arena");
        return p;
    }

    PosRc Pos(const json& j) const {
        if (!j.is_array() || j.size() != 2) Fail("a position is not [x, y]");
        return InArena(Unsigned(j[0], "x"), Unsigned(j[1], "y"));
    }

    // Checks no bounds, so callers test the result. From a cell in the arena both coordinates are
    // at least 1, so UP or LEFT reaches 0 at the lowest and the unsigned value does not wrap.
    static PosRc Next(PosRc p, DirEn d) {
        switch (d) {
            case UP: --p.x; break;
            case RIGHT: ++p.y; break;
            case DOWN: ++p.x; break;
            case LEFT: --p.y; break;
        }
        return p;
    }

    void SetWall(PosRc p, DirEn d, bool on) {
        // Changes one side and leaves the others: mask 9 with RIGHT switched on becomes 11, and
        // with LEFT then switched off 3.
        if (on) b_.walls[p.x][p.y] = static_cast<std::uint8_t>(b_.walls[p.x][p.y] | (1u << d));
        else b_.walls[p.x][p.y] = static_cast<std::uint8_t>(b_.walls[p.x][p.y] & ~(1u << d));
    }

    struct Ref {
        CampEn camp;
        ObjectEn kind;
        CARDINAL id;
    };

    static Ref PlRef(const json& j) {
        if (!j.is_array() || j.size() != 3) Fail("a player is not [camp, kind, id]");
        return Ref{Camp(j[0]), Object(j[1], "kind", EATER, EXPLORER), Unsigned(j[2], "id")};
    }

    // The reference lets callers change the player in place, but it must not be used after Add or
    // an erase, which move the vector's elements. A missing player breaks the trace here, whereas
    // Board::Find returns null.
    PlayerState& Player(const json& j) {
        const Ref ref = PlRef(j);
        for (PlayerState& p : b_.players) {
            if (p.camp == ref.camp && p.kind == ref.kind && p.id == ref.id) return p;
        }
        Fail("no player " + j.dump() + " on the board");
    }

    // Serves both the start's player list and birth records, which carry the same fields.
    PlayerState State(const json& r) const {
        const Ref ref = PlRef(Get(r, "pl"));
        return PlayerState{ref.camp, ref.kind, ref.id, Pos(Get(r, "pos")), Unsigned(Get(r, "moves"), "moves"),
                           Unsigned(Get(r, "apples"), "apples"), Unsigned(Get(r, "walls"), "walls")};
    }

    void Add(const PlayerState& p) {
        if (b_.Find(p.camp, p.kind, p.id) != nullptr) Fail("a second player named " + std::to_string(p.id));
        if (b_.players.size() >= 64) Fail("more players than a match can hold");
        const auto key = [](const PlayerState& q) { return std::tuple(q.camp, q.kind, q.id); };
        // Inserts before the first greater key: ids 1 and 3 with a new 2 become 1, 2, 3, and
        // without a greater key the player goes to the end. BoardDifference compares by index and
        // depends on this order.
        const auto at = std::find_if(b_.players.begin(), b_.players.end(), [&](const PlayerState& q) { return key(p) < key(q); });
        b_.players.insert(at, p);
    }

    // Leaves the board alone. Of the values handed to the player only the position is compared
    // with the rebuilt state; the rest is checked for type and range.
    void Call(const json& r) {
        ++s_.calls;
        const PlayerState& p = Player(Get(r, "pl"));
        const json& prop = Get(r, "prop");
        if (Pos(Get(prop, "pos")) != p.pos) Fail("the call's position is not the player's");
        Unsigned(Get(prop, "moves"), "moves");
        Unsigned(Get(prop, "apples"), "apples");
        Unsigned(Get(prop, "walls"), "walls");
        Boolean(Get(prop, "killed"), "killed");
        const json& view = Get(r, "view");
        if (!view.is_array()) Fail("view is not a list");
        for (const json& v : view) {
            if (!v.is_array() || v.size() != 5) Fail("a view entry is not [what, camp, id, x, y]");
            Object(v[0], "what", APPLE, EXPLORER);
            Camp(v[1]);
            Unsigned(v[2], "id");
            InArena(Unsigned(v[3], "x"), Unsigned(v[4], "y"));
        }
        const json& moves = Get(r, "moves");
        if (!moves.is_array()) Fail("moves is not a list");
        for (const json& m : moves) {
            if (!m.is_array() || m.empty() || m.size() > 2) Fail("a move is not [dir] or [dir, wallDir]");
            for (const json& d : m) {
                // A text must be one of the four names, while a number may have any value that
                // CARDINAL holds.
                if (d.is_string()) Dir(d);
                else Unsigned(d, "a direction");
            }
        }
        Unsigned(Get(r, "cpu_ns"), "cpu_ns");
    }

    void End(const json& r) {
        const json& outcome = Get(r, "outcome");
        s_.end = String(Get(outcome, "end"), "end");
        const json& points = Get(r, "points");
        if (!points.is_array() || points.size() != 2) Fail("points is not two numbers");
        // The points carried forward from the start through each score record must agree with the
        // totals stated here.
        for (CampEn camp : {WHITE, BLACK}) {
            if (Unsigned(points[camp], "points") != b_.points[camp]) Fail("final points differ from the scores told");
        }
        const json& winner = Get(r, "winner");
        // Camp fails on any name but the two camps, so `winner` ends up as one of three texts,
        // empty for null.
        s_.winner = winner.is_null() ? "" : (Camp(winner) == WHITE ? "WHITE" : "BLACK");
        const json& scored = Get(r, "scored");
        for (CampEn camp : {WHITE, BLACK}) {
            const json& row = Get(scored, camp == WHITE ? "WHITE" : "BLACK");
            // Each of these sources needs its field in the row, even when nothing was scored, as
            // Get fails on a missing one.
            for (ObjectEn source : {APPLE, EATER, EXPLORER, GHOST, BONUS, MINE}) {
                static const char* const names[] = {"NO_EL", "APPLE", "BONUS", "MINE", "EATER", "GHOST", "HUNTER", "EXPLORER"};
                if (Unsigned(Get(row, names[source]), "scored") != b_.scored[camp][source]) {
                    Fail(std::string("the statistics of ") + names[source] + " differ from the scores told");
                }
            }
        }
    }

    TraceSummary& s_;
    Board& b_;
};

}  // namespace

// Covers all seven fields. The removal of a killed ghost and BoardDifference both use it, so a
// field added to PlayerState belongs here too.
bool operator==(const PlayerState& a, const PlayerState& b) {
    return a.camp == b.camp && a.kind == b.kind && a.id == b.id && a.pos == b.pos && a.moves == b.moves &&
           a.apples == b.apples && a.walls == b.walls;
}

// Null tells Add that the name is still free. The pointer goes into `players` and must not be kept
// across a change of that list.
const PlayerState* Board::Find(CampEn camp, ObjectEn kind, CARDINAL id) const {
    for (const PlayerState& p : players) {
        if (p.camp == camp && p.kind == kind && p.id == id) return &p;
    }
    return nullptr;
}

// Reports the first difference in the order arena size, cells, players, points, statistics. `turn`
// and `comments` take no part.
std::string BoardDifference(const Board& expected, const Board& actual) {
    // Has to come first, because the loops below use the expected size to index both boards.
    if (expected.height != actual.height || expected.width != actual.width) return "arena size";
    const auto pos = PosText;
    for (CARDINAL x = 1; x <= expected.height; ++x) {
        for (CARDINAL y = 1; y <= expected.width; ++y) {
            if (expected.el[x][y] != actual.el[x][y]) return "element at " + pos(x, y);
            if (expected.walls[x][y] != actual.walls[x][y]) return "walls at " + pos(x, y);
        }
    }
    // Equal sizes let one index walk both lists. Since both are sorted, a player with another id
    // shows up as a difference at its place.
    if (expected.players.size() != actual.players.size()) {
        return "number of players " + std::to_string(expected.players.size()) + " vs " + std::to_string(actual.players.size());
    }
    for (std::size_t i = 0; i < expected.players.size(); ++i) {
        const PlayerState& e = expected.players[i];
        const PlayerState& a = actual.players[i];
        if (!(e == a)) {
            return "player " + std::to_string(e.camp) + "/" + std::to_string(e.kind) + "/" + std::to_string(e.id) + " at " +
                   pos(e.pos.x, e.pos.y) + " moves " + std::to_string(e.moves) + " apples " + std::to_string(e.apples) +
                   " walls " + std::to_string(e.walls) + " vs " + std::to_string(a.camp) + "/" + std::to_string(a.kind) + "/" +
                   std::to_string(a.id) + " at " + pos(a.pos.x, a.pos.y) + " moves " + std::to_string(a.moves) + " apples " +
                   std::to_string(a.apples) + " walls " + std::to_string(a.walls);
        }
    }
    for (CampEn camp : {WHITE, BLACK}) {
        if (expected.points[camp] != actual.points[camp]) return "points of camp " + std::to_string(camp);
        for (int o = NO_EL; o <= EXPLORER; ++o) {
            if (expected.scored[camp][o] != actual.scored[camp][o]) return "statistics of camp " + std::to_string(camp);
        }
    }
    return "";
}

namespace {

// The verdict is one line: what the input put into it (a name, a text) cannot break it.
std::string OneLine(std::size_t lineNbr, const std::string& why) {
    std::string line = std::to_string(lineNbr) + ": ";
    // The cast matters for bytes from 0x80 up: as a signed char they would be negative, count as
    // below 0x20 and turn into '?'. With it UTF-8 text survives, while "a\nb" becomes "a?b".
    for (char c : why) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return line;
}

}  // namespace

// Control leaves the loop by a throw at the first bad line or by running out of input. Records
// before the break have already reached `listener`, and `summary` keeps what they built.
std::string ReadTrace(std::istream& in, TraceSummary& summary, const RecordListener& listener) {
    // Clears results of an earlier read, as the Rebuilder adds to counters and expects an empty
    // board.
    summary = TraceSummary{};
    std::size_t lineNbr = 0;
    try {
        Rebuilder rebuild(summary);
        std::string line;
        bool ended = false;
        while (std::getline(in, line)) {
            ++lineNbr;
            // getline succeeds on a last line without a line end but sets eof, which marks a
            // record that may be only half written. A file ending in a line end does not come
            // here: the next getline fails instead.
            if (in.eof()) Fail("the last line is cut short (no line end)");
            if (ended) Fail("a record after the end record");
            if (Depth(line) > MAX_DEPTH) Fail("nested too deeply for a trace record");
            // With exceptions switched off, a syntax error gives a discarded value, which the next
            // line tests. An empty line fails this way too.
            const json record = json::parse(line, nullptr, false);
            if (record.is_discarded()) Fail("not a JSON record");
            if (!record.is_object()) Fail("not a JSON object");
            // Refers into `record`, which lives until the end of this pass and so covers the
            // listener call.
            const std::string& type = String(Get(record, "type"), "type");
            if (lineNbr == 1) {
                rebuild.Header(record);
            } else if (lineNbr == 2) {
                rebuild.Start(record);
            } else {
                rebuild.Event(type, record);
                ended = type == "end";
            }
            // Runs after the record has been applied, for header and start as well. The board is
            // passed by reference and changes with the next record, so a listener that needs it
            // later must copy it.
            if (listener) listener(type, summary.board);
        }
        // getline also stops on a read error; tested first, so that such an error is not reported
        // as a trace cut short.
        if (in.bad()) Fail("the file could not be read");
        if (!ended) {
            // Names the line that should have come next. An empty input gives 1 and a lone header
            // 2, both "before its start"; header and start alone give 3, "before its end record".
            ++lineNbr;
            Fail(lineNbr <= 2 ? "the trace ends before its start" : "the trace ends before its end record (cut short)");
        }
    } catch (const Broken& broken) {
        return OneLine(lineNbr, broken.why);
    } catch (const json::exception& e) {
        // Errors the library raises while values are read become an ordinary verdict on the
        // current line.
        return OneLine(lineNbr, e.what());
    } catch (const std::bad_alloc&) {
        return OneLine(lineNbr, "out of memory");
    }
    return "";
}

}  // namespace glim::trace
