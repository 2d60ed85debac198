// The course of every match, pinned: every pairing of the built teams on every built-in arena, in
// four headless pseudo-random modes, must print exactly the report whose SHA-256 the reviewed
// table tests/matches/match-digests.txt holds (the time line left out). Each match is a test of
// its own, so each runs in a fresh process through the program's own entry, as the program does.
// scripts/match-digests.sh rewrites the table and prints any one report.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"

using namespace glim;

namespace {

const auto& CODES = TEAM_CODES;

struct Mode {
    const char* name;
    const char* flags;
};
constexpr const char* HEADLESS = "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish";
const Mode MODES[] = {
    {"plain", ""},
    {"details", ",showDetails"},
    {"textarena", ",showArenaInTextMode"},
    {"chaos", ",fullChaos"},
};

struct DigestCase {
    const Mode* mode;
    int white, black;
    CARDINAL arena;
};

std::string Key(const std::string& mode, const std::string& white, const std::string& black, CARDINAL arena) {
    return mode + " " + white + " " + black + " " + std::to_string(arena);
}
std::string Key(const DigestCase& c) { return Key(c.mode->name, CODES[c.white], CODES[c.black], c.arena); }

std::vector<DigestCase> AllMatches() {
    const auto teams = InitTeams();
    std::vector<DigestCase> cases;
    for (const Mode& mode : MODES)
        for (int w = 0; w < NBR_TEAMS; ++w)
            for (int b = 0; b < NBR_TEAMS; ++b)
                for (CARDINAL a = 0; a < frontend::NBR_ARENAS; ++a)
                    if (teams[static_cast<std::size_t>(w)] && teams[static_cast<std::size_t>(b)]) cases.push_back({&mode, w, b, a});
    return cases;
}

// The recorded table: "mode white black arena" -> digest. A malformed line is a failure of its own.
struct Table {
    std::map<std::string, std::string> digests;
    std::vector<std::string> errors;
};

Table ReadTable() {
    Table t;
    std::ifstream in(GLIM_MATCH_DIGESTS);
    if (!in) {
        t.errors.push_back(std::string("cannot read ") + GLIM_MATCH_DIGESTS);
        return t;
    }
    const std::regex line(R"((\w+) (\w+) (\w+) (\d) ([0-9a-f]{64}))");
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty() || text[0] == '#') continue;
        std::smatch m;
        if (!std::regex_match(text, m, line)) {
            t.errors.push_back("line " + std::to_string(n) + " is not 'mode white black arena digest': " + text);
            continue;
        }
        const std::string key = Key(m[1], m[2], m[3], static_cast<CARDINAL>(std::stoul(m[4])));
        if (!t.digests.emplace(key, m[5]).second) t.errors.push_back("line " + std::to_string(n) + " repeats " + key);
    }
    return t;
}

std::string Sha256(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1) return "(digest failed)";
    static const char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += HEX[md[i] >> 4];
        hex += HEX[md[i] & 15];
    }
    return hex;
}

// The report without the time line that ends it.
bool CutTimeLine(std::string& report) {
    static const std::regex timeLine(R"(Time : \d+\.\d\dseconds\.\n$)");
    const std::size_t at = report.rfind("Time : ");
    if (at == std::string::npos || !std::regex_match(report.substr(at), timeLine)) return false;
    report.erase(at);
    return true;
}

std::string Command(const DigestCase& c, const std::string& commit = "") {
    std::string s = "scripts/match-digests.sh report ";
    if (!commit.empty()) s += "--commit " + commit + " ";
    return s + Key(c);
}

void PrintTo(const DigestCase& c, std::ostream* os) { *os << Key(c); }

class MatchDigest : public testing::TestWithParam<DigestCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MatchDigest);

TEST_P(MatchDigest, ReportIsTheRecordedOne) {
    const DigestCase& c = GetParam();
    const Table table = ReadTable();
    ASSERT_TRUE(table.errors.empty()) << table.errors.front();
    const auto recorded = table.digests.find(Key(c));
    ASSERT_NE(recorded, table.digests.end())
        << Key(c) << " has no recorded digest: scripts/match-digests.sh update, then commit the table with the reason";

    const std::string mode = std::string(HEADLESS) + c.mode->flags;
    ASSERT_EQ(setenv("GLIM_MODE", mode.c_str(), 1), 0);
    SetKeyScript("");  // a team against itself: the warning's key is the end of input
    std::string w = std::to_string(c.white), b = std::to_string(c.black), a = std::to_string(c.arena);
    char prog[] = "glim";
    char* argv[] = {prog, w.data(), b.data(), a.data()};
    StartConsoleCapture();
    const int status = RunGLIM(4, argv);
    std::string report = StopConsoleCapture();
    ASSERT_EQ(status, NORMAL_STATUS) << report;
    ASSERT_TRUE(CutTimeLine(report)) << "the report does not end with its time line:\n" << report;

    EXPECT_EQ(Sha256(report), recorded->second)
        << "The report of " << Key(c) << " changed.\n"
        << "  See it:      " << Command(c) << "\n"
        << "  Compare it:  diff <(" << Command(c, "recorded") << ") <(" << Command(c) << ")\n"
        << "               (--commit recorded builds the commit that last changed the table; any commit works)\n"
        << "  If the change is meant: scripts/match-digests.sh update, and commit the table alone, saying why.";
}

INSTANTIATE_TEST_SUITE_P(AllPairings, MatchDigest, testing::ValuesIn(AllMatches()),
                         [](const testing::TestParamInfo<DigestCase>& info) {
                             const DigestCase& c = info.param;
                             return std::string(c.mode->name) + "_" + CODES[c.white] + "_vs_" + CODES[c.black] +
                                    "_arena" + std::to_string(c.arena);
                         });

// The table holds the matches played and nothing else, each once, every line well formed. (A
// build that leaves teams out plays fewer matches: their lines are passed over.)
TEST(MatchDigestTable, HoldsExactlyThePlayedMatches) {
    const Table table = ReadTable();
    for (const std::string& e : table.errors) ADD_FAILURE() << e;
    std::map<std::string, std::string> left = table.digests;
    for (const DigestCase& c : AllMatches()) left.erase(Key(c));
    const auto built = InitTeams();
    auto leftOut = [&](const std::string& code) {
        for (const RegistryEntryRc& e : TEAM_REGISTRY)
            if (code == e.code) return !built[e.number];
        return false;
    };
    for (const auto& [key, digest] : left) {
        std::istringstream words(key);
        std::string mode, white, black;
        words >> mode >> white >> black;
        if (leftOut(white) || leftOut(black)) continue;
        ADD_FAILURE() << "the table records a match that is not played: " << key;
    }
}

}  // namespace
