#include "teams/tp/TPMemory.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "support/Console.h"
#include "teams/tp/TPSimples.h"

namespace tp {

using namespace glim;

namespace {

// Oldest first: putting an item "at the head" appends it, a scan from the head runs backwards.
std::vector<MemoryItemRc> gMemory;
std::vector<MovesMemoryRc> gPreviousMovesList;
CARDINAL gCurrentTurn = 1;

// Per-cell counts of the remembered items by kind and camp, rebuilt when the list has changed.
// Every query of the searches lands here instead of scanning the list.
std::uint64_t gVersion = 1;
std::uint64_t gCountsVersion = 0;
using CellCounts = std::array<std::uint16_t, 16>;
CellCounts gCounts[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];

bool InTable(PosRc pos) {
    return pos.x >= 1 && pos.x <= MAX_ARENA_HEIGHT && pos.y >= 1 && pos.y <= MAX_ARENA_WIDTH;
}
bool IsPlayerKind(ObjectEn what) { return what >= EATER && what <= EXPLORER; }

void Changed() { ++gVersion; }

const CellCounts& CountsAt(PosRc pos) {
    if (gCountsVersion != gVersion) {
        for (auto& row : gCounts)
            for (auto& cell : row) cell.fill(0);
        for (const MemoryItemRc& item : gMemory)
            if (InTable(item.pos) && item.what <= EXPLORER && item.camp <= BLACK)
                ++gCounts[item.pos.x][item.pos.y][item.what * 2 + item.camp];
        gCountsVersion = gVersion;
    }
    return gCounts[pos.x][pos.y];
}

void PutItem(const MemoryItemRc& item) {
    gMemory.push_back(item);
    Changed();
}

// Removes, in place, every item for which `doomed` holds; the sentinel always stays.
template <typename Pred>
void RemoveItems(Pred doomed) {
    const auto removed = std::erase_if(gMemory, [&](const MemoryItemRc& item) {
        return item.what != NO_EL && doomed(item);
    });
    if (removed > 0) Changed();
}

// Forgets every item of kind `what` and camp `camp` whose ghost id is 0 or `ghostID`.
void RemoveMemoryItem(ObjectEn what, CampEn camp, CARDINAL ghostID) {
    RemoveItems([&](const MemoryItemRc& item) {
        return item.what == what && item.camp == camp && (item.ghostID == 0 || item.ghostID == ghostID);
    });
}

// Follows a recorded move list from its start; a step that would leave the arena is skipped.
template <typename AfterEachStep>
PosRc FollowMoves(const MovesMemoryRc& entry, AfterEachStep afterEachStep) {
    PosRc pos = entry.startPos;
    for (const MoveRc& move : entry.moves) {
        MoveIfInArena(pos, move.dir);
        afterEachStep(pos);
    }
    return pos;
}

bool ViewHoldsMineAt(const ViewRc* view, PosRc pos) {
    for (const ViewRc* entry = view; entry != nullptr; entry = entry->next)
        if (entry->what == MINE && entry->pos == pos) return true;
    return false;
}

// Runs `body` under the memory's error trap: a run-time error prints `message` (no line break)
// and the operation answers `fallback`.
template <typename Result, typename Body>
Result Trapped(const char* message, Result fallback, Body body) {
    try {
        return body();
    } catch (...) {
        WrStr(message);
        return fallback;
    }
}

template <typename Body>
void Trapped(const char* message, Body body) {
    try {
        body();
    } catch (...) {
        WrStr(message);
    }
}

}  // namespace

void UpdateMemory(const ViewRc* view, const PropRc& callerProp) {
    Trapped("An error has been raised and handled by the memory's UpdateMemory procedure", [&] {
        const ObjectEn kind = callerProp.plType;
        const CARDINAL id = kind == GHOST ? callerProp.id : 0;
        const CARDINAL turn = GetNbrTurn();

        // The caller itself is where it stands now, not where it was remembered.
        RemoveMemoryItem(kind, OurCamp, id);
        // Dead ghosts.
        RemoveItems([](const MemoryItemRc& item) {
            return item.what == GHOST && !IsGhostAlive(item.camp, item.ghostID);
        });
        // A new turn: the opposing players have moved. Of their ghosts only id 0 items go.
        if (gCurrentTurn != turn) {
            const CampEn other = OppositeCamp(OurCamp);
            for (ObjectEn what : {EATER, HUNTER, EXPLORER, GHOST}) RemoveMemoryItem(what, other, 0);
        }
        // What is in view now is recorded afresh below; mines are never seen on cells.
        RemoveItems([](const MemoryItemRc& item) {
            return item.what != MINE && IsInViewOfCurrentPl(item.pos);
        });
        for (const ViewRc* entry = view; entry != nullptr; entry = entry->next) {
            if (entry->what == MINE) continue;
            const bool player = IsPlayerKind(entry->what);
            PutItem({entry->what, entry->what == GHOST ? entry->id : 0, player ? entry->camp : OurCamp,
                     entry->pos, kind, turn, true});
        }
        // Nobody else stands on the caller's cell, unless it is a home cell.
        if (!IsHome(callerProp.pos)) {
            RemoveItems([&](const MemoryItemRc& item) {
                return item.pos == callerProp.pos &&
                       (item.what == EATER || item.what == EXPLORER || item.what == GHOST ||
                        item.what == HUNTER || item.what == MINE);
            });
        }
        // The explorer notices every mine it stepped on: cells of its last path without one in
        // its view hold none.
        if (kind == EXPLORER) {
            for (auto entry = gPreviousMovesList.rbegin(); entry != gPreviousMovesList.rend(); ++entry) {
                if (entry->what != EXPLORER) continue;
                FollowMoves(*entry, [&](PosRc reached) {
                    if (!ViewHoldsMineAt(view, reached))
                        RemoveItems([&](const MemoryItemRc& item) { return item.what == MINE && item.pos == reached; });
                });
            }
        }
        for (const ViewRc* entry = view; entry != nullptr; entry = entry->next)
            if (entry->what == MINE) PutItem({MINE, 0, OppositeCamp(OurCamp), entry->pos, EXPLORER, turn, true});
        // A killed player blew up the mine where its last move list ended, if it was one.
        if (callerProp.wasKilled) {
            for (auto entry = gPreviousMovesList.rbegin(); entry != gPreviousMovesList.rend(); ++entry) {
                if (entry->what != kind || entry->ghostID != id) continue;
                const PosRc end = FollowMoves(*entry, [](PosRc) {});
                RemoveItems([&](const MemoryItemRc& item) {
                    return item.what == MINE && item.pos == end && item.turn < turn;
                });
                break;
            }
        }
        gCurrentTurn = turn;
    });
}

void GivePosition(const MoveRc* moves, const PropRc& callerProp) {
    Trapped("An error has been raised and handled by the memory's GivePosition procedure.", [&] {
        const ObjectEn kind = callerProp.plType;
        const CARDINAL id = kind == GHOST ? callerProp.id : 0;
        std::erase_if(gPreviousMovesList, [&](const MovesMemoryRc& entry) {
            return entry.what != NO_EL && entry.what == kind && (entry.ghostID == 0 || entry.ghostID == id);
        });
        MovesMemoryRc entry{kind, id, callerProp.pos, {}};
        for (const MoveRc* move = moves; move != nullptr; move = move->next)
            entry.moves.push_back({move->dir, move->putWall, move->putWallDir, nullptr});
        const PosRc destination = FollowMoves(entry, [](PosRc) {});
        gPreviousMovesList.push_back(std::move(entry));
        if (IsInArena(destination)) PutItem({kind, id, OurCamp, destination, kind, gCurrentTurn, true});
    });
}

void GiveMinePosToMemory(PosRc minePos, const PropRc& callerProp) {
    Trapped("An error has been raised and handled by the memory's GiveMinePosToMemory procedure.", [&] {
        PutItem({MINE, 0, OurCamp, minePos, callerProp.plType, gCurrentTurn, true});
    });
}

void RemoveFromMemory(ObjectEn object, CampEn camp, PosRc pos, const PropRc& callerProp) {
    Trapped("An error has been raised and handled by the memory's RemoveFromMemory procedure.", [&] {
        // A player forgets only what it consumes.
        bool consumes = false;
        switch (callerProp.plType) {
            case EATER: consumes = object == APPLE; break;
            case GHOST: consumes = object == EATER || object == EXPLORER; break;
            case HUNTER: consumes = object == GHOST; break;
            case EXPLORER: consumes = object == BONUS; break;
            default: break;
        }
        if (!consumes) return;
        RemoveItems([&](const MemoryItemRc& item) {
            return item.what == object && item.camp == camp && item.pos == pos;
        });
    });
}

void RefreshMemory() {
    Trapped("An error has been raised and handled by the memory's RefreshMemory procedure.", [] {
        gMemory.clear();
        gPreviousMovesList.clear();
        gCurrentTurn = 1;
        gMemory.push_back({NO_EL, 0, OurCamp, {1, 1}, GHOST, 0, false});
        gPreviousMovesList.push_back({NO_EL, 0, {1, 1}, {}});
        Changed();
    });
}

unsigned CountOnPos(ObjectEn what, CampEn camp, PosRc pos) {
    if (!InTable(pos) || what > EXPLORER || camp > BLACK) return 0;
    return CountsAt(pos)[what * 2 + camp];
}

bool IsOnPos(ObjectEn object, PosRc position) {
    return Trapped("An error has been raised and handled by the memory's IsOnPos procedure.", false, [&] {
        return CountOnPos(object, WHITE, position) + CountOnPos(object, BLACK, position) > 0;
    });
}

bool IsMineOn(PosRc pos) {
    return Trapped("An error has been raised and handled by the memory's IsMineOn procedure.", false,
                   [&] { return IsOnPos(MINE, pos); });
}

bool IsSomethingInWayGeneral(PosRc currentPos, DirEn direction, ObjectEn caller, CampEn callerCamp) {
    return Trapped("An error has been raised and handled by the memory's IsSomethingInWayGeneral procedure.", false,
                   [&] {
        // A step from outside the arena leaves it as much as a step over its edge; neither asks
        // MoveIfInArena about a position outside (that would print a service error).
        PosRc destination = currentPos;
        if (!IsInArena(currentPos) || !MoveIfInArena(destination, direction)) return true;
        if (ToOppositeHome(callerCamp, currentPos, direction)) return true;
        if (IsHome(destination)) return false;
        if (IsWall(currentPos, direction)) return true;

        const CampEn own = callerCamp;
        const CampEn other = OppositeCamp(callerCamp);
        struct Blocker { ObjectEn what; CampEn camp; };
        // Who blocks whom. A player may step onto its prey (a ghost onto an opposing eater or
        // explorer, a hunter onto an opposing ghost); the eater's list leaves out our own eater
        // and the explorer's our own explorer.
        std::array<Blocker, 7> blockers{};
        std::size_t n = 0;
        switch (caller) {
            case EATER:
                blockers = {{{EATER, other}, {EXPLORER, own}, {EXPLORER, other}, {HUNTER, own},
                             {HUNTER, other}, {GHOST, own}, {GHOST, other}}};
                n = 7;
                break;
            case EXPLORER:
                blockers = {{{EATER, own}, {EATER, other}, {EXPLORER, other}, {HUNTER, own},
                             {HUNTER, other}, {GHOST, own}, {GHOST, other}}};
                n = 7;
                break;
            case GHOST:
                blockers = {{{EATER, own}, {EXPLORER, own}, {HUNTER, own}, {HUNTER, other},
                             {GHOST, own}, {GHOST, other}}};
                n = 6;
                break;
            case HUNTER:
                blockers = {{{EATER, own}, {EATER, other}, {EXPLORER, own}, {EXPLORER, other},
                             {HUNTER, own}, {HUNTER, other}, {GHOST, own}}};
                n = 7;
                break;
            default:
                throw std::invalid_argument("IsSomethingInWayGeneral: caller is not a player kind");
        }
        for (std::size_t i = 0; i < n; ++i)
            if (CountOnPos(blockers[i].what, blockers[i].camp, destination) > 0) return true;
        return false;
    });
}

bool IsSomethingInWay(PosRc currentPos, DirEn direction, ObjectEn caller) {
    return Trapped("An error has been raised and handled by the memory's IsSomethingInWay procedure.", false,
                   [&] { return IsSomethingInWayGeneral(currentPos, direction, caller, OurCamp); });
}

bool IsSomethingInWayForOtherCamp(PosRc currentPos, DirEn direction, ObjectEn caller) {
    return Trapped("An error has been raised and handled by the memory's IsSomethingInWayForOtherCamp procedure.",
                   false, [&] {
        return IsSomethingInWayGeneral(currentPos, direction, caller, OppositeCamp(OurCamp));
    });
}

ObjectList GetObjectList(ObjectEn object, CampEn camp) {
    return Trapped("An error has been raised and handled by the memory's GetObjectList procedure.", ObjectList{},
                   [&] {
        ObjectList list;
        const bool player = IsPlayerKind(object);
        for (const MemoryItemRc& item : gMemory)
            if (item.what == object && (!player || item.camp == camp)) list.push_back({item.what, item.ghostID, item.pos});
        return list;
    });
}

CARDINAL GetNbrWalls() {
    try {
        const GameConfRc conf = GetGameConf();
        CARDINAL count = 0;
        for (CARDINAL x = 1; x <= conf.arenaHeight; ++x)
            for (CARDINAL y = 1; y <= conf.arenaWidth; ++y) {
                if (IsWall({x, y}, UP)) ++count;
                if (IsWall({x, y}, LEFT)) ++count;
            }
        // The walls along the top and the left border are not the arena's own; they are taken
        // off only when there are more walls than those.
        const CARDINAL border = conf.arenaWidth + conf.arenaHeight;
        return count > border ? count - border : count;
    } catch (...) {
        // Like every message of the memory, without line breaks.
        WrStr("An error has been raised and handled in the GetNbrWalls procedure.");
        WrStr("Program will continue.");
        return 100;
    }
}

std::uint64_t MemoryVersion() { return gVersion; }
const std::vector<MemoryItemRc>& MemoryItems() { return gMemory; }
const std::vector<MovesMemoryRc>& PreviousMovesList() { return gPreviousMovesList; }
CARDINAL CurrentTurn() { return gCurrentTurn; }
void PutMemoryItem(const MemoryItemRc& item) { PutItem(item); }

void ResetMemoryModule() {
    gMemory.clear();
    gPreviousMovesList.clear();
    gCurrentTurn = 1;
    Changed();
}

}  // namespace tp
