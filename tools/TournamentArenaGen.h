// Generated arenas: a seeded maze of any size the drawing format holds, the same drawing for the
// same seed on every machine. A generated arena is named "gen:SEED" (10 x 20 cells) or
// "gen:SEED:HxW"; the name and the generator's version together fix its drawing.
#pragma once

#include <cstdint>
#include <string>

#include "tools/Tournament.h"

namespace glim::tournament {

// The version of the drawing a seed gives. Any change to what the generator draws for a seed
// takes a new version: records played on generated arenas name it in their run's options, so
// records of another version are never merged with these or resumed.
constexpr int ARENA_GENERATOR_VERSION = 1;

constexpr CARDINAL GEN_DEFAULT_HEIGHT = 10;
constexpr CARDINAL GEN_DEFAULT_WIDTH = 20;
// From 5 x 5 on, some cell lies farther than 3 steps from every home corner: the game puts the
// walls it adds at random only beside such cells, and needs one with an open side.
constexpr CARDINAL GEN_MIN_HEIGHT = 5;
constexpr CARDINAL GEN_MIN_WIDTH = 5;
constexpr std::uint32_t GEN_MAX_SEED = 4294967295u;

struct GeneratedArenaRc {
    std::uint32_t seed = 1;     // 1..GEN_MAX_SEED
    CARDINAL height = GEN_DEFAULT_HEIGHT;
    CARDINAL width = GEN_DEFAULT_WIDTH;
};

// The arena's name: "gen:SEED", with ":HxW" when the size is not 10 x 20.
std::string GeneratedArenaId(const GeneratedArenaRc& g);

// TRUE for a word that names a generated arena, sound or not ("gen:" first).
bool IsGeneratedArenaWord(const std::string& word);

// Reads "gen:SEED" or "gen:SEED:HxW". FALSE with one line in `error` for anything else, a seed
// out of 1..4294967295 or a size out of 5..10 x 5..20.
bool ParseGeneratedArena(const std::string& word, GeneratedArenaRc& g, std::string& error);

// FALSE with one line in `error` when the size is out of 5..10 x 5..20.
bool CheckGeneratedSize(CARDINAL height, CARDINAL width, std::string& error);

// The arena of a seed and size (both sound): a maze that is the same seen from either camp
// (turned by half a turn around the centre, white's homes fall on black's), every cell reachable,
// both inner sides of every home cell open, and loops made by opening further walls. Its game
// number is its seed. Only its walls count: the engine places players and elements.
ArenaEntry GenerateArena(const GeneratedArenaRc& g);

// The drawing's lines as an arena file holds them, each with its line end.
std::string DrawingText(const ArenaEntry& arena);

}  // namespace glim::tournament
