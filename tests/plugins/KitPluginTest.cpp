// Plugins written with the team kit, which release their view lists with DisposeView of the team
// headers, loaded and played by the built glim-tournament: the small team the author's guide
// shows, and the example team against its deliberately weaker copy built from the same source.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::FileText;
using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::Tournament;

TEST(KitPlugins, TheGuidesKitTeamIsTheTestPluginAndBringsApplesHome) {
    const std::string guide = FileText(std::string(GLIM_SOURCE_DIR) + "/docs/writing-a-team.md");
    const std::string source = FileText(std::string(GLIM_SOURCE_DIR) + "/tests/plugin_teams/applewalkers.cpp");
    ASSERT_FALSE(source.empty());
    EXPECT_NE(guide.find("```cpp\n" + source + "```\n"), std::string::npos) << "the guide no longer shows applewalkers.cpp as it is";

    const RunRc run = Tournament({"--plugin", Plugin("applewalkers"), "--teams", "applewalkers,KWR", "--no-self",
                                  "--arenas", "1,3", "--seeds", "2", "--json", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 8u);
    int apples = 0;
    for (const auto& r : records) {
        ASSERT_EQ(r.at("outcome"), "normal") << r.dump();
        const auto& side = r.at("white").at("code") == "applewalkers" ? r.at("white") : r.at("black");
        EXPECT_EQ(side.at("name"), "Apple Walkers");
        EXPECT_EQ(side.at("errorLines"), 0) << r.dump();
        apples += side.at("apples").get<int>();
    }
    EXPECT_GT(apples, 0);
}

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
