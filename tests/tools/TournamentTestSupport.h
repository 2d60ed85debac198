// What the tests of glim-tournament share: files of their own in the test folder, and the program
// run in this process with teams a test brings.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <glim/GLIMTeam.h>

#include "support/Console.h"
#include "tools/Tournament.h"

namespace glim::tournament::test {

inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "glim_tournament_" + std::to_string(::getpid()) + "_" + name;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs glim-tournament with `args` in this process; what it prints goes into `output`.
inline int RunMain(std::vector<std::string> args, std::string& output,
                   std::optional<std::vector<TeamEntry>> teams = std::nullopt) {
    args.insert(args.begin(), PROGRAM);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    StartConsoleCapture();
    const int status = Main(static_cast<int>(argv.size()), argv.data(), std::move(teams));
    output = StopConsoleCapture();
    return status;
}

// A behaviour procedure that never moves.
inline MoveRc* StandStill(PropRc, ViewRc* view) {
    DisposeView(view);  // the view list belongs to the team
    return nullptr;
}

}  // namespace glim::tournament::test
