// Positions for the team's tests: a random arena in the engine's state and a random cell table,
// and snapshots of the whole team state to compare a search with its plain algorithm.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "teams/fenzola/FenzolaPl.h"

namespace fenzola::test {

struct Staat {
    std::vector<Array_Record> tabel;
    KampRc kamp;
    Treintje b, m, m2;
    CARDINAL t1, t2, t3, t, hoogste, aantal, hoogsteAppels, ghosts, h, w, spoor;
    bool heb2;
    PosRc terug;
};

// The engine's arena: h x w cells, closed frame, each inner side a wall with chance `muren`.
void MaakArena(std::mt19937& rng, CARDINAL h, CARDINAL w, double muren);
// A cell table for the engine's arena: beliefs, player marks (chance `spelers` per cell) and
// ages at random, the team's arena size and corners set for `kamp`, danger flags computed.
void MaakTabel(std::mt19937& rng, CampEn kamp, double spelers, double doelen);
// Fills every `tijdelijk` and `hier_niet_gaan_staan` of the whole table with leftovers.
void VulRestanten(std::mt19937& rng);

Staat Bewaar();          // writes the latest search into the table first
void Herstel(const Staat& s);  // and starts a new behaviour call
// Empty when equal, else the first difference.
std::string Verschil(const Staat& a, const Staat& b);
std::string Richtingen(const MoveRc* m);
void Vrij(MoveRc* m);

}  // namespace fenzola::test
