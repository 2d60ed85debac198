#include "teams/rv/RVEater.h"

#include "support/Console.h"
#include "teams/rv/RVRovalders.h"
#include "teams/rv/RVwegberekening.h"

namespace rv {

using namespace glim;

namespace {

// Marks the objects of letter `from` that lie within 5 steps of a remembered opposing player of
// letter `enemy` with `to`: apples near their eater, bonuses near their explorer.
void MarkThreatened(char enemy, ObjectEn kind, char from, char to, const Openings& openings) {
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    Pl_ArenaAr control{};
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            if (charArena_Pl[x][y].person != enemy) continue;
            control[x][y] = 6;
            Scatter(x, y, 6, kind, control, charArena_Pl, openings);
        }
    }
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            if (control[x][y] != 0 && charArena_Pl[x][y].object == from) charArena_Pl[x][y].object = to;
        }
    }
}

// The pull of home per apple carried grows towards the end of the match (30 turns).
CARDINAL HomePull(CARDINAL turn) {
    if (turn <= 25) return 10;
    if (turn <= 27) return 20;
    return 40;
}

}  // namespace

MoveRc* RVEater(PropRc prop, ViewRc* view) {
    WrLn();
    WrStr("The RVEater enters the Arena!");
    WrLn();
    const CARDINAL Turn = GetNbrTurn();
    const CARDINAL H = gSpelConf.arenaHeight, W = gSpelConf.arenaWidth;
    const Openings openings = ReadOpenings();

    // The eater is the team's clock: every cell's knowledge grows one call older.
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) ++charArena_Pl[x][y].status;
    }

    MarkThreatened('X', EXPLORER, 'b', 'B', openings);
    MarkThreatened('E', EATER, 'a', 'A', openings);

    // Where the opponents were is no longer worth much: forget them.
    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            char& p = charArena_Pl[x][y].person;
            if (p == 'E' || p == 'H' || p == 'X' || p == 'G') p = 'O';
        }
    }

    Vullen(prop, view, charArena_Pl);
    charArena_Pl[prop.pos.x][prop.pos.y].person = 'e';
    charArena_Pl[prop.pos.x][prop.pos.y].status = 0;

    const CARDINAL r = HomeRow(prop.camp);
    if (Turn == 1 && prop.pos.x == r && prop.pos.y == W) ++gAantal_In_Homecell_geweest;
    if (prop.pos.x == r && (prop.pos.y == 1 || prop.pos.y == W)) ++gAantal_In_Homecell_geweest;

    // Targets: the apples, weakly those an opposing eater is near; home when carrying apples.
    ObjectRc* appleList = Init_Object_Memory(charArena_Pl, APPLE);
    for (const ObjectRc* p = appleList; p != nullptr; p = p->next) {
        if (p->x != 0 && p->y != 0 && charArena_Pl[p->x][p->y].object == 'A') {
            ScatterAndereWaarde(5, p->x, p->y, appleList);
        }
    }
    if (prop.nbrApples > 0) {
        const CARDINAL pull = HomePull(Turn) * prop.nbrApples;
        // The left home cell first, then the right one; each goes right after the head, so the
        // list holds the right one before the left one.
        Insert_Object(appleList, PosRc{r, 1}, pull, NO_EL);
        Insert_Object(appleList, PosRc{r, W}, pull, NO_EL);
    }
    Pl_ArenaAr field{};
    Scatter_Object(appleList, field, charArena_Pl, openings);

    // Nothing to go for: walk to the centre, or, near it already, to a home cell.
    ObjectRc* tempList = nullptr;
    bool nothing = true;
    for (CARDINAL x = 1; x <= H && nothing; ++x) {
        for (CARDINAL y = 1; y <= W && nothing; ++y) nothing = field[x][y] == 0;
    }
    if (nothing) {
        // In an arena of one row or one column the centre would lie on row or column 0, outside
        // the memory; the first row or column stands in for it.
        const CARDINAL cx = H / 2 > 0 ? H / 2 : 1;
        const CARDINAL cy = W / 2 > 0 ? W / 2 : 1;
        const auto near = [](CARDINAL a, CARDINAL b) { return (a > b ? a - b : b - a) <= 3; };
        PosRc target{cx, cy};
        if (near(prop.pos.x, H / 2) && near(prop.pos.y, W / 2)) {
            target = PosRc{r, gAantal_In_Homecell_geweest % 2 == 1 ? W : 1};
        }
        charArena_Pl[target.x][target.y].object = 'a';
        tempList = Init_Object_Memory(charArena_Pl, APPLE);
        ScatterAndereWaarde(25, target.x, target.y, tempList);
        Scatter_Object(tempList, field, charArena_Pl, openings);
        charArena_Pl[target.x][target.y].object = 'O';
    }

    ObjectRc* dangerList = Schakelaaneen(Init_Object_Memory(charArena_Pl, GHOST),
                                         Init_Object_Memory(charArena_Pl, MINE));
    const Pl_ArenaAr danger = Gevaarzone(prop, dangerList, charArena_Pl);

    const Best_Way route = Find_Best_Ways(prop, field, danger, charArena_Pl, appleList);

    // The apples on the way will be eaten.
    for (CARDINAL k = 1; k <= MAX_STEPS; ++k) {
        if (route[k].xpos == 0 || route[k].ypos == 0) continue;
        OurArenaRc& c = charArena_Pl[route[k].xpos][route[k].ypos];
        if (c.object == 'a') c.object = 'O';
    }

    MoveRc* moves = omzetting_in_pointer(route, prop);
    DisposeView(view);
    DisposeLL(appleList);
    DisposeLL(dangerList);
    DisposeLL(tempList);

    for (CARDINAL x = 1; x <= H; ++x) {
        for (CARDINAL y = 1; y <= W; ++y) {
            if (charArena_Pl[x][y].person == 'e') charArena_Pl[x][y] = {charArena_Pl[x][y].object, 'O', 0};
        }
    }
    const PosRc end = IsEmptyRoute(route) ? prop.pos : Geef_Eindpositie(route);
    charArena_Pl[end.x][end.y].person = 'e';
    charArena_Pl[end.x][end.y].status = 0;

    WrLn();
    WrStr("The Master of AppleSience will move!");
    WrLn();
    return moves;
}

}  // namespace rv
