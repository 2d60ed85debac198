// The team's searches against their plain algorithms on many generated positions: random
// arenas and walls, random beliefs and player marks, random origins and step limits. Results,
// the whole cell table afterwards, trains, counters and console text must be identical.
#include <gtest/gtest.h>

#include <random>

#include "engine/GLIMEngine.h"
#include "support/Console.h"
#include "teams/fenzola/algemeen.h"
#include "teams/fenzola/beweging.h"
#include "tests/teams/fenzola/FenzolaOracle.h"
#include "tests/teams/fenzola/FenzolaTestSupport.h"

using namespace fenzola;
using namespace fenzola::test;

namespace {

CARDINAL Tussen(std::mt19937& rng, CARDINAL a, CARDINAL b) { return std::uniform_int_distribution<CARDINAL>(a, b)(rng); }
ObjectEn Soort(std::mt19937& rng) {
    const CARDINAL k = Tussen(rng, 0, 4);
    return k == 0 ? NO_EL : static_cast<ObjectEn>(EATER + k - 1);
}
PosRc Cel(std::mt19937& rng) { return {Tussen(rng, 1, gArenaHeight), Tussen(rng, 1, gArenaWidth)}; }

// A random position on a random arena (one of the built-in sizes now and then).
void Positie(std::mt19937& rng, double spelers = 0.1, double doelen = 0.15) {
    static const CARDINAL maten[][2] = {{8, 10}, {9, 13}, {10, 18}, {10, 20}};
    CARDINAL h, w;
    if (Tussen(rng, 0, 1) == 0) {
        const auto& m = maten[Tussen(rng, 0, 3)];
        h = m[0];
        w = m[1];
    } else {
        h = Tussen(rng, 2, 10);
        w = Tussen(rng, 2, 20);
    }
    const double muren[] = {0.0, 0.1, 0.25, 0.4};
    MaakArena(rng, h, w, muren[Tussen(rng, 0, 3)]);
    MaakTabel(rng, static_cast<CampEn>(Tussen(rng, 0, 1)), spelers, doelen);
}

// Runs `snel` and `letterlijk` from the same state; both must leave the same state and text.
template <typename F, typename G>
void Vergelijk(F snel, G letterlijk, const std::string& wat) {
    const Staat begin = Bewaar();
    StartConsoleCapture();
    const std::string uitSnel = snel();
    const std::string tekstSnel = StopConsoleCapture();
    const Staat naSnel = Bewaar();
    Herstel(begin);
    StartConsoleCapture();
    const std::string uitLetterlijk = letterlijk();
    const std::string tekstLetterlijk = StopConsoleCapture();
    const Staat naLetterlijk = Bewaar();
    ASSERT_EQ(uitSnel, uitLetterlijk) << wat;
    ASSERT_EQ(tekstSnel, tekstLetterlijk) << wat;
    ASSERT_EQ(Verschil(naSnel, naLetterlijk), "") << wat;
    Herstel(naSnel);
}

TEST(FenzolaOracle, DistanceSearchesMatchTheRelaxation) {
    std::mt19937 rng(11);
    for (int n = 0; n < 150; ++n) {
        Positie(rng);
        // Now and then the team's arena differs from the engine's (before our eater played in
        // this match, or ever): then the search reads what earlier searches left in the table.
        const CARDINAL variant = Tussen(rng, 0, 5);
        if (variant == 0) {
            VulRestanten(rng);
            fenzola::MAX_ARENA_HEIGHT = Tussen(rng, 0, gArenaHeight);
            fenzola::MAX_ARENA_WIDTH = Tussen(rng, 0, gArenaWidth);
        } else if (variant == 1) {
            VulRestanten(rng);
            fenzola::MAX_ARENA_HEIGHT = 10;
            fenzola::MAX_ARENA_WIDTH = 20;
        }
        Begin_Aanroep();
        for (int k = 0; k < 6; ++k) {
            const PosRc o = Cel(rng);
            const CARDINAL limieten[] = {5, 8, 30, 98, Tussen(rng, 0, 12)};
            const CARDINAL max = limieten[Tussen(rng, 0, 4)];
            const ObjectEn h1 = Soort(rng), h2 = Soort(rng), ons = Soort(rng);
            const std::string wat = "search " + std::to_string(n) + "." + std::to_string(k);
            Vergelijk([&] { Afstand_Tot_Pos(o.x, o.y, max, 0, h1, h2, ons); return std::string(); },
                      [&] { oracle::Afstand_Tot_Pos(o.x, o.y, max, 0, h1, h2, ons); return std::string(); }, wat);
            // A mark changes between searches, as paths and views change them.
            const PosRc c = Cel(rng);
            Zet_Ons(c.x, c.y, Soort(rng));
        }
    }
}

TEST(FenzolaOracle, DangerZonesAndViewpointsMatch) {
    std::mt19937 rng(12);
    for (int n = 0; n < 120; ++n) {
        Positie(rng, 0.12);
        Vergelijk([] { Zet_Spoken_Uit(); return std::string(); },
                  [] { oracle::Zet_Spoken_Uit(); return std::string(); }, "danger " + std::to_string(n));
        for (int k = 0; k < 3; ++k) {
            PropRc prop{};
            prop.pos = Cel(rng);
            prop.nbrMoves = Tussen(rng, 0, 6);
            const ObjectEn soort = Soort(rng);
            auto tekst = [](PosRc p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
            Vergelijk([&] { return tekst(Beste_View(prop, soort)); },
                      [&] { return tekst(oracle::Beste_View(prop, soort)); }, "view " + std::to_string(n));
        }
    }
}

TEST(FenzolaOracle, PathsMatch) {
    std::mt19937 rng(13);
    for (int n = 0; n < 300; ++n) {
        Positie(rng, 0.1);
        for (int k = 0; k < 4; ++k) {
            const PosRc a = Cel(rng);
            PosRc b = Cel(rng);
            if (k == 0) b = a;
            Vergelijk(
                [&] {
                    MoveRc* m = Begin_Moves(a.x, a.y, b.x, b.y);
                    const std::string s = Richtingen(m);
                    Vrij(m);
                    return s;
                },
                [&] {
                    MoveRc* m = oracle::Begin_Moves(a.x, a.y, b.x, b.y);
                    const std::string s = Richtingen(m);
                    Vrij(m);
                    return s;
                },
                "path " + std::to_string(n));
        }
    }
}

void LeegTreinen() {
    bonus_treintje.fill({0, 0});
    maxi_bonus_treintje.fill({0, 0});
    maxi_bonus_treintje2.fill({0, 0});
    hoogste_aantal_bonussen_in_1_stap = 0;
    hoogste_aantal_appels_in_1_stap = 0;
    temp = 0;
}

TEST(FenzolaOracle, CollectionSearchesMatch) {
    std::mt19937 rng(14);
    for (int n = 0; n < 100; ++n) {
        // Dense targets, so that many trains fit in one turn.
        Positie(rng, 0.12, 0.3);
        const ObjectEn soort = static_cast<ObjectEn>(Tussen(rng, 0, 3) == 0 ? HUNTER : Tussen(rng, 0, 1) ? EATER : EXPLORER);
        PropRc prop{};
        prop.camp = Tussen(rng, 0, 1) ? WHITE : BLACK;
        prop.pos = Cel(rng);
        prop.nbrMoves = soort == HUNTER ? 5 : 6;
        temp1 = prop.pos.x;
        temp2 = prop.pos.y;
        temp3 = prop.nbrMoves;
        LeegTreinen();
        auto uit = [] {
            maxi_bonus_treintje[0] = {temp1, temp2};
            MoveRc* m = maxi_bonus_treintje[1].x != 0 ? Coordinaten_Naar_Moves(1) : nullptr;
            const std::string s = Richtingen(m);
            Vrij(m);
            return s;
        };
        auto uitLetterlijk = [] {
            maxi_bonus_treintje[0] = {temp1, temp2};
            MoveRc* m = maxi_bonus_treintje[1].x != 0 ? oracle::Coordinaten_Naar_Moves(1) : nullptr;
            const std::string s = Richtingen(m);
            Vrij(m);
            return s;
        };
        const std::string wat = "collection " + std::to_string(n) + " kind " + std::to_string(soort);
        Vergelijk([&] { Explorer_Rec(1, prop, soort); return uit(); },
                  [&] { oracle::Explorer_Rec(1, prop, soort); return uitLetterlijk(); }, wat);
        LeegTreinen();
        Vergelijk([&] { Om_ter_meeste_appels_Vangen(prop.pos.x, prop.pos.y, 1, prop); return uit(); },
                  [&] { oracle::Om_ter_meeste_appels_Vangen(prop.pos.x, prop.pos.y, 1, prop); return uitLetterlijk(); },
                  "greedy " + wat);
    }
}

// Before our eater has played (in full chaos another player of ours can play first) the team
// knows no arena and its table is zeroed as at program start: the targets in view lie at
// distance 0 from anywhere, but for (1, 1) near the corner a search resets. The search must
// still give the plain algorithm's train, table and text. The count of cells tried shows only
// once the team knows the arena, and the train under construction is cleared before every
// search, so what the search leaves in those two is left out of the comparison.
TEST(FenzolaOracle, CollectionSearchesBeforeOurEaterPlayedMatch) {
    std::mt19937 rng(16);
    int lang = 0;
    for (int n = 0; n < 150; ++n) {
        TeamRc team{};
        InitFenzola(team);
        const CARDINAL h = Tussen(rng, 2, 10), w = Tussen(rng, 2, 20);
        MaakArena(rng, h, w, 0.1 * Tussen(rng, 0, 3));
        Begin_Aanroep();
        const ObjectEn soort = Tussen(rng, 0, 1) ? HUNTER : EXPLORER;
        // A few targets, often next to the corner, where distances are searched.
        const CARDINAL aantal = Tussen(rng, 0, 5);
        for (CARDINAL k = 0; k < aantal; ++k) {
            const PosRc c = Tussen(rng, 0, 2) == 0 ? PosRc{Tussen(rng, 1, std::min(h, 2u)), Tussen(rng, 1, std::min(w, 2u))} : Cel(rng);
            if (soort == HUNTER)
                Zet_Hen(c.x, c.y, GHOST);
            else
                Arena_Array[c.x][c.y].bonus = true;
        }
        PropRc prop{};
        prop.camp = Tussen(rng, 0, 1) ? WHITE : BLACK;
        prop.pos = Tussen(rng, 0, 2) == 0 ? PosRc{Tussen(rng, 1, std::min(h, 3u)), Tussen(rng, 1, std::min(w, 3u))} : Cel(rng);
        prop.nbrMoves = soort == HUNTER ? 5 : 6;
        LeegTreinen();
        auto uit = [](auto naarMoves) {
            temp = 0;
            bonus_treintje.fill({0, 0});
            maxi_bonus_treintje[0] = {temp1, temp2};
            MoveRc* m = maxi_bonus_treintje[1].x != 0 ? naarMoves(1) : nullptr;
            const std::string s = Richtingen(m);
            Vrij(m);
            return s;
        };
        const std::string wat = "collection before our eater " + std::to_string(n) + " kind " + std::to_string(soort);
        Vergelijk([&] { Explorer_Rec(1, prop, soort); return uit(Coordinaten_Naar_Moves); },
                  [&] { oracle::Explorer_Rec(1, prop, soort); return uit(oracle::Coordinaten_Naar_Moves); }, wat);
        if (hoogste_aantal_bonussen_in_1_stap >= 3) ++lang;
    }
    EXPECT_GT(lang, 20);  // the positions do give long trains through targets at distance 0
}

TEST(FenzolaOracle, GhostRescueMatches) {
    std::mt19937 rng(15);
    int gered = 0;
    for (int n = 0; n < 150; ++n) {
        Positie(rng, 0.04, 0.1);
        PropRc prop{};
        prop.pos = Cel(rng);
        prop.nbrMoves = 5;
        // Our eater and opposing ghosts near the ghost.
        for (int k = 0; k < 3; ++k) {
            const PosRc e = Cel(rng), g = Cel(rng);
            Zet_Ons(e.x, e.y, EATER);
            Zet_Hen(g.x, g.y, GHOST);
        }
        Zet_Spoken_Uit();
        auto tekst = [](PosRc p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
        std::string gekozen;
        Vergelijk([&] { return gekozen = tekst(Ghost_Redding(prop)); },
                  [&] { return tekst(oracle::Ghost_Redding(prop)); }, "rescue " + std::to_string(n));
        if (gekozen != tekst(prop.pos)) ++gered;
    }
    EXPECT_GT(gered, 10);  // the positions do exercise the rescue
}

}  // namespace
