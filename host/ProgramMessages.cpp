/*
 * Turns a CallRc into one line of JSON for a team program, and the line the program answers with
 * into a ReplyRc. EncodeCallLine writes through one LineWriter, which the helpers for positions,
 * players, the game and the world share, so the text grows in call order. DecodeReplyLine parses a
 * line, chooses a reader by `first` and by the reply word, and the readers check presence, type
 * and range before they store a value. A refusal comes out as false with its reason in `why`.
 * Decoding needs the call as well, because mines and comments are completed from what it brought.
 */
#include "host/ProgramMessages.h"

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace glim::host {

namespace {

// In these three tables a word's index is the enum value it stands for, so their order must follow
// the enums. The lengths 2 and 8 are repeated where EnumValue is called and must change with the
// tables.
const char* const CAMP_WORDS[] = {"white", "black"};
const char* const KIND_WORDS[] = {"none", "apple", "bonus", "mine", "eater", "ghost", "hunter", "explorer"};
const char* const DIR_WORDS[] = {"up", "right", "down", "left"};

// A call is written by hand rather than through a document tree: it is the hot path of every
// behaviour call, and its shape is fixed.
class LineWriter {
public:
    // Empties the caller's string first, so nothing of an earlier line remains. The writer keeps
    // only a reference, so the string must outlive it.
    explicit LineWriter(std::string& out) : out_(out) { out_.clear(); }
    // Leaves the comma state alone, so it suits only text outside the JSON structure, such as the
    // final newline.
    void Raw(const char* text) { out_ += text; }
    // The key is copied without escaping, so it must be plain text without quotes or backslashes.
    // Clearing the flag keeps the value that follows from getting a comma after the colon.
    void Key(const char* key) {
        if (needComma_) out_ += ',';
        out_ += '"';
        out_ += key;
        out_ += "\":";
        needComma_ = false;
    }
    // Writes no comma of its own: inside a list, Item must come first, and inside an object, Key.
    void Open(char c) {
        out_ += c;
        needComma_ = false;
    }
    void Close(char c) {
        out_ += c;
        needComma_ = true;
    }
    // Must precede each list element after the first; before the first it does nothing, because
    // Open has cleared the flag.
    void Item() {
        if (needComma_) out_ += ',';
        needComma_ = false;
    }
    void Number(std::uint64_t n) {
        // The largest 64-bit value has 20 digits, so it fits with its terminating zero.
        char buf[24];
        const int len = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(n));
        out_.append(buf, static_cast<std::size_t>(len));
        needComma_ = true;
    }
    void Real(double value) {
        char buf[32];
        // Nine significant digits are enough to bring any float back exactly; 0.25 is written as
        // 0.25 and 2.0 as 2.
        const int len = std::snprintf(buf, sizeof buf, "%.9g", value);
        out_.append(buf, static_cast<std::size_t>(len));
        needComma_ = true;
    }
    void Bool(bool b) {
        out_ += b ? "true" : "false";
        needComma_ = true;
    }
    void Null() {
        out_ += "null";
        needComma_ = true;
    }
    // A text of bytes: every byte outside printable ASCII is written as \u00XX, so a drawing or a
    // team name in any 8-bit encoding reaches the team byte for byte (as the code points 0-255).
    void Text(const char* text, std::size_t len) {
        static const char HEX[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c >= 0x20 && c < 0x7f) {
                out_ += static_cast<char>(c);
            } else {
                out_ += "\\u00";
                out_ += HEX[c >> 4];
                out_ += HEX[c & 15];
            }
        }
        out_ += '"';
        needComma_ = true;
    }
    void Word(const char* word) { Text(word, std::strlen(word)); }

private:
    std::string& out_;
    // TRUE once a value or a closing bracket has been written; the next Key or Item turns it into
    // a comma. Open('['), Number(3), Item(), Number(5), Close(']') gives [3,5].
    bool needComma_ = false;
};

// Gives null for a value beyond the table, which EnumValue takes as the sign to write the number.
const char* Word(const char* const* words, std::size_t n, unsigned value) { return value < n ? words[value] : nullptr; }

// A camp or a kind as its word; a value outside the words (never sent by the engine) as its number.
void EnumValue(LineWriter& w, const char* const* words, std::size_t n, unsigned value) {
    const char* word = Word(words, n, value);
    if (word != nullptr) w.Word(word);
    else w.Number(value);
}

void Pos(LineWriter& w, PosRc pos) {
    w.Open('[');
    w.Number(pos.x);
    w.Item();
    w.Number(pos.y);
    w.Close(']');
}

// Serves both the world's "current" player and the "player" of a behaviour call, so a change of
// shape shows in both places.
void Prop(LineWriter& w, const PropRc& p) {
    w.Open('{');
    w.Key("camp");
    EnumValue(w, CAMP_WORDS, 2, p.camp);
    w.Key("kind");
    EnumValue(w, KIND_WORDS, 8, p.plType);
    w.Key("id");
    w.Number(p.id);
    w.Key("pos");
    Pos(w, p.pos);
    w.Key("moves");
    w.Number(p.nbrMoves);
    w.Key("apples");
    w.Number(p.nbrApples);
    w.Key("walls");
    w.Number(p.nbrWalls);
    w.Key("wasKilled");
    w.Bool(p.wasKilled);
    w.Close('}');
}

// Length of a text in a fixed array of n bytes: it stops at the first zero byte, or at n when the
// text fills the array and has no terminator.
std::size_t TextLength(const char* text, std::size_t n) { return ::strnlen(text, n); }

void Game(LineWriter& w, const GameConfRc& conf, const GameModeRc& mode) {
    w.Open('{');
    w.Key("arena");
    w.Open('[');
    // All DRAWING_ROWS rows are sent, whatever arenaHeight says; an unused row with a leading zero
    // byte becomes an empty string.
    for (std::size_t row = 0; row < DRAWING_ROWS; ++row) {
        w.Item();
        w.Text(conf.arena[row], TextLength(conf.arena[row], DRAWING_COLS));
    }
    w.Close(']');
    w.Key("arenaHeight");
    w.Number(conf.arenaHeight);
    w.Key("arenaWidth");
    w.Number(conf.arenaWidth);
    w.Key("plElFromInput");
    w.Bool(conf.plElFromInput);
    w.Key("gameNbr");
    w.Number(conf.gameNbr);
    w.Key("mode");
    w.Open('{');
    const std::pair<const char*, bool> flags[] = {
        {"pushEnterToContinue", mode.pushEnterToContinue}, {"showPlByPl", mode.showPlByPl},
        {"showDetails", mode.showDetails}, {"showArenaInTextMode", mode.showArenaInTextMode},
        {"dontShowGUI", mode.dontShowGUI}, {"onlyShowStatistics", mode.onlyShowStatistics},
        {"realRandom", mode.realRandom}, {"dontPushEnterToFinish", mode.dontPushEnterToFinish},
        {"fullChaos", mode.fullChaos}};
    for (const auto& [key, value] : flags) {
        w.Key(key);
        w.Bool(value);
    }
    w.Key("GUI_RefreshInterval");
    w.Real(mode.GUI_RefreshInterval);
    w.Key("playInteractively");
    w.Open('[');
    // One inner list per camp, each with a flag per kind from EATER to EXPLORER. The array is
    // indexed by the kind itself, unlike reply.kinds in ReadReady, which starts at EATER.
    for (int camp = WHITE; camp <= BLACK; ++camp) {
        w.Item();
        w.Open('[');
        for (int kind = EATER; kind <= EXPLORER; ++kind) {
            w.Item();
            w.Bool(mode.playInteractively[camp][kind]);
        }
        w.Close(']');
    }
    w.Close(']');
    w.Close('}');
    w.Close('}');
}

// Adds its members to an object the caller has already opened and must close. Here x counts rows
// up to the height and y counts columns up to the width.
void World(LineWriter& w, const WorldRc& world) {
    static const char HEX[] = "0123456789abcdef";
    w.Key("turn");
    w.Number(world.turn);
    w.Key("points");
    w.Open('[');
    w.Number(world.points[WHITE]);
    w.Item();
    w.Number(world.points[BLACK]);
    w.Close(']');
    w.Key("seed");
    w.Number(world.seed);
    w.Key("pseudoRandom");
    w.Bool(world.pseudoRandom);
    w.Key("height");
    w.Number(world.arenaHeight);
    w.Key("width");
    w.Number(world.arenaWidth);
    // One string per row: a hexadecimal digit per cell for its walls, and '1' per cell in view.
    char row[MAX_ARENA_WIDTH];
    w.Key("walls");
    w.Open('[');
    for (CARDINAL x = 0; x < world.arenaHeight; ++x) {
        // The low four bits of a cell give one digit: 5 is written as '5', 10 as 'a'. The buffer
        // has no terminator, so Text gets the width as its length, and the width must not exceed
        // MAX_ARENA_WIDTH.
        for (CARDINAL y = 0; y < world.arenaWidth; ++y) row[y] = HEX[world.cells[x][y] & 15u];
        w.Item();
        w.Text(row, world.arenaWidth);
    }
    w.Close(']');
    w.Key("inView");
    w.Open('[');
    for (CARDINAL x = 0; x < world.arenaHeight; ++x) {
        for (CARDINAL y = 0; y < world.arenaWidth; ++y) row[y] = (world.cells[x][y] & CELL_IN_VIEW) != 0 ? '1' : '0';
        w.Item();
        w.Text(row, world.arenaWidth);
    }
    w.Close(']');
    w.Key("ghosts");
    w.Open('[');
    for (const GhostRc& g : world.ghosts) {
        w.Item();
        w.Open('[');
        EnumValue(w, CAMP_WORDS, 2, g.camp);
        w.Item();
        w.Number(g.id);
        w.Close(']');
    }
    w.Close(']');
    w.Key("mines");
    w.Open('[');
    for (CARDINAL i = 0; i < world.nbrMines; ++i) {
        w.Item();
        Pos(w, world.mines[i]);
    }
    w.Close(']');
    // "current" is always present, null when there is no player, whereas "game" is left out
    // entirely when the call carries no configuration.
    w.Key("current");
    if (world.hasPlayer) Prop(w, world.player);
    else w.Null();
    if (world.hasConf) {
        w.Key("game");
        Game(w, world.conf, world.mode);
    }
}

using nlohmann::json;

// Accepts whole numbers from 0 to 4294967295 and leaves `out` alone otherwise. The parser stores
// 7.0 as a floating-point number, so it is refused, as are negative numbers and texts.
bool ReadCard(const json& value, std::uint32_t& out) {
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<long long>() >= 0)) return false;
    const unsigned long long n = value.get<unsigned long long>();
    // Checked before narrowing: 4294967296 would otherwise turn into 0.
    if (n > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(n);
    return true;
}

// A direction: its word, or a number 0-255 (a faulty value is the engine's to find, as in a C++ team).
bool ReadDir(const json& value, std::uint8_t& out) {
    // A word must match the table exactly, in lower case; an unknown word is refused, although an
    // out-of-range number such as 9 is passed on.
    if (value.is_string()) {
        for (std::uint8_t d = UP; d <= LEFT; ++d)
            if (value.get_ref<const std::string&>() == DIR_WORDS[d]) {
                out = d;
                return true;
            }
        return false;
    }
    std::uint32_t n = 0;
    if (!ReadCard(value, n) || n > 255) return false;
    out = static_cast<std::uint8_t>(n);
    return true;
}

// The size is tested before the elements are read, since indexing a constant list past its end is
// undefined. Whether the position lies inside the arena is not checked here.
bool ReadPos(const json& value, PosRc& pos) {
    return value.is_array() && value.size() == 2 && ReadCard(value[0], pos.x) && ReadCard(value[1], pos.y);
}

// Returns false so that a reader can record its reason and give up in one statement.
bool Fail(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// Each key is tested with contains before it is read, because operator[] on a constant object
// requires the key to exist; the other readers keep to this too.
bool ReadReady(const json& j, ReplyRc& reply, std::string& why) {
    reply.type = ReplyEn::READY;
    std::uint32_t version = 0;
    if (!j.contains("version") || !ReadCard(j["version"], version)) return Fail(why, "its ready line has no \"version\" number");
    reply.version = version;
    // TRUE here means only that the version was read: name and kinds are still unset, so the
    // caller must compare reply.version before using them.
    if (version != PROTOCOL_VERSION) return true;  // the caller names both versions
    if (!j.contains("name") || !j["name"].is_string()) return Fail(why, "its ready line has no \"name\" text");
    const std::string& name = j["name"].get_ref<const std::string&>();
    if (name.empty()) return Fail(why, "its ready line gives an empty \"name\"");
    reply.name = MakeString(name.c_str());
    if (!j.contains("players") || !j["players"].is_array())
        return Fail(why, "its ready line has no \"players\" list (the kinds it plays: \"eater\", \"ghost\", \"hunter\", \"explorer\")");
    for (const json& k : j["players"]) {
        bool known = false;
        for (int kind = EATER; kind <= EXPLORER; ++kind)
            if (k.is_string() && k.get_ref<const std::string&>() == KIND_WORDS[kind]) {
                // The slot counts from EATER, so "eater" sets kinds[0]. A kind named twice sets
                // the same flag again, and an empty list leaves every flag unset.
                reply.kinds[kind - EATER] = true;
                known = true;
            }
        if (!known) return Fail(why, "its ready line names a player kind it cannot play: " + k.dump());
    }
    // The ready line has no say in these: a team program is taken to have both a start and an end
    // procedure.
    reply.hasInit = reply.hasEnd = true;
    return true;
}

bool ReadOutcome(const json& j, const CallRc& call, ReplyRc& reply, std::string& why) {
    // The generator's state after the call.
    if (!j.contains("seed") || !ReadCard(j["seed"], reply.seed)) return Fail(why, "its reply has no \"seed\" number");
    // Console text and comments, in the order the team wrote them.
    if (j.contains("output")) {
        const json& out = j["output"];
        if (!out.is_array()) return Fail(why, "its reply's \"output\" is not a list");
        std::size_t kept = 0;
        for (const json& o : out) {
            OutputRc item;
            // Exactly one member is required, so an entry with both "text" and "comment" is
            // refused instead of one being dropped.
            if (o.is_object() && o.size() == 1 && o.contains("text") && o["text"].is_string()) {
                item.text = o["text"].get<std::string>();
            } else if (o.is_object() && o.size() == 1 && o.contains("comment") && o["comment"].is_string()) {
                item.comment = true;
                // A comment carries the camp of the player the call was about; the program does
                // not send it.
                item.line = call.prop.camp;
                item.text = o["comment"].get<std::string>();
            } else {
                return Fail(why, "its reply's \"output\" holds an entry that is neither {\"text\": ...} nor {\"comment\": ...}");
            }
            kept += item.text.size();
            // The limit applies to the sum over all entries, counted in bytes after the JSON
            // escapes are decoded.
            if (kept > CONSOLE_TEXT_LIMIT) return Fail(why, "its reply's console text is larger than any call may write");
            reply.outputs.push_back(std::move(item));
        }
    }
    std::uint32_t errors = 0;
    if (j.contains("errors") && !ReadCard(j["errors"], errors)) return Fail(why, "its reply's \"errors\" is not a count");
    reply.errorLines[2] = errors;
    // The mine positions named during the call, after those the call brought.
    reply.nbrMines = call.world.nbrMines;
    for (CARDINAL i = 0; i < call.world.nbrMines; ++i) reply.mines[i] = call.world.mines[i];
    if (j.contains("mines")) {
        const json& mines = j["mines"];
        if (!mines.is_array()) return Fail(why, "its reply's \"mines\" is not a list");
        for (const json& m : mines) {
            PosRc pos{};
            if (!ReadPos(m, pos)) return Fail(why, "its reply's \"mines\" holds an entry that is not [x, y]");
            // Tested before the write, and against the total including the mines the call brought,
            // so the array index stays below NBR_MOVES_EXPLORER.
            if (reply.nbrMines >= NBR_MOVES_EXPLORER) return Fail(why, "its reply names more mine positions than a turn has");
            reply.mines[reply.nbrMines++] = pos;
        }
    }
    return true;
}

bool ReadMoves(const json& j, ReplyRc& reply, std::string& why) {
    // No "moves" or null leaves hasMoves false, meaning no list at all; an empty list sets it true
    // with zero links. The two reach the caller as different answers.
    if (!j.contains("moves") || j["moves"].is_null()) return true;
    const json& moves = j["moves"];
    if (!moves.is_array()) return Fail(why, "its reply's \"moves\" is neither a list nor null");
    reply.hasMoves = true;
    for (const json& m : moves) {
        // Entries past the limit are dropped without being looked at, so a malformed one there
        // does not fail the reply.
        if (reply.moves.size() == MAX_REPLY_LINKS) break;  // the engine reads no further
        MoveLinkRc link{};
        if (!m.is_object() || !m.contains("dir") || !ReadDir(m["dir"], link.dir))
            return Fail(why, "its reply's \"moves\" holds an entry without a \"dir\" (\"up\", \"right\", \"down\", \"left\")");
        // A null "wall" counts as no wall, the same as leaving it out.
        if (m.contains("wall") && !m["wall"].is_null()) {
            link.putWall = 1;
            if (!ReadDir(m["wall"], link.putWallDir))
                return Fail(why, "its reply's \"moves\" holds a \"wall\" that is not a direction");
        }
        reply.moves.push_back(link);
    }
    return true;
}

}  // namespace

// Every call has the same frame: the call word, the world, then the members of its type. The
// switch on the type comes twice because the world is written between the two parts.
void EncodeCallLine(const CallRc& call, std::string& out) {
    LineWriter w(out);
    w.Open('{');
    w.Key("call");
    switch (call.type) {
        case CallEn::START: w.Word("start"); break;
        case CallEn::BEHAVIOUR: w.Word("behaviour"); break;
        case CallEn::END: w.Word("end"); break;
    }
    World(w, call.world);
    switch (call.type) {
        case CallEn::START:
            w.Key("camp");
            EnumValue(w, CAMP_WORDS, 2, call.camp);
            w.Key("opponent");
            // The opponent's name sits in a fixed array of STRING_LEN bytes and may fill it, hence
            // the bounded length.
            w.Text(call.opponent.data(), TextLength(call.opponent.data(), STRING_LEN));
            break;
        case CallEn::BEHAVIOUR:
            w.Key("player");
            Prop(w, call.prop);
            w.Key("view");
            w.Open('[');
            for (const ViewEntryRc& v : call.view) {
                w.Item();
                w.Open('{');
                w.Key("what");
                EnumValue(w, KIND_WORDS, 8, v.what);
                w.Key("camp");
                EnumValue(w, CAMP_WORDS, 2, v.camp);
                w.Key("id");
                w.Number(v.id);
                w.Key("pos");
                Pos(w, v.pos);
                w.Close('}');
            }
            w.Close(']');
            break;
        case CallEn::END:
            w.Key("win");
            w.Bool(call.weWin);
            break;
    }
    w.Close('}');
    // The newline ends the message; it is the only raw one in the line.
    w.Raw("\n");
}

// With `first` set only a "ready" line is accepted and `call` is not used; afterwards only "done"
// or "failed". For example, {"reply":"done","seed":7,"moves":[{"dir":"up"}]} gives DONE, seed 7
// and one link without a wall. On false, `reply` may be partly filled and only `why` counts.
bool DecodeReplyLine(const std::string& line, bool first, const CallRc& call, ReplyRc& reply, std::string& why) {
    reply = ReplyRc{};
    // The last argument turns off exceptions: malformed text comes back as a discarded value,
    // tested next.
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Fail(why, "it wrote a line that is not a JSON object");
    if (!j.contains("reply") || !j["reply"].is_string()) return Fail(why, "it wrote a line without a \"reply\"");
    const std::string& type = j["reply"].get_ref<const std::string&>();
    if (first) {
        if (type != "ready") return Fail(why, "its first line is not its \"ready\" line");
        return ReadReady(j, reply, why);
    }
    if (type == "done") {
        reply.type = ReplyEn::DONE;
    } else if (type == "failed") {
        reply.type = ReplyEn::FAILED;
        if (j.contains("message") && j["message"].is_string()) reply.message = j["message"].get<std::string>();
        if (reply.message.empty()) reply.message = "the team's code failed";
    } else {
        return Fail(why, "it wrote a \"reply\" that is neither \"done\" nor \"failed\": \"" + type + "\"");
    }
    // Read for a failed call too, so a "failed" line also needs its "seed", and the console text
    // and mines from before the failure are kept. Moves are then ignored.
    if (!ReadOutcome(j, call, reply, why)) return false;
    return reply.type == ReplyEn::FAILED || ReadMoves(j, reply, why);
}

}  // namespace glim::host
