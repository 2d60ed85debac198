// The documentation shows commands after a "$ " prompt, each followed by what it prints; tests
// run them and compare. This reads them out of a document.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace glim::tournament {

struct ShownCommandRc {
    std::string command;
    std::string output;
};

// The commands of `doc` in an indented block after "    $ ", with the indented lines that follow
// as their output (a blank line belongs to the output when the block goes on after it).
inline std::vector<ShownCommandRc> ShownCommands(const std::string& doc) {
    std::vector<std::string> lines;
    std::istringstream in(doc);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<ShownCommandRc> shown;
    bool inBlock = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("    $ ", 0) == 0) {
            shown.push_back({line.substr(6), ""});
            inBlock = true;
            continue;
        }
        if (!inBlock) continue;
        if (line.rfind("    ", 0) == 0) {
            shown.back().output += line.substr(4) + "\n";
        } else if (line.empty()) {
            std::size_t next = i + 1;
            while (next < lines.size() && lines[next].empty()) ++next;
            if (next < lines.size() && lines[next].rfind("    ", 0) == 0) shown.back().output += "\n";
            else inBlock = false;
        } else {
            inBlock = false;
        }
    }
    return shown;
}

}  // namespace glim::tournament
