/*
 * Records a match as text, one JSON object per line, so that it can be followed later event by
 * event. Open comes first; MatchStart then writes the rules and the starting state, the event
 * methods add their lines in the order they are called, and MatchEnd writes the result. The lines
 * are built in memory by the small helpers and go to the file at the start of a turn, at the end
 * of the match or when the buffer is large. The match state itself is read straight from the
 * engine's globals, so a method has to be called while they still hold what it reports. A failure
 * to write does not interrupt the match but is kept as an error text.
 */
#include "engine/GLIMTrace.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#ifndef GLIM_PROGRAM_VERSION
#define GLIM_PROGRAM_VERSION "2.1"
#endif

namespace glim {

namespace {

// 65536 bytes. End compares the buffer with it, and Open reserves twice as much, so that a line
// passing the limit seldom forces a new allocation.
constexpr std::size_t FLUSH_AT = 1 << 16;
// One link more than MAX_MOVE_LINKS, so a list just past that number is still written whole;
// BehaviourCall marks longer ones as cut.
constexpr CARDINAL MAX_TRACED_LINKS = MAX_MOVE_LINKS + 1;

const char* CampName(CampEn camp) { return camp == WHITE ? "WHITE" : "BLACK"; }

const char* ObjectName(ObjectEn o) {
    // The order must follow the values of ObjectEn, as the value is the index.
    static const char* const names[] = {"NO_EL", "APPLE", "BONUS", "MINE", "EATER", "GHOST", "HUNTER", "EXPLORER"};
    return o <= EXPLORER ? names[o] : "?";
}

// Has no range check of its own, so the caller must make sure that d is at most LEFT, as Dir does.
const char* DirName(DirEn d) {
    static const char* const names[] = {"UP", "RIGHT", "DOWN", "LEFT"};
    return names[d];
}

const char* EndName(MatchEndEn end) {
    switch (end) {
        case MatchEndEn::NONE: return "NONE";
        case MatchEndEn::DRAWING_REFUSED: return "DRAWING_REFUSED";
        case MatchEndEn::PLAYING: return "PLAYING";
        case MatchEndEn::NORMAL: return "NORMAL";
        case MatchEndEn::TEAM_FAILURE: return "TEAM_FAILURE";
        case MatchEndEn::ENGINE_FAILURE: return "ENGINE_FAILURE";
        case MatchEndEn::QUIT: return "QUIT";
    }
    return "?";
}

const char* WhereName(TeamCodeEn where) {
    switch (where) {
        case TeamCodeEn::NONE: return "NONE";
        case TeamCodeEn::BEHAVIOUR: return "BEHAVIOUR";
        case TeamCodeEn::MOVE_LL_CHECK: return "MOVE_LL_CHECK";
        case TeamCodeEn::MOVE_LL_DISPOSE: return "MOVE_LL_DISPOSE";
        case TeamCodeEn::INIT_TEAM: return "INIT_TEAM";
        case TeamCodeEn::END_TEAM: return "END_TEAM";
    }
    return "?";
}

void Number(std::string& out, std::uint64_t n) {
    // The largest 64-bit number has 20 digits, so the conversion always fits and its error code
    // need not be read.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The length of the valid UTF-8 sequence at `s` (of `n` bytes left), 0 when it is not one.
std::size_t Utf8Length(const unsigned char* s, std::size_t n) {
    std::size_t len;
    // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms,
    // and from 0xF5 on the values pass U+10FFFF; all of these fall through to 0.
    if (s[0] >= 0xC2 && s[0] <= 0xDF) len = 2;
    else if (s[0] >= 0xE0 && s[0] <= 0xEF) len = 3;
    else if (s[0] >= 0xF0 && s[0] <= 0xF4) len = 4;
    else return 0;
    // Checked before the following bytes are read, so a sequence cut off at the end of the text
    // never leads past it.
    if (len > n) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if (len == 3 && s[0] == 0xE0 && s[1] < 0xA0) return 0;
    // ED A0 80, for example, would be U+D800, the first surrogate.
    if (len == 3 && s[0] == 0xED && s[1] >= 0xA0) return 0;
    if (len == 4 && s[0] == 0xF0 && s[1] < 0x90) return 0;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (len == 4 && s[0] == 0xF4 && s[1] >= 0x90) return 0;
    return len;
}

// A JSON string of the `n` bytes at `text`: texts come from teams and may hold anything, so
// control characters are escaped and a byte that is not part of valid UTF-8 is written as the
// character of the same number (\u00XX).
void Text(std::string& out, const char* text, std::size_t n) {
    static const char HEX[] = "0123456789abcdef";
    out += '"';
    // Plain char may be signed; a byte such as 0xE9 would then be negative, and both the
    // comparisons and the index into HEX would go wrong.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x80) {
            const std::size_t len = Utf8Length(s + i, n - i);
            if (len == 0) {
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 15];
                ++i;
            } else {
                out.append(text + i, len);
                i += len;
            }
        } else {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 15];
            ++i;
        }
    }
    out += '"';
}

// Needs a zero-terminated text; character arrays that may be full to the last byte go through the
// version with a length.
void Text(std::string& out, const char* text) { Text(out, text, std::strlen(text)); }

template <std::size_t N>
void Name(std::string& out, const char (&name)[N]) {
    out += '"';
    out.append(name, N - 1);
    out += '"';
}

// Copies the name without escaping, so it suits only the program's own fixed names; texts from
// outside go through Text.
void Name(std::string& out, const char* name) {
    out += '"';
    out += name;
    out += '"';
}

// Written as [row,column], both counted from 1: row 3, column 7 gives [3,7].
void Pos(std::string& out, PosRc pos) {
    out += '[';
    Number(out, pos.x);
    out += ',';
    Number(out, pos.y);
    out += ']';
}

// Identifies a player by camp, type and number, as in ["WHITE","GHOST",2]; the events use it to
// refer to a player.
void PlRef(std::string& out, const PropRc& prop) {
    out += '[';
    Name(out, CampName(prop.camp));
    out += ',';
    Name(out, ObjectName(prop.plType));
    out += ',';
    Number(out, prop.id);
    out += ']';
}

// The directions in a team's moves can hold any value; one that is not a side is written as its
// number, so the mistake stays visible in the trace.
void Dir(std::string& out, DirEn dir) {
    if (dir <= LEFT) Name(out, DirName(dir));
    else Number(out, dir);
}

// The fields of a player state after "pl": position and counters.
void PlState(std::string& out, const PropRc& prop) {
    // Starts without a comma, unlike Field, since in the list of players it comes first in its
    // object; Birth puts the comma in front itself.
    out += "\"pl\":";
    PlRef(out, prop);
    out += ",\"pos\":";
    Pos(out, prop.pos);
    out += ",\"moves\":";
    Number(out, prop.nbrMoves);
    out += ",\"apples\":";
    Number(out, prop.nbrApples);
    out += ",\"walls\":";
    Number(out, prop.nbrWalls);
}

void Bool(std::string& out, bool b) { out += b ? "true" : "false"; }

// Begins with a comma, so something must already stand in the object. After Begin that is the
// type; in a nested object the first key is written by hand.
void Field(std::string& out, const char* name) {
    out += ",\"";
    out += name;
    out += "\":";
}

}  // namespace

// Lines still in the buffer are written first, so a match that was broken off keeps its last
// events.
TraceWriter::~TraceWriter() {
    if (file_ != nullptr) {
        Flush();
        std::fclose(file_);
    }
}

bool TraceWriter::Open(const std::string& path) {
    // Kept for the messages of later errors and for reopening the file in MatchStart.
    path_ = path;
    out_.reserve(2 * FLUSH_AT);
    // Mode "wb" empties an existing file and keeps line ends as a single line feed on every
    // platform.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TraceWriter::Begin(const char* type) {
    out_ += "{\"type\":\"";
    out_ += type;
    out_ += '"';
}

void TraceWriter::End() {
    out_ += "}\n";
    // Tested only after a complete line, so a write never splits an event on purpose.
    if (out_.size() >= FLUSH_AT) Flush();
}

// Passes the buffer to the system, with fflush so that nothing stays behind in the C library. The
// first error is kept, as later ones tend to follow from it, and the buffer is emptied even after
// a failure so that it cannot grow through the whole match.
void TraceWriter::Flush() {
    if (file_ == nullptr || out_.empty()) return;
    if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size() || std::fflush(file_) != 0) {
        if (error_.empty()) error_ = path_ + ": " + std::strerror(errno);
    }
    out_.clear();
}

// Begins the record with two lines: the header with teams, arena and modes, and the start with
// players, elements, walls and points. The players and the arena must therefore be in place before
// the call.
void TraceWriter::MatchStart(const TeamsAr& teams) {
    if (file_ == nullptr) return;
    if (started_ || complete_) {
        // A second match in the same file replaces the first.
        out_.clear();
        if (std::freopen(path_.c_str(), "wb", file_) == nullptr) {
            // A failed freopen has already closed the stream; the null pointer keeps Flush and the
            // destructor from using it again.
            file_ = nullptr;
            error_ = path_ + ": " + std::strerror(errno);
            return;
        }
    }
    started_ = true;
    complete_ = false;

    Begin("header");
    out_ += ",\"format\":\"glim-trace\",\"version\":";
    Number(out_, TRACE_FORMAT_VERSION);
    out_ += ",\"program\":\"glim " GLIM_PROGRAM_VERSION "\",\"teams\":[";
    for (CampEn camp : {WHITE, BLACK}) {
        const TraceTeamInfo& info = info_[camp];
        if (camp == BLACK) out_ += ',';
        out_ += "{\"camp\":";
        Name(out_, CampName(camp));
        out_ += ",\"name\":";
        // The name may fill its array without a terminating zero, hence the bounded length.
        Text(out_, teams[camp].name.data(), strnlen(teams[camp].name.data(), STRING_LEN));
        out_ += ",\"code\":";
        if (info.code.empty()) out_ += "null";
        else Text(out_, info.code.c_str());
        out_ += ",\"plugin\":";
        // The whole entry is null only when both parts are missing; with just one known, the
        // object is written and the other part is null.
        if (info.pluginFile.empty() && info.pluginSha256.empty()) {
            out_ += "null";
        } else {
            out_ += "{\"file\":";
            if (info.pluginFile.empty()) out_ += "null";
            else Text(out_, info.pluginFile.c_str());
            out_ += ",\"sha256\":";
            if (info.pluginSha256.empty()) out_ += "null";
            else Text(out_, info.pluginSha256.c_str());
            out_ += '}';
        }
        out_ += '}';
    }
    out_ += "],\"arena\":{\"height\":";
    Number(out_, gConf.arenaHeight);
    out_ += ",\"width\":";
    Number(out_, gConf.arenaWidth);
    out_ += ",\"drawing\":[";
    // Lines of walls and lines of cells alternate, with a wall line at both ends, so an arena of
    // height 10 has 21 lines; the width follows the same rule.
    for (CARDINAL row = 0; row <= 2 * gConf.arenaHeight; ++row) {
        if (row != 0) out_ += ',';
        Text(out_, gConf.arena[row], strnlen(gConf.arena[row], 2 * gConf.arenaWidth + 1));
    }
    out_ += "]},\"seed\":";
    Number(out_, gConf.gameNbr);
    Field(out_, "plElFromInput");
    Bool(out_, gConf.plElFromInput);
    out_ += ",\"mode\":{\"pushEnterToContinue\":";
    Bool(out_, gMode.pushEnterToContinue);
    Field(out_, "showPlByPl");
    Bool(out_, gMode.showPlByPl);
    Field(out_, "showDetails");
    Bool(out_, gMode.showDetails);
    Field(out_, "showArenaInTextMode");
    Bool(out_, gMode.showArenaInTextMode);
    Field(out_, "dontShowGUI");
    Bool(out_, gMode.dontShowGUI);
    Field(out_, "onlyShowStatistics");
    Bool(out_, gMode.onlyShowStatistics);
    Field(out_, "GUI_RefreshInterval");
    char interval[32];
    std::snprintf(interval, sizeof interval, "%g", static_cast<double>(gMode.GUI_RefreshInterval));
    out_ += interval;
    Field(out_, "realRandom");
    Bool(out_, gMode.realRandom);
    Field(out_, "dontPushEnterToFinish");
    Bool(out_, gMode.dontPushEnterToFinish);
    Field(out_, "fullChaos");
    Bool(out_, gMode.fullChaos);
    out_ += '}';
    End();

    Begin("start");
    out_ += ",\"players\":[";
    for (const PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
        // The head of the list is the only player without a comma in front.
        if (pl != gPls) out_ += ',';
        out_ += '{';
        PlState(out_, pl->prop);
        out_ += '}';
    }
    out_ += "],\"elements\":[";
    // Empty cells are skipped, so the loop counters cannot tell which entry is the first.
    bool first = true;
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            const ObjectEn el = gArena[x][y].el;
            if (el == NO_EL) continue;
            if (!first) out_ += ',';
            first = false;
            out_ += '[';
            Name(out_, ObjectName(el));
            out_ += ',';
            Number(out_, x);
            out_ += ',';
            Number(out_, y);
            out_ += ']';
        }
    }
    out_ += "],\"walls\":[";
    for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
        if (x != 1) out_ += ',';
        out_ += '[';
        for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
            if (y != 1) out_ += ',';
            const DirAr<bool>& w = gArena[x][y].walls;
            // One number holds the four sides: UP adds 1, RIGHT 2, DOWN 4 and LEFT 8. A cell with
            // walls above and on the left gives 9, a closed one 15.
            Number(out_, (w[UP] ? 1u : 0u) | (w[RIGHT] ? 2u : 0u) | (w[DOWN] ? 4u : 0u) | (w[LEFT] ? 8u : 0u));
        }
        out_ += ']';
    }
    out_ += "],\"points\":[";
    Number(out_, gPoints[WHITE]);
    out_ += ',';
    Number(out_, gPoints[BLACK]);
    out_ += ']';
    End();
}

void TraceWriter::TurnStart(CARDINAL turn) {
    if (!Recording()) return;
    // What was played so far reaches the file, so a program that ends abruptly (a team that
    // crashes) leaves the trace of all turns before.
    Flush();
    Begin("turn");
    Field(out_, "turn");
    Number(out_, turn);
    End();
}

void TraceWriter::Birth(const PlRc& pl) {
    if (!Recording()) return;
    Begin("birth");
    out_ += ',';
    PlState(out_, pl.prop);
    End();
}

void TraceWriter::ElementPut(ObjectEn el, PosRc pos, PutWhyEn why) {
    if (!Recording()) return;
    Begin("put");
    Field(out_, "el");
    Name(out_, ObjectName(el));
    Field(out_, "pos");
    Pos(out_, pos);
    Field(out_, "why");
    // Any reason other than birth and scatter is written as "bonus", so a new value of PutWhyEn
    // needs its own case here.
    Name(out_, why == PutWhyEn::BIRTH ? "birth" : why == PutWhyEn::SCATTER ? "scatter" : "bonus");
    End();
}

void TraceWriter::ElementTaken(ObjectEn el, PosRc pos) {
    if (!Recording()) return;
    Begin("take");
    Field(out_, "el");
    Name(out_, ObjectName(el));
    Field(out_, "pos");
    Pos(out_, pos);
    End();
}

void TraceWriter::PlayerTurn(const PlRc& pl) {
    if (!Recording()) return;
    Begin("play");
    Field(out_, "pl");
    PlRef(out_, pl.prop);
    End();
}

// Records one call of a team's procedure from both sides: the properties and the view it was
// given, then the moves, mines, time and failure that came out of it. The view pointer must not be
// null, while moves and failure may be.
void TraceWriter::BehaviourCall(const BehaviourCallRc& call) {
    if (!Recording()) return;
    const PropRc& p = call.prop;
    Begin("call");
    Field(out_, "pl");
    PlRef(out_, p);
    out_ += ",\"prop\":{\"pos\":";
    Pos(out_, p.pos);
    Field(out_, "moves");
    Number(out_, p.nbrMoves);
    Field(out_, "apples");
    Number(out_, p.nbrApples);
    Field(out_, "walls");
    Number(out_, p.nbrWalls);
    Field(out_, "killed");
    Bool(out_, p.wasKilled);
    out_ += "},\"view\":[";
    for (std::size_t i = 0; i < call.view->size(); ++i) {
        const ViewRc& v = (*call.view)[i];
        if (i != 0) out_ += ',';
        out_ += '[';
        Name(out_, ObjectName(v.what));
        out_ += ',';
        Name(out_, CampName(v.camp));
        out_ += ',';
        Number(out_, v.id);
        out_ += ',';
        Number(out_, v.pos.x);
        out_ += ',';
        Number(out_, v.pos.y);
        out_ += ']';
    }
    out_ += "],\"moves\":[";
    CARDINAL links = 0;
    const MoveRc* m = call.moves;
    // The list is built by a team and may be endless or run in a circle, so the count limits the
    // walk as well as the null at its end.
    for (; m != nullptr && links < MAX_TRACED_LINKS; m = m->next, ++links) {
        if (links != 0) out_ += ',';
        out_ += '[';
        Dir(out_, m->dir);
        // A link has one entry for a plain move and two when a wall is put: ["UP"] or
        // ["UP","LEFT"].
        if (m->putWall) {
            out_ += ',';
            Dir(out_, m->putWallDir);
        }
        out_ += ']';
    }
    out_ += ']';
    // A link left over after the loop means that the limit stopped it. With a list of
    // MAX_MOVE_LINKS + 2 links, the last one is missing and the mark is set.
    if (m != nullptr) out_ += ",\"cut\":true";
    if (call.nbrMines != 0) {
        out_ += ",\"mines\":[";
        for (CARDINAL i = 0; i < call.nbrMines; ++i) {
            if (i != 0) out_ += ',';
            Pos(out_, call.mines[i]);
        }
        out_ += ']';
    }
    Field(out_, "cpu_ns");
    Number(out_, call.cpuNs);
    if (call.failure != nullptr) {
        Field(out_, "failure");
        Text(out_, call.failure);
    }
    End();
}

void TraceWriter::ViewShown() {
    // KillPl sets the current player to null when it deletes that ghost, and then there is nobody
    // to name.
    if (!Recording() || gPlNow == nullptr) return;
    Begin("shown");
    Field(out_, "pl");
    PlRef(out_, gPlNow->prop);
    End();
}

void TraceWriter::Step(const PlRc& pl, DirEn dir, PosRc from, PosRc to) {
    if (!Recording()) return;
    Begin("step");
    Field(out_, "pl");
    PlRef(out_, pl.prop);
    Field(out_, "dir");
    Dir(out_, dir);
    Field(out_, "from");
    Pos(out_, from);
    Field(out_, "to");
    Pos(out_, to);
    End();
}

void TraceWriter::Jump(const PlRc& pl, PosRc from, PosRc to) {
    if (!Recording()) return;
    Begin("jump");
    Field(out_, "pl");
    PlRef(out_, pl.prop);
    Field(out_, "from");
    Pos(out_, from);
    Field(out_, "to");
    Pos(out_, to);
    End();
}

void TraceWriter::Kill(const PlRc& victim, const PlRc* killer, PosRc pos) {
    if (!Recording()) return;
    Begin("kill");
    Field(out_, "pl");
    PlRef(out_, victim.prop);
    Field(out_, "by");
    // A reader must accept two forms here: a player as an array, or the plain string "MINE".
    if (killer != nullptr) PlRef(out_, killer->prop);
    else Name(out_, "MINE");
    Field(out_, "pos");
    Pos(out_, pos);
    End();
}

void TraceWriter::Explosion(PosRc pos) {
    if (!Recording()) return;
    Begin("explosion");
    Field(out_, "pos");
    Pos(out_, pos);
    End();
}

// DestroyWallsAndGiveToOpp reports a wall once, from one of its two cells; whoever replays the
// trace has to change the neighbour's opposite side as well.
void TraceWriter::WallChange(PosRc pos, DirEn dir, bool isNowWall) {
    if (!Recording()) return;
    Begin("wall");
    Field(out_, "pos");
    Pos(out_, pos);
    Field(out_, "dir");
    Dir(out_, dir);
    Field(out_, "on");
    Bool(out_, isNowWall);
    End();
}

// Gives the values after the change, not the differences, so a reader can simply replace what it
// had.
void TraceWriter::Counters(const PlRc& pl) {
    if (!Recording()) return;
    Begin("pl");
    Field(out_, "pl");
    PlRef(out_, pl.prop);
    Field(out_, "moves");
    Number(out_, pl.prop.nbrMoves);
    Field(out_, "apples");
    Number(out_, pl.prop.nbrApples);
    Field(out_, "walls");
    Number(out_, pl.prop.nbrWalls);
    End();
}

// For a kill the source is the type of the victim, or MINE; the new total is written beside the
// gain, so a reader need not add up.
void TraceWriter::Score(CampEn camp, ObjectEn source, CARDINAL add, CARDINAL total) {
    if (!Recording()) return;
    Begin("score");
    Field(out_, "camp");
    Name(out_, CampName(camp));
    Field(out_, "for");
    Name(out_, ObjectName(source));
    Field(out_, "add");
    Number(out_, add);
    Field(out_, "points");
    Number(out_, total);
    End();
}

bool TraceWriter::Comment(const CommentRc& comment) {
    if (!Recording()) return false;
    Begin("comment");
    Field(out_, "line");
    Number(out_, comment.line);
    Field(out_, "text");
    Text(out_, comment.text);
    Field(out_, "team");
    Bool(out_, comment.team);
    End();
    // With true, GiveComment would take the comment as shown and leave out its own output to the
    // console.
    return false;  // recorded, not shown
}

void TraceWriter::MatchEnd(const MatchOutcomeRc& outcome) {
    if (!Recording()) return;
    Begin("end");
    out_ += ",\"outcome\":{\"end\":";
    Name(out_, EndName(outcome.end));
    Field(out_, "where");
    Name(out_, WhereName(outcome.where));
    Field(out_, "camp");
    Name(out_, CampName(outcome.camp));
    Field(out_, "kind");
    // Only player types are named; any other value means that the outcome belongs to no player
    // type.
    if (outcome.kind >= EATER && outcome.kind <= EXPLORER) Name(out_, ObjectName(outcome.kind));
    else out_ += "null";
    Field(out_, "message");
    Text(out_, outcome.message, strnlen(outcome.message, OUTCOME_MESSAGE_LEN));
    out_ += '}';
    Field(out_, "turn");
    Number(out_, gTurnCtr);
    out_ += ",\"points\":[";
    Number(out_, gPoints[WHITE]);
    out_ += ',';
    Number(out_, gPoints[BLACK]);
    out_ += ']';
    Field(out_, "winner");
    // The winner is set by WrStatistics, so it is used only after a normal end.
    if (outcome.end == MatchEndEn::NORMAL) Name(out_, CampName(gStatistics.winnerCamp));
    else out_ += "null";
    out_ += ",\"scored\":{";
    for (CampEn camp : {WHITE, BLACK}) {
        if (camp == BLACK) out_ += ',';
        Name(out_, CampName(camp));
        out_ += ":{";
        static constexpr ObjectEn SOURCES[] = {APPLE, EATER, EXPLORER, GHOST, BONUS, MINE};
        for (ObjectEn source : SOURCES) {
            // The comma test relies on APPLE being the first source.
            if (source != APPLE) out_ += ',';
            Name(out_, ObjectName(source));
            out_ += ':';
            Number(out_, gStatistics.pointsScored[camp][source]);
        }
        out_ += '}';
    }
    out_ += '}';
    End();
    Flush();
    started_ = false;
    // Set after the last Flush, as that write can still fail; a trace with any error does not
    // count as complete.
    complete_ = error_.empty();
}

}  // namespace glim
