// Generated arenas: one seed, one drawing, on every machine; every drawing sound for the game,
// open from both homes, the same from either camp, with walls and loops in their ranges; and the
// command line that prints them, plays them and replays their matches.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tools/Tournament.h"
#include "tools/TournamentArenaGen.h"
#include "tools/TournamentInternal.h"
#include "tests/tools/TableTimingMask.h"

namespace glim::tournament {
namespace {

// ---------------------------------------------------------------------------------------------
// The drawing as the game reads it: walls from the wall positions, cells from 1.

struct ShapeRc {
    int innerSides = 0, innerWalls = 0;
    int loops = 0;                 // independent loops: open sides - cells + parts
    bool reachedFromWhite = false, reachedFromBlack = false;
    bool homesOpen = false;        // both inner sides of every home cell open
    bool symmetric = false;        // the same after half a turn around the centre
    bool openOutsideSafeAreas = false;  // a cell beyond 3 steps of every corner has an open side
};

ShapeRc Measure(const GameConfRc& conf) {
    const int H = static_cast<int>(conf.arenaHeight), W = static_cast<int>(conf.arenaWidth);
    auto wall = [&](int x, int y, DirEn d) {  // x row, y column, from 1
        switch (d) {
            case UP: return conf.arena[2 * x - 2][2 * y - 1] != ' ';
            case DOWN: return conf.arena[2 * x][2 * y - 1] != ' ';
            case LEFT: return conf.arena[2 * x - 1][2 * y - 2] != ' ';
            default: return conf.arena[2 * x - 1][2 * y] != ' ';
        }
    };
    ShapeRc s;
    int open = 0;
    for (int x = 1; x <= H; ++x) {
        for (int y = 1; y <= W; ++y) {
            if (y < W) {
                ++s.innerSides;
                wall(x, y, RIGHT) ? ++s.innerWalls : ++open;
            }
            if (x < H) {
                ++s.innerSides;
                wall(x, y, DOWN) ? ++s.innerWalls : ++open;
            }
        }
    }
    auto reach = [&](int x0, int y0) {
        std::vector<bool> seen(static_cast<std::size_t>(H * W), false);
        std::deque<std::pair<int, int>> todo{{x0, y0}};
        seen[static_cast<std::size_t>((x0 - 1) * W + y0 - 1)] = true;
        int count = 1;
        while (!todo.empty()) {
            const auto [x, y] = todo.front();
            todo.pop_front();
            const std::pair<DirEn, std::pair<int, int>> steps[] = {
                {UP, {x - 1, y}}, {DOWN, {x + 1, y}}, {LEFT, {x, y - 1}}, {RIGHT, {x, y + 1}}};
            for (const auto& [d, to] : steps) {
                if (wall(x, y, d)) continue;
                const auto at = static_cast<std::size_t>((to.first - 1) * W + to.second - 1);
                if (seen[at]) continue;
                seen[at] = true;
                ++count;
                todo.push_back(to);
            }
        }
        return count;
    };
    const int fromWhite = reach(1, 1);
    s.reachedFromWhite = fromWhite == H * W;
    s.reachedFromBlack = reach(H, W) == H * W;
    s.loops = open - H * W + (s.reachedFromWhite ? 1 : 2);  // at least two parts otherwise
    s.homesOpen = !wall(1, 1, RIGHT) && !wall(1, 1, DOWN) && !wall(1, W, LEFT) && !wall(1, W, DOWN) &&
                  !wall(H, 1, RIGHT) && !wall(H, 1, UP) && !wall(H, W, LEFT) && !wall(H, W, UP);
    s.symmetric = true;
    for (int r = 0; r <= 2 * H; ++r)
        for (int c = 0; c <= 2 * W; ++c)
            if (conf.arena[r][c] != conf.arena[2 * H - r][2 * W - c]) s.symmetric = false;
    for (int x = 1; x <= H; ++x) {
        for (int y = 1; y <= W; ++y) {
            const bool farFromHomes = x - 1 + y - 1 > 3 && x - 1 + W - y > 3 && H - x + y - 1 > 3 && H - x + W - y > 3;
            if (farFromHomes && (!wall(x, y, UP) || !wall(x, y, DOWN) || !wall(x, y, LEFT) || !wall(x, y, RIGHT)))
                s.openOutsideSafeAreas = true;
        }
    }
    return s;
}

MoveRc* NeverPlays(PropRc, ViewRc*) { return nullptr; }

// ---------------------------------------------------------------------------------------------
// One seed, one drawing.

TEST(ArenaGen, ASeedDrawsThisVeryMazeWhateverTheMachine) {
    // A change here changes the arenas that records name: it takes a new generator version.
    ASSERT_EQ(ARENA_GENERATOR_VERSION, 1);
    struct Case {
        GeneratedArenaRc g;
        std::string id, drawing;
    };
    const Case cases[] = {
        {{7, 10, 20}, "gen:7",
         "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+\n"
         "|   |     |   |                     |   |\n"
         "+ + + +-+ + + + + + +-+-+-+-+ + + +-+ + +\n"
         "|       | |     |       | |           | |\n"
         "+-+ +-+ +-+-+-+ + + +-+ + + + + + + +-+ +\n"
         "|             | |   | |   | | | |     | |\n"
         "+ + +-+ +-+-+-+ + + + +-+ + +-+ +-+ + + +\n"
         "| |     | |           | | |   |         |\n"
         "+-+-+-+ + + + + + + +-+ +-+ +-+ + + + + +\n"
         "| |   |   |   |               |     |   |\n"
         "+ + +-+ +-+ + + + + + + + + + +-+ +-+ + +\n"
         "|   |     |               |   |   |   | |\n"
         "+ + + + + +-+ +-+ +-+ + + + + + + +-+-+-+\n"
         "|         |   | | |           | |     | |\n"
         "+ + + +-+ +-+ + +-+ + + + +-+-+-+ +-+ + +\n"
         "| |     | | | |   | |   | |             |\n"
         "+ +-+ + + + + + + +-+ + + +-+-+-+ +-+ +-+\n"
         "| |           | |       |     | |       |\n"
         "+ + +-+ + + +-+-+-+-+ + + + + + +-+ + + +\n"
         "|   |                     |   |     |   |\n"
         "+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+\n"},
        {{7, 5, 5}, "gen:7:5x5",
         "+-+-+-+-+-+\n"
         "|   |     |\n"
         "+ +-+-+-+ +\n"
         "|         |\n"
         "+ + + + + +\n"
         "|   | |   |\n"
         "+ + + + + +\n"
         "|         |\n"
         "+ +-+-+-+ +\n"
         "|     |   |\n"
         "+-+-+-+-+-+\n"},
    };
    for (const Case& c : cases) {
        const ArenaEntry arena = GenerateArena(c.g);
        EXPECT_EQ(arena.id, c.id);
        EXPECT_TRUE(arena.generated);
        EXPECT_FALSE(arena.fromFile);
        EXPECT_EQ(DrawingText(arena), c.drawing) << c.id;
        EXPECT_EQ(arena.conf.arenaHeight, c.g.height);
        EXPECT_EQ(arena.conf.arenaWidth, c.g.width);
        EXPECT_EQ(arena.conf.gameNbr, c.g.seed);
        EXPECT_FALSE(arena.conf.plElFromInput);
        EXPECT_EQ(arena.conf.arena[2 * c.g.height + 1][0], '\0');
    }
}

// Every seed of a table of sizes: the game's checks pass for teams with every kind, every cell is
// reached from both homes, both camps see the same maze, and walls and loops stay in range.
TEST(ArenaGen, EverySeedGivesASoundOpenSymmetricMazeWithWallsAndLoopsInRange) {
    TeamRc full{};
    for (int k = EATER; k <= EXPLORER; ++k) full.players[k] = &NeverPlays;
    struct Size {
        CARDINAL height, width;
        std::uint32_t seeds;
    };
    const Size sizes[] = {{10, 20, 1000}, {5, 5, 200}, {5, 20, 200}, {10, 5, 200}, {7, 11, 200}, {9, 13, 200}};
    for (const Size& size : sizes) {
        std::set<std::string> drawings;
        for (std::uint32_t seed = 1; seed <= size.seeds; ++seed) {
            const ArenaEntry arena = GenerateArena({seed, size.height, size.width});
            const std::string where = arena.id;
            std::string messages;
            ASSERT_TRUE(CheckArena(arena, full, full, messages)) << where << "\n" << messages;
            const ShapeRc s = Measure(arena.conf);
            ASSERT_TRUE(s.reachedFromWhite && s.reachedFromBlack) << where;
            ASSERT_TRUE(s.homesOpen) << where;
            ASSERT_TRUE(s.symmetric) << where;
            ASSERT_TRUE(s.openOutsideSafeAreas) << where;
            // Walls: from a fifth to two fifths of the inner sides. Loops: from a fifth of the
            // cells to three tenths of them, and a pair opened together may add one more.
            const int cells = static_cast<int>(size.height * size.width);
            ASSERT_GE(5 * s.innerWalls, s.innerSides) << where;
            ASSERT_LE(5 * s.innerWalls, 2 * s.innerSides) << where;
            ASSERT_GE(s.loops, cells / 5) << where;
            ASSERT_LE(s.loops, cells * 3 / 10 + 2) << where;
            drawings.insert(DrawingText(arena));
        }
        // Seeds give their own mazes (a 5 x 5 arena has few, some seeds share one).
        EXPECT_GE(drawings.size() * 20, size.seeds * 19u) << size.height << "x" << size.width;
    }
}

TEST(ArenaGen, NamesReadBackAndFaultyNamesAreRefused) {
    struct Good {
        std::string word;
        GeneratedArenaRc g;
        std::string id;
    };
    const Good goods[] = {{"gen:7", {7, 10, 20}, "gen:7"},
                          {"gen:7:5x9", {7, 5, 9}, "gen:7:5x9"},
                          {"gen:7:10x20", {7, 10, 20}, "gen:7"},
                          {"gen:007", {7, 10, 20}, "gen:7"},
                          {"gen:4294967295:10x5", {4294967295u, 10, 5}, "gen:4294967295:10x5"}};
    for (const Good& c : goods) {
        GeneratedArenaRc g;
        std::string error;
        ASSERT_TRUE(ParseGeneratedArena(c.word, g, error)) << c.word << ": " << error;
        EXPECT_EQ(g.seed, c.g.seed) << c.word;
        EXPECT_EQ(g.height, c.g.height) << c.word;
        EXPECT_EQ(g.width, c.g.width) << c.word;
        EXPECT_EQ(GeneratedArenaId(g), c.id);
        EXPECT_TRUE(IsGeneratedArenaWord(c.word));
    }
    for (const char* word : {"gen:", "gen:0", "gen:4294967296", "gen:99999999999", "gen:-1", "gen: 7", "gen:x",
                             "gen:7:", "gen:7:10", "gen:7:10x", "gen:7:x20", "gen:7:4x20", "gen:7:10x4",
                             "gen:7:11x20", "gen:7:10x21", "gen:7:5x5:1", "gen:7:5X5", "gen:7:+5x5"}) {
        GeneratedArenaRc g;
        std::string error;
        EXPECT_FALSE(ParseGeneratedArena(word, g, error)) << word;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("'") + word + "': expected gen:SEED or gen:SEED:HxW"), std::string::npos)
            << error;
    }
    EXPECT_FALSE(IsGeneratedArenaWord("arenas/gen:7"));
}

// ---------------------------------------------------------------------------------------------
// The command line, as a user types it, in a folder of its own.

class ArenaGenCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "glim_arenagen_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { (void)std::system(("rm -rf '" + folder_ + "'").c_str()); }

    struct RunRc {
        int status = -1;
        std::string out, err;
    };
    // Runs `args` (shell words) with the built program, standard output (into `stdoutPath` when
    // given) and error apart.
    RunRc Run(const std::string& args, const std::string& stdoutPath = "") {
        const std::string out = stdoutPath.empty() ? folder_ + "/.out" : stdoutPath, err = folder_ + "/.err";
        const std::string command = "cd '" + folder_ + "' && '" + std::string(GLIM_TOURNAMENT_PROGRAM) + "' " + args +
                                    " >'" + out + "' 2>'" + err + "' </dev/null";
        const int raw = std::system(("sh -c " + ShellWord(command)).c_str());
        RunRc r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = stdoutPath.empty() ? Read(out) : "";
        r.err = Read(err);
        return r;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path.front() == '/' ? path : folder_ + "/" + path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }
    // A replay's report without its last line, the time it took.
    static std::string WithoutTime(const std::string& report) {
        const std::size_t at = report.rfind("Time : ");
        return at == std::string::npos ? report : report.substr(0, at);
    }

    std::string folder_;
};

TEST_F(ArenaGenCommands, ThePrintedDrawingIsAnArenaFileThatPlaysAndReplaysAsTheGeneratedArena) {
    const RunRc printed = Run("arena --generate 1");
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, DrawingText(GenerateArena({1})));
    Write("one.txt", printed.out);
    EXPECT_EQ(Run("arena --generate 7 --height 5 --width 5").out, DrawingText(GenerateArena({7, 5, 5})));

    // The file's game number is 1, as the seed's: both tournaments play the same games.
    const RunRc gen = Run("--teams KWS,KWM,VL --generated 1 --json gen.json --no-progress -j 2");
    const RunRc file = Run("--teams KWS,KWM,VL --arena-file one.txt --json file.json --no-progress -j 2");
    ASSERT_EQ(gen.status, 0) << gen.err;
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(MaskCallTimes(gen.out), MaskCallTimes(file.out));
    const auto genJson = nlohmann::json::parse(Read("gen.json"));
    const auto fileJson = nlohmann::json::parse(Read("file.json"));
    ASSERT_EQ(genJson.at("records").size(), 9u);
    ASSERT_EQ(fileJson.at("records").size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const auto& g = genJson["records"][i];
        const auto& f = fileJson["records"][i];
        EXPECT_EQ(g.at("arena"), "gen:1");
        for (const char* side : {"white", "black"})
            for (const char* field : {"code", "score", "apples", "bonuses", "kills", "mines", "calls"})
                EXPECT_EQ(g.at(side).at(field), f.at(side).at(field)) << i << " " << side << " " << field;
    }

    // The recorded replay of a match on gen:1 and the replay on the file tell the same match.
    const std::string replay = genJson["records"][5].at("replay").get<std::string>();
    ASSERT_EQ(replay.rfind(std::string(PROGRAM) + " replay ", 0), 0u) << replay;
    EXPECT_NE(replay.find(" --arena gen:1 --seed 1 --generator 1"), std::string::npos) << replay;
    const RunRc fromRecord = Run(replay.substr(std::string(PROGRAM).size() + 1) + " --headless");
    ASSERT_EQ(fromRecord.status, 0) << fromRecord.err;
    const std::string white = genJson["records"][5]["white"].at("code"), black = genJson["records"][5]["black"].at("code");
    const RunRc fromFile = Run("replay --white " + white + " --black " + black + " --arena one.txt --seed 1 --headless");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_NE(fromRecord.out.find("wins with"), std::string::npos) << fromRecord.out;
    EXPECT_EQ(WithoutTime(fromRecord.out), WithoutTime(fromFile.out));
    const auto score = genJson["records"][5]["white"].at("score").get<unsigned>();
    EXPECT_NE(fromRecord.out.find(" " + std::to_string(score) + " point"), std::string::npos) << fromRecord.out;
}

TEST_F(ArenaGenCommands, GeneratedArenasComeAfterTheChosenOnesAndTheirVersionIsPartOfTheRun) {
    // Alone, they replace the built-in arenas.
    const RunRc alone = Run("--teams KWS,KWM --no-self --generated 2 --json two.json --no-progress -j 2");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto two = nlohmann::json::parse(Read("two.json"));
    std::vector<std::string> arenas;
    for (const auto& r : two.at("records")) arenas.push_back(r.at("arena"));
    EXPECT_EQ(arenas, (std::vector<std::string>{"gen:1", "gen:1", "gen:2", "gen:2"}));
    EXPECT_EQ(two["records"][2].at("seed"), 2);
    EXPECT_EQ(two["run"].at("options"), "--teams KWS,KWM --generated 2 (generator 1) --seeds 1 --no-self");

    // After built-in arenas and files.
    Write("seven.txt", DrawingText(GenerateArena({7})));
    const RunRc mixed = Run("--teams KWS --generated 1 --arenas 3 --arena-file seven.txt --json mixed.json --no-progress");
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    const auto m = nlohmann::json::parse(Read("mixed.json"));
    ASSERT_EQ(m.at("records").size(), 3u);
    EXPECT_EQ(m["records"][0].at("arena"), "3");
    EXPECT_NE(m["records"][1].at("arena").get<std::string>().find("seven.txt"), std::string::npos);
    EXPECT_EQ(m["records"][2].at("arena"), "gen:1");

    // Records of another generator version are another run: not resumed, not merged.
    std::string other = Read("two.json");
    const std::string version = "(generator 1)";
    other.replace(other.find(version), version.size(), "(generator 2)");
    Write("other.json", other);
    const RunRc resumed = Run("--teams KWS,KWM --no-self --generated 2 --resume other.json --no-progress");
    EXPECT_EQ(resumed.status, STATUS_REFUSED);
    EXPECT_NE(resumed.err.find("holds the records of another run"), std::string::npos) << resumed.err;
    EXPECT_EQ(Read("other.json"), other);
    const RunRc merged = Run("merge two.json other.json");
    EXPECT_EQ(merged.status, STATUS_REFUSED);
    EXPECT_NE(merged.err.find("holds matches of another run"), std::string::npos) << merged.err;
}

TEST_F(ArenaGenCommands, FaultySeedsSizesAndNamesAreRefusedWithOneLine) {
    struct Case {
        std::string args, inMessage;
    };
    const Case cases[] = {
        {"arena --generate 0", "--generate: Value 0 not in range 1 to 4294967295"},
        {"arena --generate 4294967296", "--generate: Value 4294967296 not in range"},
        {"arena --generate seven", "--generate"},
        {"arena --generate 3 --height 4", "--height: Value 4 not in range 5 to 10"},
        {"arena --generate 3 --height 11", "--height: Value 11 not in range 5 to 10"},
        {"arena --generate 3 --width 21", "--width: Value 21 not in range 5 to 20"},
        {"arena", "--generate is required"},
        {"--generated 0", "--generated: Value 0 not in range 1 to 1000"},
        {"--generated 1001", "--generated: Value 1001 not in range 1 to 1000"},
        {"replay --white KWS --black KWM --headless --arena gen:0",
         "glim-tournament: --arena: 'gen:0': expected gen:SEED or gen:SEED:HxW (SEED from 1 to 4294967295, H from 5 "
         "to 10, W from 5 to 20)\n"},
        {"replay --white KWS --black KWM --headless --arena gen:3:4x5", "'gen:3:4x5': expected gen:SEED"},
        {"replay --white KWS --black KWM --headless --arena 'gen:3;ls'", "'gen:3;ls': expected gen:SEED"},
        // A replay of a record names the generator's version; a program of another version refuses it.
        {"replay --white KWS --black KWM --headless --arena gen:3 --generator 2",
         "glim-tournament: --generator: the match was played on gen:3 as generator version 2 draws it; this program "
         "draws version 1, another maze: replay it with the program that played it\n"},
        {"replay --white KWS --black KWM --headless --arena 2 --generator 1",
         "glim-tournament: --generator: only a generated arena (gen:SEED) comes from the generator, not '2'\n"},
    };
    for (const Case& c : cases) {
        const RunRc r = Run(c.args);
        EXPECT_EQ(r.status, STATUS_REFUSED) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << "\n" << r.err;
        // The program's own lines are one line; the command-line reader adds its pointer to --help.
        const std::string first = r.err.substr(0, r.err.find('\n') + 1);
        EXPECT_TRUE(r.err == first || r.err == first + "Run with --help for more information.\n") << r.err;
    }
    // A drawing that cannot be written is not lost without a word.
    const RunRc full = Run("arena --generate 3", "/dev/full");
    EXPECT_EQ(full.status, STATUS_OUTPUT_FAILED);
    EXPECT_EQ(full.err, "glim-tournament: cannot write the drawing to standard output (No space left on device)\n");
}

// Matches played on a generated arena without the command line (as other commands of the
// runner play them) name it and replay by its name.
TEST(ArenaGenMatches, ARecordOnAGeneratedArenaNamesItAndReplaysByItsName) {
    RunConfRc conf;
    conf.teams = BuiltTeams();
    conf.arenas = {GenerateArena({3, 6, 12})};
    int kws = -1;
    for (std::size_t i = 0; i < conf.teams.size(); ++i)
        if (conf.teams[i].code == "KWS") kws = static_cast<int>(i);
    ASSERT_GE(kws, 0);
    const auto records = RunMatches(conf, {MatchSpec{0, kws, kws, 0, conf.arenas[0].conf.gameNbr, 0}});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, OutcomeEn::NORMAL) << records[0].message;
    EXPECT_EQ(records[0].arena, "gen:3:6x12");
    EXPECT_EQ(records[0].replay, "glim-tournament replay --white KWS --black KWS --arena gen:3:6x12 --seed 3 --generator 1");
}

}  // namespace
}  // namespace glim::tournament
