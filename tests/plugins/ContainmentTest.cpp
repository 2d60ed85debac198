// Matches are contained: whatever a team's code does to end, escape or bring down its match, the
// built glim-tournament names the team, records its forfeit and plays the rest of the tournament
// to its end; a team's code plays in a confined host process of its own, so what it may not do
// (start processes, signal others) is its forfeit; a team's fill procedure runs only as its own
// code; a suspended tournament does not count against its matches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::SpawnRc;
using plugin_test::Tournament;

// The runner sets no memory limit when it is built with AddressSanitizer (whose shadow memory is
// beyond any limit); this test program is built as it is.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_LIMIT_SET = false;
#else
constexpr bool MEMORY_LIMIT_SET = true;
#endif

// The team host processes that descend from `root`.
std::size_t HostsUnder(pid_t root) {
    auto parentOf = [](long pid, std::string* name) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) return 0L;
        if (name != nullptr) *name = line.substr(open + 1, close - open - 1);
        char state = 0;
        long ppid = 0;
        return std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 ? ppid : 0L;
    };
    std::size_t hosts = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string file = entry.path().filename();
        if (file.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string name;
        long pid = parentOf(std::stol(file), &name);
        if (name != "glim-team-host") continue;
        while (pid > 1 && pid != root) pid = parentOf(pid, nullptr);
        if (pid == root) ++hosts;
    }
    return hosts;
}

TEST(ContainedMatches, EveryHostileTeamIsNamedAndForfeitsAndTheTournamentGoesOnToItsEnd) {
    struct Hostile {
        const char* code;
        const char* outcome;
        const char* message;  // the start of the record's message
    };
    const Hostile hostiles[] = {
        {"exitzero", "team-failure", "the team's process ended with status 0"},
        {"quickexit", "team-failure", "the team's process ended with status 0"},
        // It prints a line that looks like the game's failure report first.
        {"exitfour", "team-failure", "the team's process ended with status 4"},
        {"exitnine", "team-failure", "the team's process ended with status 9"},
        // Tries to start two sleeping processes, one in a session of its own.
        {"sleeper", "sandbox", "the team's code made the system call clone, "},
        {"parentkiller", "sandbox", "the team's code made the system call kill, "},
        {"groupkiller", "sandbox", "the team's code made the system call kill, "},
        // Tries to move into its match runner's process group first.
        {"groupjoiner", "sandbox", "the team's code made the system call getpgid, "},
        {"leaker", "memory", "std::bad_alloc: the match reached its memory limit of 128 MB"},
        {"flooder", "team-failure", "the flood is over"},
    };
    std::vector<std::string> args;
    std::string teams;
    std::map<std::string, const Hostile*> byCode;
    std::size_t nbrHostiles = 0;
    for (const Hostile& h : hostiles) {
        if (std::string(h.code) == "leaker" && !MEMORY_LIMIT_SET) continue;
        ++nbrHostiles;
        args.insert(args.end(), {"--plugin", Plugin(h.code)});
        teams += std::string(h.code) + ",";
        byCode[h.code] = &h;
    }
    args.insert(args.end(), {"--teams", teams + "KWS", "--no-self", "--arenas", "0", "-j", "2", "--time-limit", "1",
                             "--memory-limit", "128", "--json", "-"});
    const RunRc run = Tournament(args);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), (nbrHostiles + 1) * nbrHostiles);
    std::set<std::string> forfeitedAgainstKws;
    for (const auto& r : records) {
        SCOPED_TRACE(r.dump());
        const std::string white = r.at("white").at("code"), black = r.at("black").at("code");
        const std::string fault = r.at("faultTeam"), winner = r.at("winner");
        // Every match has a team at fault, one of its own, and the other team wins.
        ASSERT_TRUE(fault == white || fault == black);
        EXPECT_EQ(winner, fault == white ? "black" : "white");
        if (white != "KWS" && black != "KWS") continue;
        const Hostile& h = *byCode.at(fault);
        EXPECT_EQ(r.at("outcome"), h.outcome);
        EXPECT_EQ(r.at("message").get<std::string>().rfind(h.message, 0), 0u);
        forfeitedAgainstKws.insert(fault + (white == "KWS" ? " as black" : " as white"));
    }
    EXPECT_EQ(forfeitedAgainstKws.size(), 2 * nbrHostiles);
    // The standings came out, every hostile team below the one that only played.
    EXPECT_NE(run.err.find(" 1 The KW Simples "), std::string::npos) << run.err;

    // A procedure that never finishes filling its team's record: the library is refused with one
    // line, within the time a match may take.
    const RunRc loop = Tournament({"--plugin", Plugin("fillloop"), "--time-limit", "1"}, SpawnRc{{}, 30});
    ASSERT_FALSE(loop.timedOut);
    EXPECT_EQ(loop.status, 2);
    EXPECT_EQ(loop.err, "glim-tournament: plugin '" + Plugin("fillloop") +
                            "' did not finish loading and filling its team within 1 seconds\n");
    EXPECT_EQ(loop.out, "");
}

// The console of a match is kept within a fixed size, however much a team prints: a runner that
// plays a team printing 64 MB holds no more than one that plays a quiet team.
TEST(ContainedMatches, ATeamFloodingTheConsoleCostsTheRunnerNoMemory) {
    auto peak = [](const char* plugin) {
        const RunRc run = Tournament({"--plugin", Plugin(plugin), "--teams", std::string(plugin) + ",KWS", "--no-self",
                                      "--one-colour", "--arenas", "0", "-j", "1"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.maxRssKb;
    };
    const long quiet = peak("wanderers");
    const long flooded = peak("flooder");
    EXPECT_LT(flooded, quiet + 16 * 1024) << "quiet: " << quiet << " KiB, flooded: " << flooded << " KiB";
}

// The drawing checks of an arena file need to know only which kinds a team has procedures for:
// a plugin's fill procedure is not run by the runner for them (this one never returns from a
// second call in one process), and each match fills the record once, as the team's own code.
TEST(ContainedMatches, TheRunnerNeverRunsAPluginsFillProcedure) {
    const RunRc run = Tournament({"--plugin", Plugin("fillonce"), "--teams", "fillonce,KWS", "--no-self",
                                  "--arena-file", std::string(GLIM_SOURCE_DIR) + "/arenas/cross.txt", "-j", "2",
                                  "--json", "-"},
                                 SpawnRc{{}, 60});
    ASSERT_FALSE(run.timedOut) << "the runner hung in the team's fill procedure";
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) EXPECT_EQ(r.at("outcome"), "normal") << r.dump();
}

// A fill procedure that fails in a match fails as the team's code: the team forfeits. (This one
// passes the trial, which has no memory limit, and needs more memory than a match has.)
TEST(ContainedMatches, AFillProcedureThatFailsInAMatchIsItsTeamsForfeit) {
    if (!MEMORY_LIMIT_SET) GTEST_SKIP() << "no memory limit under AddressSanitizer";
    const RunRc run = Tournament({"--plugin", Plugin("fillfails"), "--teams", "fillfails,KWS", "--no-self", "--arenas",
                                  "0", "-j", "2", "--memory-limit", "128", "--json", "-"},
                                 SpawnRc{{}, 60});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.dump());
        EXPECT_EQ(r.at("outcome"), "memory");
        EXPECT_EQ(r.at("faultTeam"), "fillfails");
        EXPECT_EQ(r.at("message"), "filling the team's record: std::bad_alloc: the match reached its memory limit of 128 MB");
    }
}

// Ctrl-Z (the terminal's SIGTSTP to the runner's process group) and a SIGSTOP of that group, held
// longer than the time limit while two matches play: they end normally once it goes on.
TEST(ContainedMatches, ASuspendedTournamentDoesNotCountAgainstItsMatches) {
    for (const int stop : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(stop == SIGTSTP ? "SIGTSTP" : "SIGSTOP");
        SpawnRc how{{}, 120};
        how.whileRunning = [&](pid_t group) {
            // Each match plays the slowpoke in a host process of its own.
            for (int i = 0; i < 400 && HostsUnder(group) < 2; ++i) ::usleep(10000);
            ASSERT_EQ(HostsUnder(group), 2u) << "the matches did not start";
            ::kill(-group, stop);
            std::this_thread::sleep_for(std::chrono::seconds(4));
            ::kill(-group, SIGCONT);
        };
        const RunRc run = Tournament({"--plugin", Plugin("slowpoke"), "--teams", "slowpoke,KWS", "--no-self", "--arenas",
                                      "0", "-j", "2", "--time-limit", "3", "--json", "-"},
                                     how);
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json records = nlohmann::json::parse(run.out).at("records");
        ASSERT_EQ(records.size(), 2u);
        for (const auto& r : records) EXPECT_EQ(r.at("outcome"), "normal") << r.dump();
    }
}

}  // namespace
