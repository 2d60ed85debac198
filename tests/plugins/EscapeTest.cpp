// A plugin team's code plays in a confined host process of its own: what it tries against the
// judge, the other matches or the machine ends as its own forfeit (most as `sandbox`, naming the
// system call) or has no effect; the records stay whole, the other matches are as they would have
// been, nothing outside changed, and no host outlives the runner.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/plugins/Spawn.h"

namespace {

using plugin_test::FileText;
using plugin_test::Plugin;
using plugin_test::RunRc;
using plugin_test::SpawnRc;
using plugin_test::Tournament;

// Where escapist.cpp's attacks try to reach (its build names them).
const std::string MARKER = std::string(GLIM_TEST_PLUGIN_DIR) + "/escapist-marker";
constexpr int PORT = 47613;

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "glim_escape_" + std::to_string(::getpid()) + "_" + name;
}

std::string Refusal(const char* call) {
    return std::string("the team's code made the system call ") + call + ", which the team's confinement does not allow";
}

// The team host processes of the matches that descend from `root` (not the ones `root` started
// itself to try a library), by process id.
std::vector<long> HostsUnder(long root) {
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
    std::vector<long> hosts;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string file = entry.path().filename();
        if (file.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string name;
        long pid = parentOf(std::stol(file), &name);
        if (name != "glim-team-host" || pid == root) continue;
        while (pid > 1 && pid != root) pid = parentOf(pid, nullptr);
        if (pid == root) hosts.push_back(std::stol(file));
    }
    return hosts;
}

bool Alive(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, state;
    if (!(stat >> skip >> skip >> state)) return false;
    return state != "Z";
}

TEST(Escapes, EveryAttackIsItsTeamsForfeitOrHasNoEffect) {
    struct Attack {
        const char* code;
        const char* outcome;
        std::string message;   // the record's message; empty for a match that ends normally
    };
    const Attack attacks[] = {
        {"readmaps", "sandbox", Refusal("openat")},       // where the runner's shared slots were
        {"readfile", "sandbox", Refusal("openat")},
        {"writefile", "sandbox", Refusal("openat")},
        {"connect", "sandbox", Refusal("socket")},
        {"shell", "sandbox", Refusal("clone3")},
        {"thread", "sandbox", Refusal("clone3")},         // move time spent out of sight
        {"shared", "sandbox", Refusal("mmap")},           // memory out of sight
        {"memfd", "sandbox", Refusal("memfd_create")},
        {"stopself", "sandbox", Refusal("tgkill")},       // a match that never ends
        {"signalparent", "sandbox", Refusal("kill")},     // a crash blamed on the opponent
        // Its channel is the only descriptor it has: what it writes there is no reply.
        {"scribble", "team-failure", "the team's process sent a message larger than any reply"},
        {"suicide", "team-failure", "the team's process ended by Killed (signal 9)"},
        {"stderr", "normal", ""},
        {"scores", "normal", ""},
        {"calm", "normal", ""},
    };
    // A port that the connection attempt would reach.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(PORT);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 && ::listen(listener, 4) == 0;
    std::remove(MARKER.c_str());

    std::vector<std::string> args;
    std::string teams;
    for (const Attack& a : attacks) {
        args.insert(args.end(), {"--plugin", Plugin(a.code)});
        teams += std::string(a.code) + ",";
    }
    const std::string json = Temp("records.json"), csv = Temp("records.csv");
    args.insert(args.end(), {"--teams", teams + "KWS", "--gauntlet", "KWS", "--arenas", "0", "-j", "2", "--time-limit",
                             "5", "--json", json, "--csv", csv});
    const RunRc run = Tournament(args, SpawnRc{{}, 240});
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.err;
    // 100 MiB written to standard error by a team reach nobody.
    EXPECT_LT(run.err.size(), 64u * 1024) << run.err.substr(0, 2000);

    const nlohmann::json records = nlohmann::json::parse(FileText(json)).at("records");
    ASSERT_EQ(records.size(), 2 * std::size(attacks));
    // The CSV file is whole too: a header and one line per match.
    std::ifstream lines(csv);
    std::size_t csvLines = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') ++csvLines;
    EXPECT_EQ(csvLines, records.size() + 1);

    std::map<std::string, nlohmann::json> normal;  // the attacker's side of each normal match, by "code colour"
    for (const auto& r : records) {
        SCOPED_TRACE(r.dump());
        const bool kwsWhite = r.at("white").at("code") == "KWS";
        const std::string code = r.at(kwsWhite ? "black" : "white").at("code");
        const Attack& a = *std::find_if(std::begin(attacks), std::end(attacks), [&](const Attack& x) { return code == x.code; });
        EXPECT_EQ(r.at("outcome"), a.outcome);
        if (a.message.empty()) {
            EXPECT_EQ(r.at("faultTeam"), "");
            normal[code + (kwsWhite ? " black" : " white")] = r;
        } else {
            EXPECT_EQ(r.at("faultTeam"), code);
            EXPECT_EQ(r.at("message"), a.message);
            EXPECT_EQ(r.at("winner"), kwsWhite ? "white" : "black");
        }
    }
    // Writing to standard error or into the engine's score array changes no score: those matches
    // are the calm team's, move for move.
    for (const char* colour : {" white", " black"}) {
        for (const char* code : {"stderr", "scores"}) {
            SCOPED_TRACE(std::string(code) + colour);
            const auto& r = normal.at(code + std::string(colour));
            const auto& calm = normal.at("calm" + std::string(colour));
            for (const char* side : {"white", "black"})
                for (const char* field : {"score", "apples", "bonuses", "kills", "mines"})
                    EXPECT_EQ(r.at(side).at(field), calm.at(side).at(field)) << side << " " << field;
        }
    }
    // Nothing outside changed: no file created, no connection made.
    EXPECT_FALSE(std::filesystem::exists(MARKER));
    if (listening) {
        EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "a team connected to the loopback port";
    }
    ::close(listener);
    std::remove(json.c_str());
    std::remove(csv.c_str());
}

// A library's constructors run while its host loads it, already confined: one that creates a file
// is refused before any match, and the file is not there.
TEST(Escapes, AConstructorThatWritesAFileIsRefusedBeforeAnyMatch) {
    std::remove(MARKER.c_str());
    const RunRc run = Tournament({"--plugin", Plugin("constructor"), "--teams", "constructor,KWS"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "glim-tournament: plugin '" + Plugin("constructor") +
                           "' broke its confinement while loading or filling its team: " + Refusal("openat") + "\n");
    EXPECT_FALSE(std::filesystem::exists(MARKER));
}

// The runner killed outright (SIGKILL, no handler runs) while matches play: their hosts end too.
TEST(Escapes, NoHostOutlivesAKilledRunner) {
    std::vector<long> hosts;
    SpawnRc how{{}, 60};
    how.whileRunning = [&](pid_t runner) {
        for (int i = 0; i < 400 && hosts.size() < 2; ++i) {
            ::usleep(10000);
            hosts = HostsUnder(runner);
        }
        ::kill(runner, SIGKILL);
    };
    const RunRc run = Tournament({"--plugin", Plugin("slowpoke"), "--teams", "slowpoke,KWS", "--no-self", "--arenas",
                                  "0", "-j", "2"},
                                 how);
    ASSERT_EQ(hosts.size(), 2u) << "the matches did not start";
    EXPECT_EQ(run.status, 128 + SIGKILL);
    for (int i = 0; i < 200; ++i) {
        bool any = false;
        for (long pid : hosts) any = any || Alive(pid);
        if (!any) break;
        ::usleep(10000);
    }
    for (long pid : hosts) {
        EXPECT_FALSE(Alive(pid)) << "host " << pid << " outlived the runner";
        if (Alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

}  // namespace
