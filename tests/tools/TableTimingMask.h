// The call times in the standings table are the machine's: they differ from run to run, while
// everything else the table shows is decided by the matches. Texts that show a table (the guide,
// the README) are compared with the program's output after both have these columns masked. So is
// the line of time that ends a sequential test ("Played 26 matches in 0.2 s, 108.1 matches a
// second"): how many matches ended beside the counted ones depends on the machine too.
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
        } else if (line.rfind("Played ", 0) == 0 && line.size() > 17 &&
                   line.compare(line.size() - 17, 17, " matches a second") == 0) {
            // Every figure becomes one '#', whatever its width.
            std::string masked;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const bool figure = (line[i] >= '0' && line[i] <= '9') || line[i] == '.';
                const bool continues = !masked.empty() && masked.back() == '#';
                if (!figure) masked += line[i];
                else if (!continues) masked += '#';
            }
            line = masked;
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
