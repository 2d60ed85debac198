// Whole matches played twice in one process: with the team's kept search results and sight, and
// with every search run on the table and every sight question asked of the service, as the
// plain algorithm does. The two transcripts must be identical, character for character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "frontend/GLIM.h"
#include "support/Console.h"
#include "support/Keyboard.h"
#include "teams/fenzola/algemeen.h"

using namespace glim;

namespace {

std::string Speel(int wit, int zwart, int arena, bool bewaren, bool chaos = false) {
    fenzola::gBewaarResultaten = bewaren;
    setenv("GLIM_MODE",
           chaos ? "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish,fullChaos"
                 : "dontShowGUI,realRandom=FALSE,dontPushEnterToFinish",
           1);
    SetKeyScript("");
    std::string w = std::to_string(wit), b = std::to_string(zwart), a = std::to_string(arena);
    char prog[] = "glim";
    char* argv[] = {prog, w.data(), b.data(), a.data()};
    StartConsoleCapture();
    const int status = RunGLIM(4, argv);
    std::string uit = StopConsoleCapture();
    fenzola::gBewaarResultaten = true;
    EXPECT_EQ(status, NORMAL_STATUS);
    // The time the match took is the only line allowed to differ.
    std::istringstream in(uit);
    std::string zonderTijd;
    for (std::string regel; std::getline(in, regel);)
        if (regel.rfind("Time :", 0) != 0) zonderTijd += regel + "\n";
    return zonderTijd;
}

struct Partij {
    int wit, zwart;
};

class FenzolaPlain : public testing::TestWithParam<Partij> {};

TEST_P(FenzolaPlain, KeptResultsPlayExactlyAsThePlainSearches) {
    const Partij p = GetParam();
    for (int arena = 0; arena < 4; ++arena) {
        const std::string snel = Speel(p.wit, p.zwart, arena, true);
        const std::string gewoon = Speel(p.wit, p.zwart, arena, false);
        ASSERT_GT(snel.size(), 1000u);
        ASSERT_EQ(snel, gewoon) << "arena " << arena;
    }
}

// In random order our ghost, hunter or explorer can play before our eater ever did: the team
// then knows no arena yet and its searches read what the table holds, with or without kept results.
TEST(FenzolaPlainChaos, KeptResultsPlayExactlyAsThePlainSearches) {
    for (int arena = 0; arena < 4; ++arena) {
        for (const Partij p : {Partij{5, 7}, Partij{8, 5}, Partij{5, 5}}) {
            const std::string snel = Speel(p.wit, p.zwart, arena, true, true);
            ASSERT_EQ(snel, Speel(p.wit, p.zwart, arena, false, true)) << "arena " << arena;
        }
    }
}

// Against itself (both camps share the table), and in both camps against teams that wall, mine
// and chase differently.
INSTANTIATE_TEST_SUITE_P(Matches, FenzolaPlain,
                         testing::Values(Partij{5, 5}, Partij{5, 7}, Partij{8, 5}, Partij{5, 6}, Partij{1, 5},
                                         Partij{5, 3}, Partij{4, 5}));

}  // namespace
