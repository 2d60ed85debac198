// The boundary changes nothing: with GLIM_TEAMS_IN_HOST=1 the built-in teams play through team
// host processes, and `glim`'s report is the one the match digests pin. (scripts/match-digests.sh
// checks all of them the same way; a few pairings of every mode run here.)
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::FileText;
using plugin_test::RunRc;
using plugin_test::Spawn;

const std::string PROGRAM_DIR = [] {
    const std::string program = GLIM_TOURNAMENT_PROGRAM;
    return program.substr(0, program.rfind('/'));
}();

// The digest table's line for a match: "MODE WHITE BLACK ARENA DIGEST".
std::string Recorded(const std::string& key) {
    std::istringstream table(FileText(std::string(GLIM_SOURCE_DIR) + "/tests/matches/match-digests.txt"));
    for (std::string line; std::getline(table, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

TEST(HostedBuiltIns, TheReportsOfMatchesPlayedThroughTheHostAreThePinnedOnes) {
    struct Case {
        const char* mode;
        const char* white;
        const char* black;
        const char* arena;
    };
    const Case cases[] = {{"plain", "RV", "DH", "2"}, {"details", "TP", "NQ", "3"}, {"textarena", "VL", "FZ", "1"},
                          {"chaos", "KWR", "KWM", "0"}, {"details", "DH", "DH", "3"}};
    for (const Case& c : cases) {
        const std::string key = std::string(c.mode) + " " + c.white + " " + c.black + " " + c.arena;
        SCOPED_TRACE(key);
        const std::string recorded = Recorded(key);
        ASSERT_FALSE(recorded.empty()) << "not in the digest table";
        const RunRc run = Spawn({"sh", "-c",
                                 "cd '" + std::string(GLIM_SOURCE_DIR) + "' && GLIM=" + PROGRAM_DIR +
                                     "/glim GLIM_TEAMS_IN_HOST=1 scripts/match-digests.sh report " + key +
                                     " | sha256sum | cut -d' ' -f1"});
        EXPECT_EQ(run.out, recorded + "\n") << run.err;
    }
}

// The test mode really plays through a host: `glim` beside a host that refuses to start gives the
// team's forfeit, not the match.
TEST(HostedBuiltIns, TheTestModeGoesThroughTheHostBesideTheProgram) {
    char folderName[] = "/tmp/glim_hosted_XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    std::filesystem::copy_file(PROGRAM_DIR + "/glim", folder + "/glim");
    std::ofstream(folder + "/glim-team-host") << "#!/bin/sh\nexit 7\n";
    ::chmod((folder + "/glim-team-host").c_str(), 0755);
    const RunRc run = Spawn({"sh", "-c",
                             "GLIM_TEAMS_IN_HOST=1 GLIM_MODE=dontShowGUI,realRandom=FALSE,dontPushEnterToFinish '" + folder +
                                 "/glim' 3 6 0 </dev/null"});
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_NE(run.out.find("Run-time error: the team's process ended with status 7"), std::string::npos) << run.out;
    (void)Spawn({"rm", "-rf", folder});
}

}  // namespace
