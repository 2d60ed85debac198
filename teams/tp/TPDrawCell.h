// The explorer's bounded random draw (see TPSimplesExplorer.h).
#pragma once

#include <unordered_set>

#include "support/StandardLib.h"

namespace tp::explorer {

template <typename Qualifies>
bool DrawCell(glim::CARDINAL height, glim::CARDINAL width, bool anyQualifies, Qualifies qualifies, glim::PosRc& cell) {
    if (!anyQualifies) return false;
    std::unordered_set<std::uint32_t> seen;
    for (;;) {
        // Only the reproducible generator can cycle; the platform's source draws on until found.
        if (glim::gPseudoRandom && !seen.insert(glim::GetSeed()).second) return false;
        const glim::CARDINAL x = glim::RandomCard(1, height);
        const glim::CARDINAL y = glim::RandomCard(1, width);
        if (qualifies(x, y)) {
            cell = {x, y};
            return true;
        }
    }
}

}  // namespace tp::explorer
