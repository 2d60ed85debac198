// The class tournament walk-through's command runs as a teacher runs it: in a folder whose class/
// holds the students' libraries (two teams, a library without a team, a file that is no library,
// and a library whose constructor tries to write a file), with the tournament program first on
// the path. It prints what the walk-through shows, call times aside.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

TEST(ClassTournament, TheWalkThroughsCommandPrintsWhatItShows) {
    using glim::tournament::MaskCallTimes;
    const std::vector<glim::tournament::ShownCommandRc> shown =
        glim::tournament::ShownCommands(FileText(std::string(GLIM_SOURCE_DIR) + "/docs/class-tournament.md"));
    ASSERT_EQ(shown.size(), 1u) << "the walk-through no longer shows its tournament";

    char folderName[] = "/tmp/glim_class_XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const std::string cls = folder + "/class";
    ASSERT_EQ(::mkdir(cls.c_str(), 0700), 0);
    const std::pair<const char*, const char*> students[] = {
        {"alice", "pathfinders"}, {"bob", "pathfinders_weak"}, {"carol", "noentry"}, {"eve", "constructor"}};
    for (const auto& [student, library] : students)
        std::filesystem::copy_file(Plugin(library), cls + "/lib" + student + ".so");
    std::ofstream(cls + "/libdave.so") << "not a library\n";
    std::ofstream(cls + "/notes.txt") << "not a team either, and not read\n";

    const std::string program = GLIM_TOURNAMENT_PROGRAM;
    const std::string bin = program.substr(0, program.rfind('/'));
    for (const glim::tournament::ShownCommandRc& c : shown) {
        const std::string out = folder + "/out.txt";
        const std::string script =
            "cd '" + folder + "' && export PATH='" + bin + "':\"$PATH\" && (" + c.command + ") > '" + out + "' 2>&1";
        const RunRc run = Spawn({"sh", "-c", script});
        EXPECT_EQ(run.status, 0) << "$ " << c.command;
        EXPECT_EQ(MaskCallTimes(FileText(out)), MaskCallTimes(c.output)) << "$ " << c.command;
    }
    (void)Spawn({"rm", "-rf", folder});
}

}  // namespace
