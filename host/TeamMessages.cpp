/*
 * Turns calls and replies into length-prefixed binary frames and back into records. Encoding runs
 * through a Writer, which leaves room for the header, appends the fields and fills in the length
 * last; decoding runs through a Reader over the message without its header. Nothing in the bytes
 * names a field, so each encoder and its decoder must handle the same fields in the same order,
 * and a change to one needs the same change in the other. The type byte comes first because it
 * selects the fields that follow. A decoder that returns false may already have overwritten part
 * of its record, which must then not be used.
 */
#include "host/TeamMessages.h"

#include <cstring>
#include <type_traits>

namespace glim::host {

namespace {

// Plain values are written as their bytes: both ends are the same build on the same machine.
class Writer {
public:
    // Clearing first lets a caller reuse one string for many messages. The zero bytes hold the
    // header's place until Finish.
    explicit Writer(std::string& out) : out_(out) {
        out_.clear();
        out_.append(FRAME_HEADER, '\0');
    }
    // The assertion keeps out strings and vectors, whose bytes would be pointers; those go through
    // PutText or a count followed by the items.
    template <typename T> void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutBytes(const void* data, std::size_t len) { out_.append(static_cast<const char*>(data), len); }
    void PutText(const std::string& text) {
        Put(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }
    // Writes the frame's length in front.
    void Finish() {
        // The length leaves out the header itself. A SANDBOX reply has 1 type byte and a 4-byte
        // call number: the string holds 9 bytes and the length says 5, the same frame OnSandbox
        // builds by hand.
        const std::uint32_t len = static_cast<std::uint32_t>(out_.size() - FRAME_HEADER);
        std::memcpy(out_.data(), &len, FRAME_HEADER);
    }

private:
    // The caller's string, held by reference: it must outlive the Writer.
    std::string& out_;
};

// Every read is checked against the message's end: a short or inflated message is refused, never
// read past.
class Reader {
public:
    Reader(const char* data, std::size_t len) : at_(data), end_(data + len) {}
    // A truth value comes as a byte: any byte but 0 is TRUE (a byte of another value is never
    // taken for a bool, whose other values are undefined).
    bool Get(bool& value) {
        std::uint8_t byte = 0;
        if (!Get(byte)) return false;
        value = byte != 0;
        return true;
    }
    // Chosen over the general template for bool arrays, so that their elements also pass through
    // the byte-to-truth conversion.
    template <std::size_t N> bool Get(bool (&values)[N]) {
        for (bool& v : values)
            if (!Get(v)) return false;
        return true;
    }
    template <typename T> bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Compares sizes instead of advancing the pointer first, so no pointer beyond the end is
        // ever formed. On failure neither the value nor the position changes.
        if (static_cast<std::size_t>(end_ - at_) < sizeof value) return false;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool GetBytes(void* data, std::size_t len) {
        if (static_cast<std::size_t>(end_ - at_) < len) return false;
        std::memcpy(data, at_, len);
        at_ += len;
        return true;
    }
    bool GetText(std::string& text) {
        std::uint32_t n = 0;
        if (!Get(n) || static_cast<std::size_t>(end_ - at_) < n) return false;
        text.assign(at_, n);
        at_ += n;
        return true;
    }
    // Reads a count and refuses it if that many items of at least itemSize bytes (not 0) cannot
    // fit in the rest, so a forged count cannot cause a huge resize. Dividing avoids the overflow
    // a product could have: with 20 bytes left and items of 9, 20 / 9 = 2, so a count of 3 fails.
    bool GetCount(std::uint32_t& n, std::size_t itemSize) {
        return Get(n) && static_cast<std::size_t>(end_ - at_) / itemSize >= n;
    }
    bool AtEnd() const { return at_ == end_; }

private:
    // Never passes end_, which keeps the difference of the two non-negative when it is cast to an
    // unsigned size.
    const char* at_;
    const char* end_;
};

// An enum read as raw bytes can hold a value that names neither camp.
bool ValidCamp(CampEn camp) { return camp == WHITE || camp == BLACK; }

void PutWorld(Writer& w, const WorldRc& world) {
    w.Put(world.arenaHeight);
    w.Put(world.arenaWidth);
    w.PutBytes(world.cells, sizeof world.cells);
    w.Put(world.turn);
    w.Put(world.points);
    w.Put(world.seed);
    w.Put(world.pseudoRandom);
    w.Put(world.mode);
    w.Put(world.hasPlayer);
    w.Put(world.player);
    w.Put(static_cast<std::uint32_t>(world.ghosts.size()));
    for (const GhostRc& g : world.ghosts) w.Put(g);
    w.Put(world.nbrMines);
    w.Put(world.mines);
    w.Put(world.hasConf);
    // Written only when the flag just before it is true; GetWorld reads that flag to know whether
    // a configuration follows.
    if (world.hasConf) w.Put(world.conf);
}

bool GetWorld(Reader& r, WorldRc& world) {
    std::uint32_t ghosts = 0;
    if (!r.Get(world.arenaHeight) || !r.Get(world.arenaWidth) || !r.GetBytes(world.cells, sizeof world.cells) ||
        !r.Get(world.turn) || !r.Get(world.points) || !r.Get(world.seed) || !r.Get(world.pseudoRandom) ||
        !r.Get(world.mode) || !r.Get(world.hasPlayer) || !r.Get(world.player) || !r.GetCount(ghosts, sizeof(GhostRc)))
        return false;
    if (world.arenaHeight > MAX_ARENA_HEIGHT || world.arenaWidth > MAX_ARENA_WIDTH) return false;
    world.ghosts.resize(ghosts);
    for (GhostRc& g : world.ghosts)
        if (!r.Get(g) || !ValidCamp(g.camp)) return false;
    // ApplyWorld copies nbrMines entries out of the fixed mines array, so a larger count would
    // read beyond it.
    if (!r.Get(world.nbrMines) || !r.Get(world.mines) || world.nbrMines > NBR_MOVES_EXPLORER || !r.Get(world.hasConf))
        return false;
    // Without a configuration, world.conf keeps whatever it held before; hasConf tells the caller
    // whether to use it.
    return !world.hasConf || r.Get(world.conf);
}

}  // namespace

void EncodeCall(const CallRc& call, std::string& out) {
    Writer w(out);
    w.Put(call.type);
    PutWorld(w, call.world);
    switch (call.type) {
        case CallEn::START:
            w.Put(call.camp);
            w.Put(call.opponent);
            break;
        case CallEn::BEHAVIOUR:
            w.Put(call.prop);
            w.Put(static_cast<std::uint32_t>(call.view.size()));
            for (const ViewEntryRc& v : call.view) w.Put(v);
            break;
        case CallEn::END: w.Put(call.weWin); break;
    }
    w.Finish();
}

// Fills the fields of the received type and leaves those of the other types as they were, which
// matters because the host decodes each call into the same record.
bool DecodeCall(const char* data, std::size_t len, CallRc& call) {
    Reader r(data, len);
    if (!r.Get(call.type) || !GetWorld(r, call.world)) return false;
    switch (call.type) {
        case CallEn::START:
            if (!r.Get(call.camp) || !r.Get(call.opponent) || !ValidCamp(call.camp)) return false;
            break;
        case CallEn::BEHAVIOUR: {
            std::uint32_t n = 0;
            if (!r.Get(call.prop) || !r.GetCount(n, sizeof(ViewEntryRc))) return false;
            call.view.resize(n);
            for (ViewEntryRc& v : call.view)
                if (!r.Get(v)) return false;
            break;
        }
        case CallEn::END:
            if (!r.Get(call.weWin)) return false;
            break;
        // The type is a raw byte, so values outside the enum, such as 0 or 9, arrive here.
        default: return false;
    }
    // Leftover bytes mean the two sides disagree on the layout, so the message is refused even
    // though each field could be read.
    return r.AtEnd();
}

void EncodeReply(const ReplyRc& reply, std::string& out) {
    Writer w(out);
    w.Put(reply.type);
    switch (reply.type) {
        case ReplyEn::READY:
            w.Put(reply.version);
            w.Put(reply.name);
            w.Put(reply.kinds);
            w.Put(reply.hasInit);
            w.Put(reply.hasEnd);
            break;
        case ReplyEn::DONE:
        // Both types share one layout, so a FAILED reply still carries its lists, if only as zero
        // counts.
        case ReplyEn::FAILED:
            w.Put(static_cast<std::uint32_t>(reply.outputs.size()));
            for (const OutputRc& o : reply.outputs) {
                w.Put(o.comment);
                w.Put(o.line);
                w.PutText(o.text);
            }
            w.Put(reply.errorLines);
            w.Put(reply.seed);
            w.Put(reply.nbrMines);
            w.Put(reply.mines);
            w.Put(reply.hasMoves);
            w.Put(static_cast<std::uint32_t>(reply.moves.size()));
            for (const MoveLinkRc& m : reply.moves) w.Put(m);
            w.PutText(reply.message);
            w.Put(reply.outOfMemory);
            w.Put(reply.loadFailure);
            break;
        case ReplyEn::SANDBOX: w.Put(reply.syscall); break;
    }
    w.Finish();
}

bool DecodeReply(const char* data, std::size_t len, ReplyRc& reply) {
    Reader r(data, len);
    if (!r.Get(reply.type)) return false;
    switch (reply.type) {
        case ReplyEn::READY:
            if (!r.Get(reply.version) || !r.Get(reply.name) || !r.Get(reply.kinds) || !r.Get(reply.hasInit) ||
                !r.Get(reply.hasEnd))
                return false;
            break;
        case ReplyEn::DONE:
        case ReplyEn::FAILED: {
            std::uint32_t n = 0;
            // The smallest output is a flag, a line number and the length of an empty text: 1 + 4
            // + 4 = 9 bytes.
            if (!r.GetCount(n, sizeof(bool) + 2 * sizeof(std::uint32_t))) return false;
            reply.outputs.resize(n);
            for (OutputRc& o : reply.outputs)
                if (!r.Get(o.comment) || !r.Get(o.line) || !r.GetText(o.text)) return false;
            // n is reused here for the number of links. A list of exactly MAX_REPLY_LINKS (1001)
            // passes, one of 1002 is refused.
            if (!r.Get(reply.errorLines) || !r.Get(reply.seed) || !r.Get(reply.nbrMines) || !r.Get(reply.mines) ||
                reply.nbrMines > NBR_MOVES_EXPLORER || !r.Get(reply.hasMoves) || !r.GetCount(n, sizeof(MoveLinkRc)) ||
                n > MAX_REPLY_LINKS)
                return false;
            reply.moves.resize(n);
            for (MoveLinkRc& m : reply.moves)
                if (!r.Get(m)) return false;
            if (!r.GetText(reply.message) || !r.Get(reply.outOfMemory) || !r.Get(reply.loadFailure)) return false;
            break;
        }
        case ReplyEn::SANDBOX:
            if (!r.Get(reply.syscall)) return false;
            break;
        default: return false;
    }
    return r.AtEnd();
}

}  // namespace glim::host
