// A team whose eater, in the second turn, prints 64 MB on the console, then gives up.
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "Wander.h"

namespace {

glim::MoveRc* Eater(glim::PropRc prop, glim::ViewRc* view) {
    if (glim::GetNbrTurn() == 2) {
        glim::FlushConsole();
        const std::string line(1023, 'x');
        std::string block;
        while (block.size() < (std::size_t{1} << 16)) block += line + "\n";
        for (std::size_t written = 0; written < (std::size_t{64} << 20); written += block.size())
            if (::write(STDOUT_FILENO, block.data(), block.size()) < 0) break;
        throw std::runtime_error("the flood is over");
    }
    return plugin_test::Wander(prop, view);
}

void InitFlooder(glim::TeamRc& team) {
    team.name = glim::MakeString("Plugin Flooder");
    team.players[glim::EATER] = Eater;
}

}  // namespace

GLIM_TEAM_PLUGIN(InitFlooder)
