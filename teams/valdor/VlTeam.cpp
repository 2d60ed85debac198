/*
 * Chooses moves for eater, ghost, hunter and explorer from one shared grid of remembered
 * sightings. Each beast's call first ages that grid and merges the new view, then opens a
 * GridScope that lasts until it returns, and plans by distance, route length and sighting weight.
 * The caller gives up its view list, which is disposed just before returning, and receives a move
 * list that may be empty. InitValdorTeam must run first to clear the grid and register the
 * callbacks; VlTeamInit then supplies the arena size that several scans and the centre depend on.
 */
#include "teams/valdor/VlTeam.h"

#include "support/Console.h"
#include "support/StandardLib.h"

namespace valdor {

using namespace glim;

// Addressed [x][y] from 1, with x the row. The weight tells how fresh a sighting is: 9 when just
// seen, fading to 1. Fading leaves the beast in place, so code that needs a recent sighting has to
// test the weight as well.
MemoryCellRc Memory[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1] = {};
// Both sizes stay 0 until VlTeamInit runs; until then the scans bounded by them visit no cell.
std::uint8_t ArenaHoogte = 0;
std::uint8_t ArenaBreedte = 0;

namespace {

TeamRc ValdorTeam{};

using LengthsAr = CARDINAL[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];

// Vluchtweg keeps at most this many enemy cells.
constexpr CARDINAL MAX_ENEMIES = 101;

// Integer division rounds down, so a 7 by 9 arena gives row 3, column 4.
PosRc Centre() { return PosRc{ArenaHoogte / 2u, ArenaBreedte / 2u}; }

// Weight is not part of the test: a sighting that has faded to 1 still matches.
bool IsRemembered(const MemoryCellRc& cell, ObjectEn object, CampEn camp) {
    return cell.beast == object && cell.team == camp;
}

// Plans step `moveCtr` of a random walk from the working copy's cell and the steps after it.
MoveRc* NewRandomMove(PropRc& work, CARDINAL moveCtr, DirEn prevDir) {
    // The walk is built recursively, and work carries the position reached so far from one step to
    // the next. Even with nbrMoves 0 the first step is planned, because the count is tested only
    // after a link has been made.
    DirEn dir = UP;
    CARDINAL attempts = 0;
    for (;;) {
        ++attempts;
        // Gives up after 19 rejected draws, so a closed-in beast cannot loop forever. The steps
        // already planned stay valid; the list simply ends earlier, or is empty if step 1 fails.
        if (attempts == 20) return nullptr;
        dir = static_cast<DirEn>(RandomCard(0, 3));
        // From step 2 on, turning straight back is refused as well, so a step does not undo the
        // one before it.
        if (!IsWall(work.pos, dir) && !ToOppositeHome(work.camp, work.pos, dir) &&
            (moveCtr == 1 || dir != OppositeDir(prevDir))) {
            break;
        }
    }
    // Must precede the recursive call, which tests walls and homes from the new position.
    Move(work.pos, dir);
    MoveRc* link = new MoveRc{dir, false, UP, nullptr};
    if (moveCtr < work.nbrMoves) link->next = NewRandomMove(work, moveCtr + 1, dir);
    return link;
}

// For callers that need just the route and not the length or the position KortsteWeg also reports.
MoveRc* RouteTo(PosRc from, PosRc to, ObjectEn object) {
    CARDINAL aantal = 0;
    PosRc inter{};
    return KortsteWeg(from, to, object, aantal, inter);
}

}  // namespace

// The successor is read before the delete, since the node is gone afterwards. A null list is fine.
void DisposeView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

// Used on a planned route that is dropped in favour of another one.
void DisposeMoves(MoveRc* moves) {
    while (moves != nullptr) {
        MoveRc* next = moves->next;
        delete moves;
        moves = next;
    }
}

// Runs once per beast call, so sightings age several times in a turn when several beasts move.
// Ageing comes before merging, which leaves whatever is in the current view at exactly 9.
void UpdateMemory(const ViewRc* view) {
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            MemoryCellRc& cell = Memory[x][y];
            if (cell.weight <= 1) {
                cell.weight = 1;   // only a zero-filled cell can hold less; it stays at the floor
            } else if (cell.beast != APPLE) {
                // A beast fades quickly, 9, 5, 3, 1, because it moves. An apple loses one per call
                // and takes eight calls to go from 9 to 1.
                cell.weight = cell.weight == 9 ? 5 : (cell.weight > 3 ? cell.weight - 2 : 1);
            } else {
                cell.weight = cell.weight - 1;
            }
        }
    }
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        // A cell holds one sighting: the new one replaces the old, and with two view entries on
        // the same cell the later one stays.
        MemoryCellRc& cell = Memory[v->pos.x][v->pos.y];
        cell.team = v->camp;
        cell.beast = v->what;
        cell.weight = 9;
    }
}

// Distance outranks freshness, as the bound is the outer loop; within one bound the floors prefer
// fresher sightings. A ghost of weight 5 at length 3 is found at bound 3, floor 3, before one of
// weight 9 at length 4. Weights below 3 never match. The centre is returned when nothing does, and
// the caller cannot tell the difference.
PosRc check_kortste_beest(const PropRc& prop, ObjectEn object, bool ons_of_hun_camp) {
    const CampEn camp = ons_of_hun_camp ? prop.camp : OppositeCamp(prop.camp);
    LengthsAr lengths;
    RouteLengthsFrom(prop.pos, lengths);
    // No route is longer than 19, so every bound from 19 up to 199 finds what 19 finds.
    for (CARDINAL bound = 2; bound <= 19; ++bound) {
        for (const CARDINAL floor : {9u, 6u, 3u}) {
            for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
                for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
                    const MemoryCellRc& cell = Memory[x][y];
                    if (IsRemembered(cell, object, camp) && cell.weight >= floor &&
                        lengths[x][y] <= bound) {
                        return PosRc{x, y};
                    }
                }
            }
        }
    }
    return Centre();
}

// Picks the nearer of the camp's two home corners by CalculateDistance, the left one on a tie.
// Enemies play no part in the choice.
PosRc VeiligsteHome(CampEn camp, const PropRc& prop) {
    const GameConfRc conf = GetGameConf();
    const CARDINAL row = camp == WHITE ? 1 : conf.arenaHeight;
    const PosRc left{row, 1};
    const PosRc right{row, conf.arenaWidth};
    return CalculateDistance(prop.pos, right) < CalculateDistance(prop.pos, left) ? right : left;
}

// Finds the nearest match in the current view, of either camp, so the caller has to check
// objectCamp itself. The radius is exclusive here: with 5, a distance of 4 counts and 5 does not.
// The outputs are left untouched when nothing is found.
bool IsThereInRadius(const ViewRc* view, ObjectEn object, PosRc myPos, CARDINAL radius,
                     PosRc& objectPos, CampEn* objectCamp) {
    bool found = false;
    CARDINAL best = 0;
    for (const ViewRc* v = view; v != nullptr; v = v->next) {
        if (v->what != object) continue;
        const CARDINAL d = CalculateDistance(myPos, v->pos);
        if (d >= radius) continue;
        if (!found || d < best) {
            found = true;
            best = d;
            objectPos = v->pos;
            if (objectCamp != nullptr) *objectCamp = v->camp;
        }
    }
    return found;
}

// Returns the heaviest, so freshest, match rather than the nearest; on equal weight the first in
// scan order stays. Unlike IsThereInRadius the radius is inclusive.
bool IsThereInRadiusMemory(ObjectEn object, PosRc myPos, CARDINAL radius, CampEn groep,
                           PosRc& objectPos, CARDINAL& Gewicht) {
    bool found = false;
    Gewicht = 0;
    for (CARDINAL x = 1; x <= ArenaHoogte; ++x) {
        for (CARDINAL y = 1; y <= ArenaBreedte; ++y) {
            const MemoryCellRc& cell = Memory[x][y];
            const PosRc p{x, y};
            if (CalculateDistance(myPos, p) > radius || cell.beast != object) continue;
            // The camp is compared just for objects from EATER upwards in the enum; for the others
            // groep is ignored.
            if (object >= EATER && cell.team != groep) continue;
            if (!found || cell.weight > Gewicht) {
                found = true;
                Gewicht = cell.weight;
                objectPos = p;
            }
        }
    }
    return found;
}

MoveRc* Random(const PropRc& prop, const ViewRc*) {
    // The walk shifts the position in its record, so it works on a copy.
    PropRc work = prop;
    return NewRandomMove(work, 1, UP);   // the direction is not consulted for step 1
}

// Flees by heading for the cell, within range of the player, that the nearest remembered enemy
// needs the longest route to reach. The radius limits which enemies count, while range limits how
// far away the refuge may lie.
MoveRc* Vluchtweg(const PropRc& prop, ObjectEn Object, CARDINAL radius, const ViewRc* view) {
    ObjectEn threat;
    CARDINAL range;
    switch (Object) {
        case EATER: threat = GHOST; range = 6; break;
        case GHOST: threat = HUNTER; range = 5; break;
        case EXPLORER: threat = GHOST; range = 6; break;
        default:
            // A hunter has no threat to flee from; this team never asks for it.
            return Random(prop, view);
    }
    const CampEn enemyCamp = OppositeCamp(prop.camp);
    // The list holds at most 101 cells. Within the radii this team uses (6 and 7) an arena of at
    // most 10 rows has no more than 100 cells besides the player's own, so the limit is never
    // reached; should it be, the first 101 in scan order serve and the list never overruns.
    PosRc enemies[MAX_ENEMIES];
    CARDINAL nbrEnemies = 0;
    for (CARDINAL x = 1; x <= ArenaHoogte; ++x) {
        for (CARDINAL y = 1; y <= ArenaBreedte; ++y) {
            const PosRc p{x, y};
            if (CalculateDistance(prop.pos, p) <= radius && IsRemembered(Memory[x][y], threat, enemyCamp) &&
                nbrEnemies < MAX_ENEMIES) {
                enemies[nbrEnemies++] = p;
            }
        }
    }
    if (nbrEnemies == 0) return Random(prop, view);

    // Safety of a cell: how soon the nearest enemy could reach it.
    CARDINAL safety[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
    for (auto& row : safety) for (auto& s : row) s = 100;
    for (CARDINAL e = 0; e < nbrEnemies; ++e) {
        LengthsAr lengths;
        RouteLengthsFrom(enemies[e], lengths);
        for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
            for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
                // Keeps the minimum over all enemies: lengths 3 and 7 to a cell give it safety 3.
                if (lengths[x][y] < safety[x][y]) safety[x][y] = lengths[x][y];
            }
        }
    }
    PosRc chosen{1, 1};
    CARDINAL chosenSafety = 0;
    for (CARDINAL x = 1; x <= ArenaHoogte; ++x) {
        for (CARDINAL y = 1; y <= ArenaBreedte; ++y) {
            const PosRc p{x, y};
            if (CalculateDistance(prop.pos, p) > range) continue;
            // Strictly greater, so the first cell in scan order wins a tie and a cell of safety 0
            // is never picked.
            if (safety[x][y] > chosenSafety) {
                chosenSafety = safety[x][y];
                chosen = p;
            }
        }
    }
    return RouteTo(prop.pos, chosen, Object);
}

MoveRc* Hunter(PropRc prop, ViewRc* view) {
    UpdateMemory(view);
    GridScope grid;
    MoveRc* moves = nullptr;
    CARDINAL aantal = 0;
    PosRc inter{};
    PosRc ghost{};
    CampEn ghostCamp = WHITE;
    if (GetNbrTurn() < 4) {
        // optionzero_for_hunter: the first turns go to the centre of the arena.
        moves = KortsteWeg(prop.pos, Centre(), HUNTER, aantal, inter);
    } else if (IsThereInRadius(view, GHOST, prop.pos, prop.nbrMoves + 1, ghost, &ghostCamp) &&
               ghostCamp != prop.camp) {
        // option1_for_hunter: an enemy ghost in sight; it will not be where it was seen.
        moves = KortsteWeg(prop.pos, ghost, HUNTER, aantal, inter);
        // Forgetting the sighting at inter keeps later calls from being drawn to it again.
        Memory[inter.x][inter.y].beast = NO_EL;
    } else {
        // option2_for_hunter: a remembered enemy ghost (or the centre) not too far away.
        const PosRc g = check_kortste_beest(prop, GHOST, false);
        moves = KortsteWeg(prop.pos, g, HUNTER, aantal, inter);
        // Up to 5 steps the route is taken and the cell forgotten. From 6 to 9 the route is taken
        // but the memory stays, so the chase can go on next time. From 10 the target is given up.
        if (aantal <= 5) {
            Memory[inter.x][inter.y].beast = NO_EL;
        } else if (!(aantal < 10)) {
            // The rejected list must be freed before moves is overwritten, or it would leak.
            DisposeMoves(moves);
            // option3_for_hunter: stay with the nearest own ghost (or go to the centre).
            moves = RouteTo(prop.pos, check_kortste_beest(prop, GHOST, true), HUNTER);
        }
    }
    DisposeView(view);
    return moves;
}

// Prey comes before danger: an enemy eater, then an explorer, and only without either does a
// nearby hunter make the ghost flee.
MoveRc* Ghost(PropRc prop, ViewRc* view) {
    UpdateMemory(view);
    GridScope grid;
    const CARDINAL radius = prop.nbrMoves + 1;
    const CampEn enemy = OppositeCamp(prop.camp);
    PosRc target{};
    CARDINAL gewicht = 0;
    MoveRc* moves;
    if (IsThereInRadiusMemory(EATER, prop.pos, radius, enemy, target, gewicht)) {
        moves = RouteTo(prop.pos, target, GHOST);
    } else if (IsThereInRadiusMemory(EXPLORER, prop.pos, radius, enemy, target, gewicht)) {
        moves = RouteTo(prop.pos, target, GHOST);
    } else if (IsThereInRadiusMemory(HUNTER, prop.pos, radius, enemy, target, gewicht)) {
        moves = Vluchtweg(prop, GHOST, radius, view);
        // The flight may yield no route; a random walk then replaces it.
        if (moves == nullptr) moves = Random(prop, view);
    } else {
        moves = Random(prop, view);
    }
    DisposeView(view);
    return moves;
}

MoveRc* Explorer(PropRc prop, ViewRc* view) {
    UpdateMemory(view);
    GridScope grid;
    const CARDINAL radius = prop.nbrMoves + 1;
    PosRc target{};
    CARDINAL gewicht = 0;
    MoveRc* moves = nullptr;
    // Ghost weights run 9, 5, 3, 1, so above 3 means seen in this view or one update ago. Testing
    // the returned weight is enough, since it is the heaviest within the radius.
    if (IsThereInRadiusMemory(GHOST, prop.pos, radius, OppositeCamp(prop.camp), target, gewicht) &&
        gewicht > 3) {
        moves = Vluchtweg(prop, EXPLORER, radius, view);
    } else {
        bool found = false;
        // Widening in stages favours near bonuses, because within a single radius the search goes
        // by weight. With 4 moves the radii are 5, 6 and 8.
        for (const CARDINAL r : {prop.nbrMoves + 1, prop.nbrMoves + 2, prop.nbrMoves + 4}) {
            if (IsThereInRadiusMemory(BONUS, prop.pos, r, prop.camp, target, gewicht)) {
                found = true;
                break;
            }
        }
        moves = found ? RouteTo(prop.pos, target, EXPLORER) : Random(prop, view);
    }
    DisposeView(view);
    return moves;
}

MoveRc* Eater(PropRc prop, ViewRc* view) {
    UpdateMemory(view);
    GridScope grid;
    MoveRc* moves = nullptr;
    LengthsAr fromPos;
    RouteLengthsFrom(prop.pos, fromPos);
    auto lengthFromPos = [&fromPos](PosRc p) { return fromPos[p.x][p.y]; };

    // Going home with apples: always with two or more, with one when home is near.
    if (prop.nbrApples > 0) {
        const PosRc home = VeiligsteHome(prop.camp, prop);
        // With one apple a home 6 steps away is taken and one 7 steps away is not; with two the
        // length no longer matters.
        if (lengthFromPos(home) <= 6 || prop.nbrApples > 1) {
            moves = RouteTo(prop.pos, home, EATER);
            DisposeView(view);
            return moves;
        }
    }

    // The nearest remembered apple and the last fresh own hunter, in one scan of the box.
    bool haveApple = false;
    PosRc apple{};
    CARDINAL afstikappel = 0;
    bool haveHunter = false;
    PosRc hunter{};
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            const MemoryCellRc& cell = Memory[x][y];
            const PosRc p{x, y};
            // Any weight will do for an apple, however old the sighting.
            if (cell.beast == APPLE && (!haveApple || lengthFromPos(p) < afstikappel)) {
                haveApple = true;
                apple = p;
                afstikappel = lengthFromPos(p);
            }
            // For a beast just the weight 9 exceeds 5, so this hunter is in the view merged by
            // this call.
            if (IsRemembered(cell, HUNTER, prop.camp) && cell.weight > 5) {
                haveHunter = true;
                hunter = p;
            }
        }
    }
    if (!haveApple) {
        moves = Random(prop, view);
        DisposeView(view);
        return moves;
    }
    CARDINAL aantal = 0;
    PosRc inter{};
    // Planned before the decision because inter is needed for judging a far apple. From here on
    // this list must be either returned or disposed.
    MoveRc* appleMoves = KortsteWeg(prop.pos, apple, EATER, aantal, inter);

    // The nearest enemy ghost in sight; each one measured is marked by an empty console line.
    const CampEn enemy = OppositeCamp(prop.camp);
    bool haveGhost = false;
    PosRc ghost{};
    CARDINAL afstikghost = 0;
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            const MemoryCellRc& cell = Memory[x][y];
            if (!IsRemembered(cell, GHOST, enemy) || cell.weight <= 5) continue;
            WrLn();
            const PosRc p{x, y};
            if (!haveGhost || lengthFromPos(p) < afstikghost) {
                haveGhost = true;
                ghost = p;
                afstikghost = lengthFromPos(p);
            }
        }
    }
    WrLn();

    const CARDINAL afstappelghost = haveGhost ? RouteLength(apple, ghost) : 10;
    const CARDINAL afstghosthunter = haveGhost && haveHunter ? RouteLength(ghost, hunter) : 10;

    bool goToApple;
    if (afstikappel < 7) {
        // A threatened apple is left alone unless an own hunter guards the ghost; the eater
        // then walks at random, as it does when a ghost threatens the way to a far apple.
        goToApple = afstappelghost > 5 || afstghosthunter < 7;
    } else {
        // For a far apple the danger is measured from inter instead of from the apple, and
        // remembered enemy ghosts of any weight count. With none remembered the 10 stays and the
        // way is clear.
        CARDINAL afstinterghost = 10;
        bool any = false;
        LengthsAr fromInter;
        RouteLengthsFrom(inter, fromInter);
        for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
            for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
                if (!IsRemembered(Memory[x][y], GHOST, enemy)) continue;
                if (!any || fromInter[x][y] < afstinterghost) {
                    any = true;
                    afstinterghost = fromInter[x][y];
                }
            }
        }
        goToApple = afstinterghost > 5 || afstghosthunter < 7;
    }
    if (goToApple) {
        moves = appleMoves;
    } else {
        DisposeMoves(appleMoves);
        moves = Random(prop, view);
    }
    DisposeView(view);
    return moves;
}

void VlTeamInit(CampEn, StringAr) {
    // Raises the weights to the floor UpdateMemory keeps; beasts and camps are left as they are,
    // since InitValdorTeam is what clears them.
    for (auto& row : Memory) for (auto& cell : row) cell.weight = 1;
    const GameConfRc conf = GetGameConf();
    ArenaHoogte = static_cast<std::uint8_t>(conf.arenaHeight);
    ArenaBreedte = static_cast<std::uint8_t>(conf.arenaWidth);
}

void VlTeamEnd(bool) {}

void InitValdorTeam(TeamRc& team) {
    // Clears the whole grid, including row and column 0, so no sighting from an earlier game
    // survives.
    for (auto& row : Memory) for (auto& cell : row) cell = MemoryCellRc{NO_EL, 0, WHITE};
    ArenaHoogte = 0;
    ArenaBreedte = 0;
    ValdorTeam = TeamRc{};
    ValdorTeam.name = MakeString("Valdor Team");
    ValdorTeam.players[EATER] = Eater;
    ValdorTeam.players[GHOST] = Ghost;
    ValdorTeam.players[HUNTER] = Hunter;
    ValdorTeam.players[EXPLORER] = Explorer;
    ValdorTeam.initTeam = VlTeamInit;
    ValdorTeam.endTeam = VlTeamEnd;
    // The caller gets a copy of the finished record, so it has to be filled completely before this
    // line.
    team = ValdorTeam;
}

}  // namespace valdor
