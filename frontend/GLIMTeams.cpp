#include "frontend/GLIMTeams.h"

// Each built team adds its header here and its line below.
#include "teams/kw/KWMoveInDir.h"
#include "teams/kw/KWRandomPl.h"
#include "teams/kw/KWSimplePl.h"
#include "teams/valdor/VlTeam.h"
#include "teams/dh/DHPlayer.h"
#include "teams/nq/NQPlayers.h"
#include "teams/tp/TPSimples.h"
#include "teams/rv/RVRovalders.h"
#include "teams/fenzola/FenzolaPl.h"

namespace glim {

std::array<std::optional<TeamRc>, NBR_TEAMS> InitTeams() {
    std::array<std::optional<TeamRc>, NBR_TEAMS> teams{};
    auto add = [&teams](TeamEn code, void (*init)(TeamRc&)) {
        TeamRc team{};
        init(team);
        teams[code] = team;
    };
    (void)add;
    add(KWR, kw::InitKWRandomPl);
    add(KWS, kw::InitKWSimplePl);
    add(KWM, kw::InitKWMoveInDir);
    add(RV, rv::InitRVRovalders);
    add(TP, tp::InitTPSimples);
    add(FZ, fenzola::InitFenzola);
    add(NQ, nq::InitNQPlayers);
    add(VL, valdor::InitValdorTeam);
    add(DH, dh::InitDHPlayers);
    return teams;
}

}  // namespace glim
