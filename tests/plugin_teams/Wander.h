// A behaviour shared by the test plugin teams: wander in random directions without running into
// walls or the other camp's home.
#pragma once

#include <glim/GLIMTeam.h>

namespace plugin_test {

inline glim::MoveRc* Wander(glim::PropRc prop, glim::ViewRc* view) {
    using namespace glim;
    while (view != nullptr) {  // the view list is ours to release
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
    MoveRc* first = nullptr;
    MoveRc** tail = &first;
    PosRc pos = prop.pos;
    for (CARDINAL i = 0; i < prop.nbrMoves; ++i) {
        DirEn dir = static_cast<DirEn>(RandomCard(UP, LEFT));
        int tries = 0;
        while (tries < 4 && (IsWall(pos, dir) || ToOppositeHome(prop.camp, pos, dir))) {
            INCDirEn(dir);
            ++tries;
        }
        if (tries == 4) break;
        MoveIfInArena(pos, dir);
        *tail = new MoveRc{dir, false, UP, nullptr};
        tail = &(*tail)->next;
    }
    return first;
}

}  // namespace plugin_test
