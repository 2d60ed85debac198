// Generated arenas. Every decision is made in 64-bit unsigned arithmetic from the seed alone: the
// draws come from splitmix64 and are mapped to a range by rejection, so the drawing of a seed is
// the same whatever the compiler, the library or the machine.
#include "tools/TournamentArenaGen.h"

#include <cctype>
#include <utility>
#include <vector>

namespace glim::tournament {

namespace {

// splitmix64: a 64-bit state stepped by a fixed odd constant and mixed.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // Uniform in 0..n-1 (n > 0): draws below 2^64 mod n are thrown away, so every remainder is
    // equally likely.
    std::uint64_t Below(std::uint64_t n) {
        const std::uint64_t skip = (0 - n) % n;
        for (;;) {
            const std::uint64_t x = Next();
            if (x >= skip) return x % n;
        }
    }

private:
    std::uint64_t state_;
};

// The cells' sets of the maze being carved: which cells are joined by open sides.
class CellSets {
public:
    explicit CellSets(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i) parent_[i] = i;
    }
    std::size_t Find(std::size_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void Join(std::size_t a, std::size_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) parent_[a > b ? a : b] = a < b ? a : b;
    }

private:
    std::vector<std::size_t> parent_;
};

// An inner side between two cells, and the side it falls on after half a turn around the centre.
struct InnerSideRc {
    std::size_t a, b;      // cells, numbered row by row from 0
    std::size_t image;     // the turned side's number
};

bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= max;
}

}  // namespace

std::string GeneratedArenaId(const GeneratedArenaRc& g) {
    std::string id = "gen:";
    id += std::to_string(g.seed);
    if (g.height != GEN_DEFAULT_HEIGHT || g.width != GEN_DEFAULT_WIDTH)
        id += std::string(":") + std::to_string(g.height) + "x" + std::to_string(g.width);
    return id;
}

bool IsGeneratedArenaWord(const std::string& word) { return word.rfind("gen:", 0) == 0; }

bool CheckGeneratedSize(CARDINAL height, CARDINAL width, std::string& error) {
    if (height >= GEN_MIN_HEIGHT && height <= MAX_ARENA_HEIGHT && width >= GEN_MIN_WIDTH && width <= MAX_ARENA_WIDTH)
        return true;
    error = "a generated arena is " + std::to_string(GEN_MIN_HEIGHT) + " to " + std::to_string(MAX_ARENA_HEIGHT) +
            " cells high and " + std::to_string(GEN_MIN_WIDTH) + " to " + std::to_string(MAX_ARENA_WIDTH) +
            " cells wide, not " + std::to_string(height) + " x " + std::to_string(width);
    return false;
}

bool ParseGeneratedArena(const std::string& word, GeneratedArenaRc& g, std::string& error) {
    const std::string expected = "'" + word + "': expected gen:SEED or gen:SEED:HxW (SEED from 1 to " +
                                 std::to_string(GEN_MAX_SEED) + ", H from " + std::to_string(GEN_MIN_HEIGHT) + " to " +
                                 std::to_string(MAX_ARENA_HEIGHT) + ", W from " + std::to_string(GEN_MIN_WIDTH) +
                                 " to " + std::to_string(MAX_ARENA_WIDTH) + ")";
    if (!IsGeneratedArenaWord(word)) {
        error = expected;
        return false;
    }
    const std::string rest = word.substr(4);
    const std::size_t colon = rest.find(':');
    std::uint64_t seed = 0, height = GEN_DEFAULT_HEIGHT, width = GEN_DEFAULT_WIDTH;
    bool sound = ParseNumber(rest.substr(0, colon), GEN_MAX_SEED, seed) && seed >= 1;
    if (sound && colon != std::string::npos) {
        const std::string size = rest.substr(colon + 1);
        const std::size_t x = size.find('x');
        sound = x != std::string::npos && ParseNumber(size.substr(0, x), MAX_ARENA_HEIGHT, height) &&
                ParseNumber(size.substr(x + 1), MAX_ARENA_WIDTH, width) && height >= GEN_MIN_HEIGHT &&
                width >= GEN_MIN_WIDTH;
    }
    if (!sound) {
        error = expected;
        return false;
    }
    g.seed = static_cast<std::uint32_t>(seed);
    g.height = static_cast<CARDINAL>(height);
    g.width = static_cast<CARDINAL>(width);
    return true;
}

ArenaEntry GenerateArena(const GeneratedArenaRc& g) {
    const std::size_t H = g.height, W = g.width, cells = H * W;
    // Sides between row neighbours first (row x, columns y and y+1), then between column
    // neighbours (rows x and x+1, column y); rows and columns from 0 here.
    const std::size_t rowSides = H * (W - 1);
    auto rowSide = [&](std::size_t x, std::size_t y) { return x * (W - 1) + y; };
    auto columnSide = [&](std::size_t x, std::size_t y) { return rowSides + x * W + y; };
    std::vector<InnerSideRc> sides;
    for (std::size_t x = 0; x < H; ++x)
        for (std::size_t y = 0; y + 1 < W; ++y)
            sides.push_back({x * W + y, x * W + y + 1, rowSide(H - 1 - x, W - 2 - y)});
    for (std::size_t x = 0; x + 1 < H; ++x)
        for (std::size_t y = 0; y < W; ++y)
            sides.push_back({x * W + y, (x + 1) * W + y, columnSide(H - 2 - x, W - 1 - y)});

    std::vector<bool> open(sides.size(), false);
    std::size_t opened = 0;
    CellSets sets(cells);
    // A side is opened together with its turned image, so both camps see the same maze.
    auto openPair = [&](std::size_t s) {
        for (std::size_t t : {s, sides[s].image}) {
            if (open[t]) continue;
            open[t] = true;
            ++opened;
            sets.Join(sides[t].a, sides[t].b);
        }
    };
    // Both inner sides of every home cell are open: a home is never a dead end.
    openPair(rowSide(0, 0));
    openPair(columnSide(0, 0));
    openPair(rowSide(0, W - 2));
    openPair(columnSide(0, W - 1));

    Draws draws(g.seed);
    std::vector<std::size_t> order;
    for (std::size_t s = 0; s < sides.size(); ++s)
        if (s <= sides[s].image && !open[s]) order.push_back(s);
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[draws.Below(i)]);

    // A spanning maze: a pair is opened when either of its sides joins two parts still apart.
    // Every pair is looked at once and parts only grow, so at the end every cell is reached.
    for (std::size_t s : order) {
        const InnerSideRc& side = sides[s];
        const InnerSideRc& image = sides[side.image];
        if (sets.Find(side.a) != sets.Find(side.b) || sets.Find(image.a) != sets.Find(image.b)) openPair(s);
    }
    // Loops: further walls opened, in the same drawn order, until the maze has from a fifth to
    // three tenths as many independent loops as cells (a pair may open one more).
    const std::size_t wanted = cells / 5 + draws.Below(cells / 10 + 1);
    for (std::size_t s : order) {
        if (opened + 1 >= cells + wanted) break;  // loops = open sides - cells + 1
        if (!open[s]) openPair(s);
    }

    ArenaEntry arena;
    arena.id = GeneratedArenaId(g);
    arena.generated = true;
    GameConfRc& conf = arena.conf;
    conf.arenaHeight = g.height;
    conf.arenaWidth = g.width;
    conf.plElFromInput = false;
    conf.gameNbr = g.seed;
    for (std::size_t r = 0; r <= 2 * H; ++r) {
        for (std::size_t c = 0; c <= 2 * W; ++c) {
            char ch = ' ';
            if (r % 2 == 0 && c % 2 == 0) ch = '+';
            else if (r == 0 || r == 2 * H) ch = '-';
            else if (c == 0 || c == 2 * W) ch = '|';
            else if (r % 2 == 1 && c % 2 == 0) ch = open[rowSide((r - 1) / 2, c / 2 - 1)] ? ' ' : '|';
            else if (r % 2 == 0 && c % 2 == 1) ch = open[columnSide(r / 2 - 1, (c - 1) / 2)] ? ' ' : '-';
            conf.arena[r][c] = ch;
        }
    }
    return arena;
}

std::string DrawingText(const ArenaEntry& arena) {
    std::string text;
    for (CARDINAL r = 0; r <= 2 * arena.conf.arenaHeight; ++r) {
        text.append(arena.conf.arena[r], 2 * arena.conf.arenaWidth + 1);
        text += '\n';
    }
    return text;
}

}  // namespace glim::tournament
