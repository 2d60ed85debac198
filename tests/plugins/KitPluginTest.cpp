// The example team and its deliberately weaker copy, two plugins built from one source with the
// team kit (which releases every view list with DisposeView of the team headers), loaded and
// played against each other by the built glim-tournament.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::Tournament;

TEST(KitPlugins, TheExampleTeamBeatsItsShortSightedCopyOverManyMatches) {
    const RunRc run = Tournament({"--plugin", Plugin("pathfinders"), "--plugin", Plugin("pathfinders_weak"), "--teams",
                                  "pathfinders,pathfinders_weak", "--no-self", "--seeds", "6", "-j", "2", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 48u);  // 4 arenas, 6 seeds, both colours
    const std::map<std::string, std::string> names{{"pathfinders", "The Pathfinders"},
                                                   {"pathfinders_weak", "The Short-Sighted Pathfinders"}};
    std::map<std::string, int> wins, apples;
    for (const auto& r : records) {
        ASSERT_EQ(r.at("outcome"), "normal") << r.dump();
        for (const char* side : {"white", "black"}) {
            const auto& s = r.at(side);
            EXPECT_EQ(s.at("name"), names.at(s.at("code"))) << r.dump();
            EXPECT_EQ(s.at("errorLines"), 0) << r.dump();
            apples[s.at("code")] += s.at("apples").get<int>();
        }
        if (r.at("winner") != "draw") ++wins[r.at(r.at("winner").get<std::string>()).at("code")];
    }
    // The copy's eater leaves the farther apples: it brings fewer home and loses more often.
    EXPECT_GT(apples["pathfinders"], apples["pathfinders_weak"]);
    EXPECT_GT(wins["pathfinders"], wins["pathfinders_weak"]);
}

}  // namespace
