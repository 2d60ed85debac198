// glim-trace: checks a match trace and tells its result.
//   glim-trace FILE
// Prints one line: the match's result when the trace is sound (status 0), or the first line that
// breaks and why, as FILE:LINE: ... (status 1). A file that cannot be read: status 2.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "trace/TraceReader.h"

int main(int argc, char** argv) {
    using namespace glim;
    if (argc != 2) {
        std::cerr << "usage: glim-trace FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "glim-trace: " << argv[1] << ": " << std::strerror(errno) << "\n";
        return 2;
    }
    trace::TraceSummary summary;
    const std::string broken = trace::ReadTrace(in, summary);
    if (!broken.empty()) {
        std::cout << argv[1] << ":" << broken << "\n";
        return 1;
    }
    const trace::Board& b = summary.board;
    std::cout << summary.teamNames[WHITE] << " (WHITE) " << b.points[WHITE] << " - " << b.points[BLACK] << " "
              << summary.teamNames[BLACK] << " (BLACK), " << (summary.end == "NORMAL" ? "" : summary.end + " in ")
              << "turn " << b.turn << ", " << summary.calls << " behaviour calls, " << summary.events << " events\n";
    return std::cout.flush() ? 0 : 2;
}
