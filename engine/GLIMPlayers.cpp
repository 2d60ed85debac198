// Players: the list of both camps' players in camp and kind order, the set-up at the start of a
// match, the births of ghosts, apples and bonuses, and the choice of the next player to play.
#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace glim {

namespace {

// Any kind not named in a case, not just EXPLORER, gets the explorer's number of moves.
CARDINAL NbrMovesOf(ObjectEn plType) {
    switch (plType) {
        case EATER: return NBR_MOVES_EATER;
        case GHOST: return NBR_MOVES_GHOST;
        case HUNTER: return NBR_MOVES_HUNTER;
        default: return NBR_MOVES_EXPLORER;
    }
}

// TRUE when `a` stands before `b` in the list order (camp, then kind).
bool GoesBefore(const PropRc& a, const PropRc& b) {
    // The comparison is strict: two players of the same camp and kind stand before neither one
    // another, which InsertPl needs to keep equals in creation order.
    return a.camp < b.camp || (a.camp == b.camp && a.plType < b.plType);
}

// Links a record that is in no list yet. Its `next` and `prev` must already be null, since the
// empty-list case writes neither and the head case leaves `prev` alone.
void InsertPl(PlRc* pl) {
    if (gPls == nullptr) {
        gPls = pl;
        return;
    }
    if (GoesBefore(pl->prop, gPls->prop)) {
        pl->next = gPls;
        gPls->prev = pl;
        gPls = pl;
        return;
    }
    // After the last player that does not go after the new one: ghosts keep creation order.
    PlRc* after = gPls;
    while (after->next != nullptr && !GoesBefore(pl->prop, after->next->prop)) after = after->next;
    // The new record takes over the old successor before `after->next` is overwritten; reversing
    // this would lose the rest of the list.
    pl->next = after->next;
    pl->prev = after;
    if (after->next != nullptr) after->next->prev = pl;
    after->next = pl;
}


// Each drawn element of a kind draws that kind's next birth turn again, so the last one in the
// drawing decides it. The turn lies from 2 to twice the timer plus 1.
void ElementFromDrawing(ObjectEn el, PosRc pos) {
    PutElInArena(el, pos);
    BirthRc& birth = gBirthOfEl[el];
    birth.timer = EL_BIRTH_TIMER;
    birth.birthTurn = RandomCard(1, 2 * birth.timer) + 1;
}

}  // namespace

// Must run before CreatePls: the player counts cleared here are counted up by CreatePl, and the
// seed has to be set before positions and birth turns are drawn.
void InitialiseGameVariables() {
    for (CampEn camp : {WHITE, BLACK}) {
        gPoints[camp] = 0;
        for (int o = NO_EL; o <= EXPLORER; ++o) gStatistics.pointsScored[camp][o] = 0;
        for (int k = EATER; k <= EXPLORER; ++k) gNbrPl[camp][k] = 0;
    }
    gTurnCtr = 0;
    gErrorLines = {};
    for (int el = NO_EL; el <= MINE; ++el) gNbrEl[el] = 0;
    // Game number 0 leaves the generator's seed as it is.
    if (gConf.gameNbr != 0) SetSeed(gConf.gameNbr);
    gPseudoRandom = !gMode.realRandom;
}

// Elements of a kind are born if at least one camp has the player that collects them. Run after
// CreatePls, this would put back to 0 the birth turns taken from a drawing.
void InitialiseEls(const TeamsAr& teams) {
    const ObjectEn collector[] = {EATER, EXPLORER};  // who makes apples, bonuses worth a birth
    const ObjectEn element[] = {APPLE, BONUS};
    for (int i = 0; i < 2; ++i) {
        BirthRc& birth = gBirthOfEl[element[i]];
        birth.do_ = teams[WHITE].players[collector[i]] != nullptr || teams[BLACK].players[collector[i]] != nullptr;
        if (birth.do_) birth.timer = EL_BIRTH_TIMER;
        birth.birthTurn = 0;
    }
}

// Creates a player and links it into the list, which keeps the record until it is disposed of. If
// either coordinate is 0, the player starts at a random end of its camp's home row: with a width
// of 30, in column 1 or 30.
PlRc* CreatePl(BehaviourProc plProc, CampEn camp, ObjectEn plType, CARDINAL posX, CARDINAL posY) {
    PlRc* pl = new PlRc{};
    pl->prop.id = 1;
    if (plType == GHOST) pl->prop.id = ++gLastGhostId[camp];
    pl->prop.camp = camp;
    pl->prop.plType = plType;
    pl->hasPlayed = false;
    if (posX != 0 && posY != 0) {
        pl->prop.pos = PosRc{posX, posY};
    } else {
        pl->prop.pos.x = camp == WHITE ? 1 : gArenaHeight;
        pl->prop.pos.y = RandomCard(0, 1) == 1 ? gArenaWidth : 1;
    }
    pl->prop.nbrMoves = NbrMovesOf(plType);
    pl->prop.wasKilled = false;
    // GetNextPlayerToPlay skips players whose `turn` equals gTurnCtr, so with 0 a ghost born
    // during turn 8 can still play in turn 8.
    pl->turn = 0;
    pl->behaviourProc = plProc;
    pl->view = nullptr;
    pl->path[0] = pl->prop.pos;
    pl->currentPos = 0;
    pl->previousPos = 0;
    pl->prevPos = pl->prop.pos;
    ++gNbrPl[camp][plType];
    CellRc& cell = CellAt(pl->prop.pos);
    // Several players may start in the same corner, but the cell holds only the first.
    // MovePlInArena finds another through CheckForOtherPlInHome when one leaves home.
    if (cell.pl == nullptr) {
        cell.pl = pl;
        cell.hasChanged = true;
    }
    InsertPl(pl);
    return pl;
}

void CreatePls(const TeamsAr& teams) {
    gLastGhostId[WHITE] = 0;
    gLastGhostId[BLACK] = 0;
    if (gConf.plElFromInput) {
        gBirthOfGhosts[WHITE].do_ = false;
        gBirthOfGhosts[BLACK].do_ = false;
        for (CARDINAL x = 1; x <= gArenaHeight; ++x) {
            for (CARDINAL y = 1; y <= gArenaWidth; ++y) {
                // Cells sit at the odd indices of the drawing: cell (1, 1) is read at [1][1] and
                // cell (3, 2) at [5][3].
                const char c = gConf.arena[2 * x - 1][2 * y - 1];
                CampEn camp;
                ObjectEn kind;
                if (PlayerOfLetter(c, camp, kind)) {
                    if (kind == GHOST) {
                        BirthRc& birth = gBirthOfGhosts[camp];
                        birth.do_ = true;
                        birth.timer = GHOST_BIRTH_TIMER;
                        birth.birthTurn = RandomCard(1, 2 * birth.timer + 1);
                    }
                    CreatePl(teams[camp].players[kind], camp, kind, x, y);
                } else if (c == 'a') {
                    ElementFromDrawing(APPLE, PosRc{x, y});
                } else if (c == 'b') {
                    ElementFromDrawing(BONUS, PosRc{x, y});
                } else if (c == 'm') {
                    PutElInArena(MINE, PosRc{x, y});
                }
            }
        }
        // With a drawing, only camps that have a ghost in it get further ghost births.
        return;
    }
    for (CampEn camp : {WHITE, BLACK}) {
        for (ObjectEn kind : {EATER, GHOST, HUNTER, EXPLORER}) {
            if (teams[camp].players[kind] != nullptr) CreatePl(teams[camp].players[kind], camp, kind, 0, 0);
        }
    }
    for (CampEn camp : {WHITE, BLACK}) {
        BirthRc& birth = gBirthOfGhosts[camp];
        if (teams[camp].players[GHOST] != nullptr) {
            birth.do_ = true;
            birth.timer = GHOST_BIRTH_TIMER;
            birth.birthTurn = RandomCard(1, 7);
        } else {
            birth.do_ = false;
        }
    }
}

void BirthOfGhostsAndEls(const TeamsAr& teams) {
    for (CampEn camp : {WHITE, BLACK}) {
        BirthRc& birth = gBirthOfGhosts[camp];
        if (!birth.do_) continue;
        // A camp without ghosts gets one at once, whatever its birth turn. Otherwise the turn must
        // match exactly, so a turn for which this is not called loses its birth.
        if (gNbrPl[camp][GHOST] != 0 && birth.birthTurn != gTurnCtr) continue;
        // The next birth is set even when the maximum blocks this one. With a timer of 10, a birth
        // at turn 5 is followed by one at 15.
        birth.birthTurn = gTurnCtr + birth.timer;
        if (gNbrPl[camp][GHOST] < MAX_NBR_GHOSTS) {
            const PlRc* ghost = CreatePl(teams[camp].players[GHOST], camp, GHOST, 0, 0);
            Tell([ghost](MatchObserver& o) { o.Birth(*ghost); });
            if (gMode.showDetails) {
                WrStr("Birth of ");
                WrCampEn(camp);
                WrStr("ghost, next turn: ");
                WrCard(birth.birthTurn, 0);
                WrLn();
            }
        } else if (gMode.showDetails) {
            WrStr("Maximal number of ");
            WrCampEn(camp);
            WrStr("Ghosts is reached!");
            WrLn();
        }
    }
    for (ObjectEn el : {APPLE, BONUS}) {
        BirthRc& birth = gBirthOfEl[el];
        if (!birth.do_) continue;
        if (gNbrEl[el] != 0 && birth.birthTurn != gTurnCtr) continue;
        // If no empty cell is found, the birth waits for this new turn, unless none of the kind is
        // left: then the next call tries again.
        birth.birthTurn = gTurnCtr + RandomCard(1, 2 * birth.timer);
        if (gNbrEl[el] < MAX_NBR_EL) {
            PosRc pos;
            if (EmptyRandomPos(pos)) {
                PutElInArena(el, pos);
                TellElementPut(el, pos, PutWhyEn::BIRTH);
                if (gMode.showDetails) {
                    WrPosRc(pos);
                    WrStr("Birth of ");
                    WrObjectEn(el);
                    WrStr(", next turn: ");
                    WrCard(birth.birthTurn, 0);
                    WrLn();
                }
            } else {
                WrStr("No birth of ");
                WrObjectEn(el);
                WrStr(" because no empty pos found, next turn: ");
                WrCard(birth.birthTurn, 0);
                WrLn();
            }
        } else if (gMode.showDetails) {
            WrStr("Maximal number of ");
            WrObjectEn(el);
            WrStr(" is reached!");
            WrLn();
        }
    }
}

// Returns null once everyone has played. It marks nobody itself: full chaos goes by `hasPlayed`,
// the ordered mode by `turn`, and a player left unmarked can be returned again.
PlRc* GetNextPlayerToPlay() {
    if (gMode.fullChaos) {
        CARDINAL count = 0;
        for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
            if (!pl->hasPlayed) ++count;
        }
        if (count == 0) return nullptr;
        CARDINAL r = RandomCard(1, count);
        for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
            // Counts `r` down over the players yet to play: with three left and `r` at 2, the
            // second of them is returned.
            if (!pl->hasPlayed && --r == 0) return pl;
        }
        return nullptr;
    }
    // Searching from the head each time keeps no position between calls, so players may be born or
    // removed in between.
    PlRc* next = gPls;
    while (next != nullptr && next->turn == gTurnCtr) next = next->next;
    // This needs gPlNow to still hold the previous player, so call it before the new one is stored
    // there.
    if (gPlNow == nullptr) {
        ShowComment(0, " ");
    } else if (next != nullptr && next->prop.camp != gPlNow->prop.camp) {
        ShowComment(1, " ");
    }
    return next;
}

// Frees from the given record to the end of the list, so the whole list goes only when given its
// head. gPls, gPlNow and the cells' player pointers are not reset here.
void DisposePls(PlRc* pl_now) {
    while (pl_now != nullptr) {
        PlRc* next = pl_now->next;
        // Mines an explorer detected on its last turn wait in its record; they go with it.
        for (ViewRc* v = pl_now->view; v != nullptr;) {
            ViewRc* vNext = v->next;
            delete v;
            v = vNext;
        }
        delete pl_now;
        pl_now = next;
    }
}

}  // namespace glim
