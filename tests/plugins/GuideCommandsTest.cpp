// The team guide's commands that compare two builds of the example team (a gauntlet, a sequential
// test), in C++ and in Python, run as an author runs them: in a folder whose build/ holds the two
// libraries and which holds the Python example, with the tournament program first on the path
// (then the Debian python3). Each prints what the guide shows, call times aside.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/plugins/Spawn.h"
#include "tests/tools/ShownCommands.h"
#include "tests/tools/TableTimingMask.h"

namespace {

using plugin_test::FileText;
using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::Spawn;

TEST(TeamGuide, TheCommandsThatCompareTwoBuildsPrintWhatTheGuideShows) {
    using glim::tournament::MaskCallTimes;
    const std::vector<glim::tournament::ShownCommandRc> shown =
        glim::tournament::ShownCommands(FileText(std::string(GLIM_SOURCE_DIR) + "/docs/writing-a-team.md"));
    ASSERT_GE(shown.size(), 2u) << "the guide no longer shows the gauntlet and the sequential test";

    char folderName[] = "/tmp/glim_guide_XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    ASSERT_EQ(::mkdir((folder + "/build").c_str(), 0700), 0);
    for (const char* team : {"pathfinders", "pathfinders_weak"})
        ASSERT_EQ(::symlink(Plugin(team).c_str(), (folder + "/build/lib" + team + ".so").c_str()), 0);
    // The Python example beside them, for the guide's commands that play it.
    ASSERT_EQ(::symlink((std::string(GLIM_SOURCE_DIR) + "/examples/python/pathfinders.py").c_str(),
                        (folder + "/pathfinders.py").c_str()),
              0);
    const std::string program = GLIM_TOURNAMENT_PROGRAM;
    const std::string bin = program.substr(0, program.rfind('/'));

    for (const glim::tournament::ShownCommandRc& c : shown) {
        const std::string out = folder + "/out.txt";
        const std::string script =
            "cd '" + folder + "' && export PATH='" + bin + "':/usr/bin:/bin:\"$PATH\" && (" + c.command + ") > '" + out + "' 2>&1";
        const RunRc run = Spawn({"sh", "-c", script});
        EXPECT_EQ(run.status, 0) << "$ " << c.command;
        EXPECT_EQ(MaskCallTimes(FileText(out)), MaskCallTimes(c.output)) << "$ " << c.command;
    }
    (void)Spawn({"rm", "-rf", folder});
}

}  // namespace
