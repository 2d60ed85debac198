// A report that cannot be written is an error, never a silent success: the glim program with its
// standard output on a full device or closed says so in one line on standard error and ends with
// a status of its own, leaving the terminal as it was found.
#include <gtest/gtest.h>

#include <string>

#include "support/ExitStatus.h"
#include "tests/fixtures/GlimProcess.h"

namespace glim::test {
namespace {

TEST(OutputFailure, IsReportedOnStandardErrorWithItsOwnStatus) {
    struct Case {
        const char* what;
        const char* file;   // standard output goes there; none: standard output is closed
        const char* reason;
    };
    const Case cases[] = {
        {"a full device (glim >/dev/full)", "/dev/full", "No space left on device"},
        {"a closed standard output (glim >&-)", nullptr, "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch;
        launch.environment = {"GLIM_MODE=dontShowGUI,dontPushEnterToFinish"};
        if (c.file != nullptr) launch.outputFile = c.file;
        else launch.outputClosed = true;
        launch.separateErrors = true;
        GlimProcess glim(launch);
        const int status = glim.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << glim.Errors();
        EXPECT_EQ(WEXITSTATUS(status), OUTPUT_FAILURE_STATUS);
        EXPECT_EQ(glim.Errors(), std::string("glim: the report could not be written to standard output: ") + c.reason + "\n");
        EXPECT_TRUE(SameTerminalSettings(glim.SettingsBefore(), glim.SettingsNow()));
    }
}

}  // namespace
}  // namespace glim::test
