// The match trace reader with any file contents: it accepts the trace, or names the first line
// that breaks in one printable line ("N: why", N a line of the input or the one after its last);
// it never crashes, and reading the same bytes twice gives the same verdict.
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "trace/TraceReader.h"

using namespace glim;

namespace {

std::string Verdict(const std::string& text, trace::TraceSummary& summary) {
    std::istringstream in(text);
    return trace::ReadTrace(in, summary);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    trace::TraceSummary summary;
    const std::string verdict = Verdict(text, summary);
    if (verdict.empty()) {
        // A sound trace is whole: it ends with a line end, after the end record.
        fuzz::Require(!text.empty() && text.back() == '\n');
        fuzz::Require(!summary.end.empty());
    } else {
        std::size_t lines = 0;
        for (char c : text) lines += c == '\n' ? 1 : 0;
        std::size_t n = 0, i = 0;
        while (i < verdict.size() && verdict[i] >= '0' && verdict[i] <= '9') n = n * 10 + static_cast<std::size_t>(verdict[i++] - '0');
        fuzz::Require(i > 0 && verdict.compare(i, 2, ": ") == 0);
        fuzz::Require(n >= 1 && n <= lines + 1);
        for (char c : verdict) fuzz::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    trace::TraceSummary again;
    fuzz::Require(Verdict(text, again) == verdict);
    return 0;
}
