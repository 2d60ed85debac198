// The call times in the standings table are the machine's: they differ from run to run, while
// everything else the table shows is decided by the matches. Texts that show a table (the guide,
// the README) are compared with the program's output after both have these columns masked.
#pragma once

#include <cstddef>
#include <string>

namespace glim::tournament {

// `text` with the figures under "Median us" and "Slowest us" replaced by '#', in the rows of every
// table, from its header line to the blank line that ends it. Only those columns are touched, and
// only where they hold a figure (digits, a point, blanks): a row that is shifted or holds anything
// else there stays as it is, so that it still differs.
inline std::string MaskCallTimes(const std::string& text) {
    const std::string columns = "  Median us  Slowest us";
    std::string out;
    std::size_t from = std::string::npos;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (const std::size_t at = line.find(columns); at != std::string::npos) {
            from = at;
        } else if (line.empty()) {
            from = std::string::npos;
        } else if (from != std::string::npos && line.size() >= from + columns.size()) {
            const std::string span = line.substr(from, columns.size());
            if (span.find_first_not_of("0123456789. ") == std::string::npos)
                line.replace(from, columns.size(), std::string(columns.size(), '#'));
        }
        out += line;
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace glim::tournament
