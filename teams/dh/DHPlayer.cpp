// DHPlayer: the players of "De Dolvarikken" (see the header).
//
// "Our camp" in the players' own decisions (home corners, safe areas, the opponent's home, the
// mine positions) is the camp of the player that is deciding; the memory sorts what it sees by
// the camp of the last team start. The two differ only when the team plays both camps.
#include "teams/dh/DHPlayer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

namespace dh {

using namespace glim;

namespace {

constexpr CARDINAL MAX_ZETTEN_EATER = 6;

// Releases the view list handed to a behaviour call, whatever way the call is left.
struct ZichtOpruimer {
    ViewRc* view;
    ~ZichtOpruimer() {
        while (view != nullptr) {
            ViewRc* volgende = view->next;
            delete view;
            view = volgende;
        }
    }
};

DirEn Tegen(DirEn dir) { return OppositeDir(dir); }

Pad AlsPad(const std::vector<DirEn>& richtingen) {
    Pad pad;
    for (DirEn dir : richtingen) pad.push_back(Stap{dir, false, UP});
    return pad;
}

}  // namespace

MoveRc* MaakMoveLijst(const Pad& pad) {
    MoveRc* eerste = nullptr;
    for (auto it = pad.rbegin(); it != pad.rend(); ++it) {
        eerste = new MoveRc{it->dir, it->putWall, it->putWallDir, eerste};
    }
    return eerste;
}

PosRc BerEindPos(PosRc start, const Pad& pad, CARDINAL max) {
    // Our lists never leave the arena; should one do so, the cell stops at the edge.
    PosRc pos = start;
    for (CARDINAL i = 0; i < pad.size() && i < max; ++i) BerNewPos(pos, pad[i].dir);
    return pos;
}

// =============================================================================================
// Route finder.

namespace {

struct RouteStaat {
    CampEn camp = WHITE;
    ObjectEn kind = EATER;
    // Per cell: bit d+4 set when direction d has been asked, bit d when it is open.
    std::uint8_t open[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1] = {};
    // GaNaar's failures, by cell, previous cell (as the direction towards it, 4 for none) and
    // level: a search from there found nothing, so it finds nothing when reached again in the
    // same GaNaar call. Stamped with the number of the call, so nothing needs clearing.
    CARDINAL faal[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1][5][MAX_STACK + 2] = {};
    CARDINAL zoekNr = 0;
    PosRc doel{0, 0};
    std::vector<DirEn> gevonden;  // the route, last step first
};
RouteStaat gRoute;

bool Zoek(PosRc start, int vorigeDir, CARDINAL teller) {
    if (start == gRoute.doel || teller > MAX_STACK) return false;
    CARDINAL& faal = gRoute.faal[start.x][start.y][vorigeDir][teller];
    if (faal == gRoute.zoekNr) return false;
    for (DirEn dir : RichtingVolgorde(gRoute.doel, start)) {
        PosRc buur;
        if (!Buur(start, dir, buur)) continue;
        if (static_cast<int>(dir) == vorigeDir) continue;  // no step straight back
        if (!IsRichtingOpen(start, dir)) continue;
        const bool rest = Zoek(buur, Tegen(dir), teller + 1);
        if (rest || buur == gRoute.doel || teller == MAX_STACK) {
            gRoute.gevonden.push_back(dir);
            return true;
        }
    }
    faal = gRoute.zoekNr;
    return false;
}

}  // namespace

void StartRoutes(CampEn camp, ObjectEn kind) {
    gRoute.camp = camp;
    gRoute.kind = kind;
    std::memset(gRoute.open, 0, sizeof gRoute.open);
}

bool IsRichtingOpen(PosRc Vertrek, DirEn Richting) {
    const bool binnen = InArena(Vertrek);
    std::uint8_t* cache = binnen ? &gRoute.open[Vertrek.x][Vertrek.y] : nullptr;
    if (cache != nullptr && (*cache & (1u << (Richting + 4)))) return (*cache >> Richting) & 1u;

    bool open = !IsWall(Vertrek, Richting);
    PosRc buur;
    if (open && !Buur(Vertrek, Richting, buur)) open = false;  // the frame is always closed
    if (open && IsOppositeHome(gRoute.camp, buur)) open = false;
    if (open && IsErEenManneke(buur.x, buur.y, gRoute.kind) && !IsHome(buur)) open = false;

    if (cache != nullptr) *cache |= static_cast<std::uint8_t>((1u << (Richting + 4)) | (open ? 1u << Richting : 0u));
    return open;
}

std::array<DirEn, 4> RichtingVolgorde(PosRc doel, PosRc start) {
    const bool boven = doel.x < start.x, onder = doel.x > start.x;
    const bool links = doel.y < start.y, rechts = doel.y > start.y;
    if (boven) {
        if (links) return {UP, LEFT, DOWN, RIGHT};
        if (rechts) return {UP, RIGHT, DOWN, LEFT};
        return {UP, LEFT, RIGHT, DOWN};
    }
    if (onder) {
        if (links) return {DOWN, LEFT, UP, RIGHT};
        if (rechts) return {DOWN, RIGHT, UP, LEFT};
        return {DOWN, LEFT, RIGHT, UP};
    }
    if (links) return {LEFT, UP, DOWN, RIGHT};
    return {RIGHT, UP, DOWN, LEFT};
}

Pad GaNaar(PosRc doel, PosRc start) {
    // The first call counts as level 0 and has no previous cell.
    if (++gRoute.zoekNr == 0) {
        std::memset(gRoute.faal, 0, sizeof gRoute.faal);
        gRoute.zoekNr = 1;
    }
    gRoute.doel = doel;
    gRoute.gevonden.clear();
    if (!InArena(start)) return {};
    Zoek(start, 4, 0);
    std::reverse(gRoute.gevonden.begin(), gRoute.gevonden.end());
    return AlsPad(gRoute.gevonden);
}

// =============================================================================================
// Eater.

namespace {

void ZetSpeler(InfoAr& spelAr, const PlPosRc* rec, ObjectEn kind, bool vijand) {
    if (rec == nullptr || !InArena(rec->positie)) return;
    InfoEaterRc& info = spelAr[rec->positie.x][rec->positie.y];
    info.Player = kind;
    info.Vijand = vijand;
}

void ZetKant(InfoAr& spelAr, AllianceEn kant) {
    const bool vijand = kant == FOE;
    ZetSpeler(spelAr, GeefPlayer(EATER, kant), EATER, vijand);
    for (const PlPosRc* p = GeefPlayer(GHOST, kant); p != nullptr; p = p->next) ZetSpeler(spelAr, p, GHOST, vijand);
    ZetSpeler(spelAr, GeefPlayer(HUNTER, kant), HUNTER, vijand);
    ZetSpeler(spelAr, GeefPlayer(EXPLORER, kant), EXPLORER, vijand);
}

PosRc Hoek(CampEn camp, bool rechts) { return PosRc{camp == WHITE ? 1u : Hoogte(), rechts ? Breedte() : 1u}; }

}  // namespace

void StockInfo(InfoAr& spelAr) {
    for (CARDINAL x = 0; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 0; y <= MAX_ARENA_WIDTH; ++y) spelAr[x][y] = InfoEaterRc{0, NO_EL, NO_EL, false};
    }
    for (ObjectEn el : {NO_EL, APPLE, BONUS, MINE}) {
        for (const VastElRc& slot : GeefElement(el)) spelAr[slot.positie.x][slot.positie.y].Object = el;
    }
    // Our players first, then the opponent's; a later record on the same cell wins.
    ZetKant(spelAr, FRIEND);
    ZetKant(spelAr, FOE);
}

int Elementpunten(const InfoEaterRc& info) {
    int punten = 0;
    switch (info.Object) {
        case APPLE: punten = 12; break;
        case BONUS: punten = -2; break;
        case MINE: punten = -3; break;
        default: break;
    }
    if (info.Vijand) {
        switch (info.Player) {
            case EATER: punten = -2; break;
            case GHOST: punten -= 18; break;
            case HUNTER: punten = -4; break;
            case EXPLORER: punten -= 5; break;
            default: break;
        }
    } else {
        switch (info.Player) {
            case GHOST: punten -= 2; break;
            case HUNTER: punten = -1; break;
            case EXPLORER: punten -= 2; break;
            default: break;
        }
    }
    return punten;
}

void BasisPunten(InfoAr& spelAr, PosRc eigenpos, CampEn camp, CARDINAL appels) {
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc cel{x, y};
            int muren = 0;
            for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) muren += IsWall(cel, dir) ? 1 : 0;
            spelAr[x][y].Punten = -static_cast<int>(CalculateDistance(eigenpos, cel)) - muren + Elementpunten(spelAr[x][y]);
        }
    }
    for (bool rechts : {false, true}) {
        const PosRc ons = Hoek(camp, rechts), hun = Hoek(OppositeCamp(camp), rechts);
        spelAr[ons.x][ons.y].Punten += 15 * static_cast<int>(appels);
        spelAr[hun.x][hun.y].Punten -= 5;
    }
}

PosRc ZoekDoel(InfoAr& spelAr, PosRc eigenpos, CampEn camp, CARDINAL appels) {
    BasisPunten(spelAr, eigenpos, camp, appels);

    // MakeMyArray: the scores with a border of five zero cells, and Zonepunten over its 11 x 11
    // windows taken from running sums of the values and of the number of non-zero values.
    constexpr int RAND = 5, RIJEN = 20, KOLOMMEN = 30;
    int som[RIJEN + 1][KOLOMMEN + 1] = {};
    int nietNul[RIJEN + 1][KOLOMMEN + 1] = {};
    for (int r = 1; r <= RIJEN; ++r) {
        for (int k = 1; k <= KOLOMMEN; ++k) {
            const int x = r - RAND, y = k - RAND;
            int waarde = 0;
            if (x >= 1 && y >= 1 && x <= static_cast<int>(Hoogte()) && y <= static_cast<int>(Breedte())) {
                waarde = spelAr[x][y].Punten;
            }
            som[r][k] = waarde + som[r - 1][k] + som[r][k - 1] - som[r - 1][k - 1];
            nietNul[r][k] = (waarde != 0) + nietNul[r - 1][k] + nietNul[r][k - 1] - nietNul[r - 1][k - 1];
        }
    }
    auto venster = [](const int (&t)[RIJEN + 1][KOLOMMEN + 1], int r1, int k1, int r2, int k2) {
        return t[r2][k2] - t[r1 - 1][k2] - t[r2][k1 - 1] + t[r1 - 1][k1 - 1];
    };
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            // The cell sits at (x + 5, y + 5); its window runs five cells to every side.
            const int r = static_cast<int>(x), k = static_cast<int>(y);
            const int eigen = spelAr[x][y].Punten;
            const int totaal = venster(som, r, k, r + 2 * RAND, k + 2 * RAND) - eigen;
            const int aantal = venster(nietNul, r, k, r + 2 * RAND, k + 2 * RAND) - (eigen != 0 ? 1 : 0);
            // A window without any other non-zero score gives no zone value (nothing to divide
            // by; its sum is 0 as well).
            const int zone = aantal != 0 ? totaal / aantal : 0;
            spelAr[x][y].Punten = 2 * eigen + zone;
        }
    }
    spelAr[eigenpos.x][eigenpos.y].Punten -= 3;

    PosRc doel{1, 1};
    int beste = spelAr[1][1].Punten;
    CARDINAL besteAfstand = CalculateDistance(eigenpos, doel);
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc cel{x, y};
            const int p = spelAr[x][y].Punten;
            const CARDINAL d = CalculateDistance(eigenpos, cel);
            if (p > beste || (p == beste && d <= besteAfstand)) {
                beste = p;
                besteAfstand = d;
                doel = cel;
            }
        }
    }
    return doel;
}

Pad Evalueer(InfoAr& spelAr, PosRc doel, PosRc eigenpos, CampEn camp, CARDINAL appels) {
    Pad moves;
    CARDINAL zetten = 0;
    PosRc virtualpos = eigenpos;
    // A chain can come back to where it was (a planned path may be empty); it ends there with
    // the moves planned so far.
    std::set<std::pair<std::pair<CARDINAL, CARDINAL>, CARDINAL>> gezien;
    for (;;) {
        if (!gezien.insert({{virtualpos.x, virtualpos.y}, zetten}).second) break;
        if (virtualpos == doel) break;
        if (zetten == 0) {
            moves = GaNaar(doel, virtualpos);
            zetten = static_cast<CARDINAL>(moves.size());
            if (zetten > MAX_ZETTEN_EATER) {
                GiveComment("DOLVARIKKK!!!!!!");
                break;
            }
        } else if (zetten < MAX_ZETTEN_EATER) {
            const Pad pad = GaNaar(doel, virtualpos);
            const CARDINAL n = static_cast<CARDINAL>(pad.size());
            if (zetten + n > MAX_ZETTEN_EATER) break;
            moves.insert(moves.end(), pad.begin(), pad.end());
            zetten += n;
            if (n > 0 && zetten == MAX_ZETTEN_EATER) break;
        } else {
            break;
        }
        if (zetten >= MAX_ZETTEN_EATER) break;  // nothing further can be planned
        virtualpos = doel;
        doel = ZoekDoel(spelAr, virtualpos, camp, appels);
    }
    return moves;
}

MoveRc* DHEater(PropRc prop, ViewRc* view) {
    ZichtOpruimer opruimer{view};
    Update(prop.nbrApples);
    DeelZicht(view, prop.pos);
    StartRoutes(prop.camp, EATER);
    static InfoAr spelAr;
    StockInfo(spelAr);
    const PosRc doel = ZoekDoel(spelAr, prop.pos, prop.camp, prop.nbrApples);
    Pad moves = Evalueer(spelAr, doel, prop.pos, prop.camp, prop.nbrApples);
    // A wall behind the eater on the first cell it reaches.
    if (prop.nbrWalls > 0 && !IsHome(prop.pos) && !moves.empty()) {
        moves[0].putWall = true;
        moves[0].putWallDir = Tegen(moves[0].dir);
    }
    MoveRc* lijst = MaakMoveLijst(moves);
    DeelEindPos(prop.pos, lijst, 3, EATER);
    return lijst;
}

// =============================================================================================
// Ghost.

namespace {

Pad Vlucht(PropRc prop, PosRc hunter) {
    const PosRc pos = prop.pos;
    auto naarHuis = [&]() {
        const PosRc links = Hoek(prop.camp, false), rechts = Hoek(prop.camp, true);
        const PosRc thuis = CalculateDistance(pos, links) < CalculateDistance(pos, rechts) ? links : rechts;
        if (BerRich(pos, thuis) != BerRich(pos, hunter)) return GaNaar(thuis, pos);
        return GaNaar(Hoek(prop.camp, thuis.y == 1), pos);
    };
    if (prop.nbrWalls < 3) return naarHuis();

    const DirEn dangerDir = BerRich(pos, hunter);
    DirEn werkDir = dangerDir;
    DECDirEn(werkDir);
    const DirEn andereDir = Tegen(werkDir);
    Pad moves;
    if (IsRichtingOpen(pos, werkDir)) {
        moves.push_back(Stap{werkDir, true, dangerDir});
        moves.push_back(Stap{andereDir, true, dangerDir});
        if (IsRichtingOpen(pos, andereDir)) {
            moves.push_back(Stap{andereDir, true, dangerDir});
            moves.push_back(Stap{werkDir, false, UP});
        }
    } else if (IsRichtingOpen(pos, andereDir)) {
        moves.push_back(Stap{andereDir, true, dangerDir});
        moves.push_back(Stap{werkDir, true, dangerDir});
    } else {
        return naarHuis();
    }
    // Then straight away from the hunter while the way stays open (a straight line ends at the
    // frame at the latest).
    const DirEn weg = Tegen(dangerDir);
    PosRc cel = pos;
    PosRc buur;
    while (IsRichtingOpen(cel, weg) && Buur(cel, weg, buur)) {
        moves.push_back(Stap{weg, false, UP});
        cel = buur;
    }
    return moves;
}

}  // namespace

Pad LoopWeg(PropRc prop, PosRc hunter) {
    const PosRc pos = prop.pos;
    if (IsHome(pos)) return {};
    if (IsSafeArea(prop.camp, pos)) {
        // The corner of the quarter the ghost stands in (the middle row and column belong to the
        // upper and left halves).
        const PosRc hoek{pos.x <= Hoogte() / 2 ? 1u : Hoogte(), pos.y <= Breedte() / 2 ? 1u : Breedte()};
        return GaNaar(hoek, pos);
    }
    return Vlucht(prop, hunter);
}

MoveRc* DHGhost(PropRc prop, ViewRc* view) {
    ZichtOpruimer opruimer{view};
    DeelZicht(view, prop.pos);
    CheckSpoken(prop.pos, prop.id);
    const PlPosRc* hunterRec = GeefPlayer(HUNTER, FOE);
    const PosRc hunter = hunterRec != nullptr ? hunterRec->positie : prop.pos;
    StartRoutes(prop.camp, GHOST);

    auto slechtEinde = [&](const Pad& moves) {
        const PosRc eind = BerEindPos(prop.pos, moves);
        return Gevaar(eind) || IsErEenMijn(eind.x, eind.y);
    };
    // The flight is used as it is only when it has moves, its first move puts a wall and no mine
    // is remembered where it ends; otherwise it is checked like any route, and the first target
    // asked for then starts a new enumeration.
    Pad moves;
    bool eerste = true;      // the next GeefTarget starts a new enumeration
    bool zoalsZe = false;    // the flight is used as it is
    if (Gevaar(prop.pos)) {
        moves = LoopWeg(prop, hunter);
        const PosRc eind = BerEindPos(prop.pos, moves);
        zoalsZe = !moves.empty() && moves[0].putWall && !IsErEenMijn(eind.x, eind.y);
    } else {
        moves = GaNaar(GeefTarget(prop.pos, true), prop.pos);
        eerste = false;
    }
    if (!zoalsZe) {
        // GeefTarget ends with the ghost's own cell, whose route is empty, so this ends.
        while (!moves.empty() && slechtEinde(moves)) {
            moves = GaNaar(GeefTarget(prop.pos, eerste), prop.pos);
            eerste = false;
        }
    }
    MoveRc* lijst = MaakMoveLijst(moves);
    DeelEindPos(prop.pos, lijst, prop.id, GHOST);
    return lijst;
}

// =============================================================================================
// Hunter.

MoveRc* DHHunter(PropRc prop, ViewRc* view) {
    ZichtOpruimer opruimer{view};
    DeelZicht(view, prop.pos);
    StartRoutes(prop.camp, HUNTER);
    const PlPosRc* spoken = GeefPlayer(GHOST, FOE);

    CARDINAL versteSpook = 0;
    for (const PlPosRc* p = spoken; p != nullptr; p = p->next) {
        versteSpook = std::max(versteSpook, CalculateDistance(prop.pos, p->positie));
    }
    CARDINAL min = 0;
    const CARDINAL max = versteSpook;
    // The nearest ghost farther than `min` that is not on a home cell; every call gives the
    // next farther one, and the hunter's own cell when none is left.
    auto dichtsteSpook = [&]() {
        CARDINAL grens = max;
        PosRc doel = prop.pos;
        for (const PlPosRc* p = spoken; p != nullptr; p = p->next) {
            const CARDINAL d = CalculateDistance(prop.pos, p->positie);
            if (d > min && d <= grens && !IsHome(p->positie)) {
                grens = d;
                doel = p->positie;
            }
        }
        min = grens;
        return doel;
    };

    PosRc doel = dichtsteSpook();
    Pad moves = GaNaar(doel, prop.pos);
    for (;;) {
        const PosRc eind = BerEindPos(prop.pos, moves);
        if (!IsErEenMijn(eind.x, eind.y) || doel == prop.pos) break;
        doel = dichtsteSpook();
        moves = GaNaar(doel, prop.pos);
    }
    if (doel == prop.pos) moves = GaNaar(EaterFr.positie, prop.pos);

    const PosRc eind = BerEindPos(prop.pos, moves);
    if (IsErEenMijn(eind.x, eind.y)) {
        DeelEindPos(prop.pos, nullptr, 0, HUNTER);
        return nullptr;
    }
    MoveRc* lijst = MaakMoveLijst(moves);
    DeelEindPos(prop.pos, lijst, 0, HUNTER);
    return lijst;
}

// =============================================================================================
// Explorer.

VeiligRc gVeilig[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
PosRc gmidptarena{0, 0};
CARDINAL gdistancemineofhome = 0;

namespace {

constexpr CARDINAL ONBEREIKT = 0xFFFFFFFFu;

struct PadStaat {
    CampEn camp = WHITE;
    // Per cell: bit d+4 set when direction d has been asked, bit d when the step is allowed.
    std::uint8_t mag[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1] = {};
    // Shortest number of steps from `van` to every cell, by the direction of the last step.
    bool voorGeldig = false;
    PosRc van{0, 0};
    CARDINAL voor[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1][4];
    // Steps still needed from a cell, arrived by a direction, to the last target asked for.
    CARDINAL terug[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1][4];
};
PadStaat gPaden;

struct Toestand {
    PosRc pos;
    int dir;
};

void ReachOfGhost(PosRc pos, DirEn vorige, bool eerste, CARDINAL stappen, CampEn spookKamp) {
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        if (!eerste && dir == Tegen(vorige)) continue;
        if (IsWall(pos, dir)) continue;
        if (ToOppositeHome(spookKamp, pos, dir)) continue;
        PosRc buur;
        if (!Buur(pos, dir, buur)) continue;
        gVeilig[buur.x][buur.y].safe = false;
        if (stappen + 1 < 5) ReachOfGhost(buur, dir, false, stappen + 1, spookKamp);
    }
}

// Shortest walks from `van` (the first step free, then never straight back), by breadth.
void VoorwaartsZoeken(PosRc van) {
    gPaden.voorGeldig = true;
    gPaden.van = van;
    for (auto& rij : gPaden.voor) {
        for (auto& cel : rij) std::fill(std::begin(cel), std::end(cel), ONBEREIKT);
    }
    std::deque<Toestand> rij;
    for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
        PosRc buur;
        if (!StapMag(van, dir) || !Buur(van, dir, buur)) continue;
        gPaden.voor[buur.x][buur.y][dir] = 1;
        rij.push_back(Toestand{buur, dir});
    }
    while (!rij.empty()) {
        const Toestand t = rij.front();
        rij.pop_front();
        const CARDINAL d = gPaden.voor[t.pos.x][t.pos.y][t.dir];
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (dir == Tegen(static_cast<DirEn>(t.dir))) continue;
            PosRc buur;
            if (!StapMag(t.pos, dir) || !Buur(t.pos, dir, buur)) continue;
            CARDINAL& volgende = gPaden.voor[buur.x][buur.y][dir];
            if (volgende != ONBEREIKT) continue;
            volgende = d + 1;
            rij.push_back(Toestand{buur, dir});
        }
    }
}

CARDINAL KortsteLengte(PosRc van, PosRc doel) {
    // The search asks "arrived?" at every node, its start too: a cell is 0 steps from itself.
    if (doel == van) return 0;
    if (!gPaden.voorGeldig || gPaden.van != van) VoorwaartsZoeken(van);
    if (!InArena(doel)) return ONBEREIKT;
    const CARDINAL* d = gPaden.voor[doel.x][doel.y];
    return *std::min_element(d, d + 4);
}

// Steps needed from every (cell, last direction) to `doel`, by breadth backwards from it.
void TerugZoeken(PosRc doel) {
    for (auto& rij : gPaden.terug) {
        for (auto& cel : rij) std::fill(std::begin(cel), std::end(cel), ONBEREIKT);
    }
    std::deque<Toestand> rij;
    for (int dir = 0; dir < 4; ++dir) {
        gPaden.terug[doel.x][doel.y][dir] = 0;
        rij.push_back(Toestand{doel, dir});
    }
    while (!rij.empty()) {
        const Toestand t = rij.front();
        rij.pop_front();
        const CARDINAL d = gPaden.terug[t.pos.x][t.pos.y][t.dir];
        // Whoever steps onto t.pos in direction t.dir comes from the cell behind it.
        PosRc vorige;
        const DirEn stap = static_cast<DirEn>(t.dir);
        if (!Buur(t.pos, Tegen(stap), vorige) || !StapMag(vorige, stap)) continue;
        for (int laatste = 0; laatste < 4; ++laatste) {
            if (laatste == Tegen(stap)) continue;
            CARDINAL& v = gPaden.terug[vorige.x][vorige.y][laatste];
            if (v != ONBEREIKT) continue;
            v = d + 1;
            rij.push_back(Toestand{vorige, laatste});
        }
    }
}

}  // namespace

void CalcSafePos(CampEn camp) {
    // Cells outside the arena (the table has a row and a column 0) count as unsafe and empty.
    for (auto& rij : gVeilig) {
        for (auto& cel : rij) cel = VeiligRc{false, NO_EL};
    }
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) gVeilig[x][y] = VeiligRc{true, NO_EL};
    }
    const CampEn hun = OppositeCamp(camp);
    for (bool rechts : {false, true}) {
        const PosRc hoek = Hoek(hun, rechts);
        gVeilig[hoek.x][hoek.y].safe = false;
    }
    for (const PlPosRc* p = GeefPlayer(GHOST, FOE); p != nullptr; p = p->next) {
        if (!InArena(p->positie)) continue;
        ReachOfGhost(p->positie, UP, true, 0, hun);
        gVeilig[p->positie.x][p->positie.y] = VeiligRc{false, GHOST};
    }
}

void PutBonAndMineAndAppleInArr() {
    for (const VastElRc& slot : GeefElement(MINE)) gVeilig[slot.positie.x][slot.positie.y] = VeiligRc{false, MINE};
    for (const VastElRc& slot : GeefElement(BONUS)) gVeilig[slot.positie.x][slot.positie.y].wat = BONUS;
    for (const VastElRc& slot : GeefElement(APPLE)) gVeilig[slot.positie.x][slot.positie.y].wat = APPLE;
}

void StartPaden(CampEn camp) {
    gPaden.camp = camp;
    gPaden.voorGeldig = false;
    std::memset(gPaden.mag, 0, sizeof gPaden.mag);
}

bool StapMag(PosRc pos, DirEn dir) {
    if (!InArena(pos)) return false;
    std::uint8_t& cache = gPaden.mag[pos.x][pos.y];
    if (cache & (1u << (dir + 4))) return (cache >> dir) & 1u;
    bool mag = !IsWall(pos, dir) && !ToOppositeHome(gPaden.camp, pos, dir);
    PosRc buur;
    if (mag && !Buur(pos, dir, buur)) mag = false;
    if (mag && IsErEenManneke(buur.x, buur.y, EXPLORER)) mag = false;
    cache |= static_cast<std::uint8_t>((1u << (dir + 4)) | (mag ? 1u << dir : 0u));
    return mag;
}

// A path is checked for the target at every cell it reaches, its start included; a length of 0
// means that nothing has been found yet (or that the target is the start itself).
void ZoekKortsteWeg(PosRc start, PosRc doel, CARDINAL limit, movesandlengthRcArr& beste) {
    const CARDINAL lengte = KortsteLengte(start, doel);
    if (lengte == ONBEREIKT || lengte > limit) return;
    if (beste.length != 0 && lengte >= beste.length) return;
    // Among the shortest paths, the one the search in the order UP, RIGHT, DOWN, LEFT meets
    // first: at every step the first direction from which the target is still exactly the
    // remaining number of steps away.
    TerugZoeken(doel);
    PosRc pos = start;
    int laatste = -1;
    for (CARDINAL i = 1; i <= lengte; ++i) {
        const CARDINAL rest = lengte - i;
        for (DirEn dir : {UP, RIGHT, DOWN, LEFT}) {
            if (laatste >= 0 && dir == Tegen(static_cast<DirEn>(laatste))) continue;
            PosRc buur;
            if (!StapMag(pos, dir) || !Buur(pos, dir, buur)) continue;
            if (gPaden.terug[buur.x][buur.y][dir] != rest) continue;
            beste.movesArr[i] = dir;
            pos = buur;
            laatste = dir;
            break;
        }
    }
    beste.length = lengte;
}

PosRc PosAfterXSteps(PosRc pos, const movesandlengthRcArr& pad, CARDINAL x) {
    for (CARDINAL i = 1; i <= x && i <= pad.length; ++i) BerNewPos(pos, pad.movesArr[i]);
    return pos;
}

movesandlengthRcArr MoveToClosestBonus(PosRc pos) {
    movesandlengthRcArr g1{};
    movesandlengthRcArr g2{};  // not cleared between bonuses: the shortest path found so far
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc bonus{x, y};
            if (gVeilig[x][y].wat != BONUS || !gVeilig[x][y].safe || CalculateDistance(pos, bonus) >= MAX_PAD_EXPLORER) {
                continue;
            }
            ZoekKortsteWeg(pos, bonus, MAX_PAD_EXPLORER, g2);
            if (g2.length == 0) continue;
            const PosRc na6 = PosAfterXSteps(pos, g2, NBR_MOVES_EXPLORER);
            const bool telt = g2.length <= NBR_MOVES_EXPLORER || gVeilig[na6.x][na6.y].safe;
            if (telt && (g1.length == 0 || g2.length < g1.length)) g1 = g2;
        }
    }
    return g1;
}

movesandlengthRcArr NoBonusSoMoveAfAp(PosRc pos) {
    movesandlengthRcArr moves{};
    if (CalculateDistance(pos, gmidptarena) <= 1 && gVeilig[pos.x][pos.y].safe) return moves;
    bool gevonden = false;
    PosRc beste{0, 0};
    CARDINAL besteAfstand = 0;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc cel{x, y};
            if (!gVeilig[x][y].safe || CalculateDistance(pos, cel) > NBR_MOVES_EXPLORER) continue;
            if (IsErEenManneke(x, y, EXPLORER)) continue;
            // A path of 1 to 6 steps: the explorer's own cell (0 steps) is never chosen.
            const CARDINAL lengte = KortsteLengte(pos, cel);
            if (lengte == 0 || lengte > NBR_MOVES_EXPLORER) continue;
            const CARDINAL afstand = CalculateDistance(cel, gmidptarena);
            if (!gevonden || afstand <= besteAfstand) {
                gevonden = true;
                beste = cel;
                besteAfstand = afstand;
            }
        }
    }
    // Every candidate cell is judged by a search of its own; the moves are the path to the chosen
    // cell.
    if (gevonden) ZoekKortsteWeg(pos, beste, NBR_MOVES_EXPLORER, moves);
    return moves;
}

CARDINAL AfstandMijnVanHome() {
    if (Hoogte() <= 8 || Breedte() <= 10) return 3;
    if (Hoogte() >= 10 && Breedte() > 15) return 5;
    return 4;
}

std::vector<PosRc> MakeMinePosLL(CampEn camp, bool right) {
    const CARDINAL H = Hoogte(), W = Breedte();
    std::vector<PosRc> lijst;
    auto naastHoek = [&](bool rechts) {
        if (camp == WHITE) {
            if (rechts) lijst.insert(lijst.end(), {PosRc{1, W - 1}, PosRc{2, W - 1}, PosRc{2, W}});
            else lijst.insert(lijst.end(), {PosRc{1, 2}, PosRc{2, 1}, PosRc{2, 2}});
        } else {
            if (rechts) lijst.insert(lijst.end(), {PosRc{H - 1, W}, PosRc{H - 1, W - 1}, PosRc{H, W - 1}});
            else lijst.insert(lijst.end(), {PosRc{H - 1, 1}, PosRc{H - 1, 2}, PosRc{H, 2}});
        }
    };
    auto rondHoek = [&](bool rechts) {
        const PosRc hoek = Hoek(OppositeCamp(camp), rechts);
        for (CARDINAL x = 1; x <= H; ++x) {
            for (CARDINAL y = 1; y <= W; ++y) {
                if (CalculateDistance(PosRc{x, y}, hoek) == gdistancemineofhome) lijst.push_back(PosRc{x, y});
            }
        }
    };
    naastHoek(right);
    naastHoek(!right);
    rondHoek(right);
    rondHoek(!right);
    return lijst;
}

void PutMines(PosRc pos, const Pad& moves, const std::vector<PosRc>& mijnen) {
    PosRc cel = pos;
    for (CARDINAL i = 0; i < moves.size() && i < 5; ++i) {
        BerNewPos(cel, moves[i].dir);
        if (gVeilig[cel.x][cel.y].wat != BONUS) continue;
        // The first free position of the list: nothing in the table there and no player on it.
        // When every position is taken no mine is named for this bonus (the engine then lays
        // the mine at a random cell).
        const PosRc* vrij = nullptr;
        for (const PosRc& m : mijnen) {
            const bool inTabel = m.x <= MAX_ARENA_HEIGHT && m.y <= MAX_ARENA_WIDTH;
            if (inTabel && gVeilig[m.x][m.y].wat == NO_EL && !IsErEenManneke(m.x, m.y, EXPLORER)) {
                vrij = &m;
                break;
            }
        }
        if (vrij == nullptr) continue;
        PutMine(*vrij);
        GiveComment("Eerst Boom Boom en dan Bla Bla!");
        DeelMijn(*vrij);
    }
}

MoveRc* DHExplorer(PropRc prop, ViewRc* view) {
    ZichtOpruimer opruimer{view};
    DeelZicht(view, prop.pos);
    gmidptarena = PosRc{Hoogte() / 2, Breedte() / 2};
    gdistancemineofhome = AfstandMijnVanHome();
    CalcSafePos(prop.camp);
    PutBonAndMineAndAppleInArr();
    const std::vector<PosRc> mijnen = MakeMinePosLL(prop.camp, EaterFr.positie.y > Breedte() / 2);
    StartPaden(prop.camp);

    movesandlengthRcArr pad = MoveToClosestBonus(prop.pos);
    if (pad.length == 0) pad = NoBonusSoMoveAfAp(prop.pos);
    Pad moves;
    for (CARDINAL i = 1; i <= pad.length; ++i) moves.push_back(Stap{pad.movesArr[i], false, UP});

    PutMines(prop.pos, moves, mijnen);
    MoveRc* lijst = MaakMoveLijst(moves);
    DeelEindPos(prop.pos, lijst, 1, EXPLORER);
    return lijst;
}

// =============================================================================================
// Team.

void DHInit(CampEn myCamp, StringAr /*opponantTeam*/) {
    GiveComment("Wie niet waagt,niet wint,zegt ons grootmoeder altijd!");
    Initialisatie(myCamp);
}

void DHEnd(bool /*weWin*/) {
    Opkuisen();
    GiveComment("Ons grootmoeder had gelijk!");
}

void InitDHPlayers(TeamRc& team) {
    team = TeamRc{};
    team.name = MakeString("De Dolvarikken");
    team.players[EATER] = DHEater;
    team.players[GHOST] = DHGhost;
    team.players[HUNTER] = DHHunter;
    team.players[EXPLORER] = DHExplorer;
    team.initTeam = DHInit;
    team.endTeam = DHEnd;
    ResetGeheugen();
}

}  // namespace dh
