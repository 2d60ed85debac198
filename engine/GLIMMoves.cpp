// The boundary with the teams' code and one player's turn: team procedures are called under a
// failure trap, the move list a behaviour procedure returns is checked, carried out step by step
// under the rules, and released.
#include <ctime>
#include <optional>
#include <vector>

#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "engine/GLIMTraps.h"
#include "support/Console.h"
#include "support/Keyboard.h"

namespace glim {

namespace {

void WrLinkError(const char* field, CARDINAL ctr) {
    CountErrorLine();
    WrStr("ERROR for ");
    if (gPlNow != nullptr) WrPl(gPlNow->prop);
    WrStr(" in its output moveLL: field ");
    WrStr(field);
    WrStr(" of link ");
    WrCard(ctr, 0);
    WrStr(" is > MAX(DirEn)!");
    WrLn();
}

}  // namespace

// The number of distinct links of a list, which may end in a cycle. Floyd's search finds a cycle
// without writing to the list or allocating; a list of n distinct links is read O(n) times.
CARDINAL CountDistinctLinks(const MoveRc* first) {
    const MoveRc* slow = first;
    const MoveRc* fast = first;
    while (fast != nullptr && fast->next != nullptr) {
        slow = slow->next;
        fast = fast->next->next;
        if (slow == fast) {
            // Cycle: mu links lead to it, lambda links form it.
            CARDINAL mu = 0;
            const MoveRc* a = first;
            const MoveRc* b = slow;
            while (a != b) {
                a = a->next;
                b = b->next;
                ++mu;
            }
            CARDINAL lambda = 1;
            for (const MoveRc* c = a->next; c != a; c = c->next) ++lambda;
            return mu + lambda;
        }
    }
    CARDINAL n = 0;
    for (const MoveRc* m = first; m != nullptr; m = m->next) ++n;
    return n;
}

namespace {

bool IsDir(DirEn dir) { return dir <= LEFT; }

std::uint64_t ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// What the listeners learn of one behaviour call: the view is copied before the team owns it.
struct CallRecord {
    std::vector<ViewRc>& view;
    std::uint64_t began = 0;
    std::uint64_t cpuNs = 0;

    void Tell(const PropRc& prop, const MoveRc* moves, const char* failure) const {
        const BehaviourCallRc call{prop, &view, moves, &gMinePos[1], gNbrMinePos, cpuNs, failure};
        glim::Tell([&](MatchObserver& o) { o.BehaviourCall(call); });
    }
};

void ReleaseView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

}  // namespace

MoveRc* CallPlBehaviour(BehaviourProc plBehaviourProc, PropRc prop, ViewRc* view, const TeamNamesAr& teamNames) {
    std::optional<CallRecord> record;
    try {
        // A player steered by hand (or without a procedure, which a checked arena never has)
        // gets no call: its view has no receiver and is released here.
        if (gMode.playInteractively[prop.camp][prop.plType] || plBehaviourProc == nullptr) {
            ReleaseView(view);
            return nullptr;
        }
        if (Observers::WantCalls()) {
            // One list serves every call: its room stays from call to call.
            static std::vector<ViewRc> viewCopy;
            viewCopy.clear();
            record.emplace(CallRecord{viewCopy});
            for (const ViewRc* v = view; v != nullptr; v = v->next) record->view.push_back(*v);
            record->began = ThreadCpuNs();
        }
        MoveRc* moves;
        {
            TeamCodeScope scope(TeamCodeEn::BEHAVIOUR, prop.camp, &teamNames);
            moves = plBehaviourProc(prop, view);
        }
        if (record) record->cpuNs = ThreadCpuNs() - record->began;
        CheckMoveLL(moves);
        if (record) record->Tell(prop, moves, nullptr);
        return moves;
    } catch (...) {
        if (record) {
            if (record->cpuNs == 0) record->cpuNs = ThreadCpuNs() - record->began;
            record->Tell(prop, nullptr, CurrentFailureMessage());
        }
        if (gPlNow != nullptr) {
            RecordFailure(MatchEndEn::TEAM_FAILURE, TeamCodeEn::BEHAVIOUR, prop.camp, prop.plType, CurrentFailureMessage());
            ReportBehaviourFailure(teamNames, CurrentFailureMessage());
            gPlNow = nullptr;
        }
        throw;
    }
}

void CallInitTeamProc(const TeamsAr& teams, CampEn camp) {
    const TeamNamesAr names{teams[WHITE].name, teams[BLACK].name};
    try {
        if (teams[camp].initTeam == nullptr) return;
        TeamCodeScope scope(TeamCodeEn::INIT_TEAM, camp, &names);
        teams[camp].initTeam(camp, teams[OppositeCamp(camp)].name);
    } catch (...) {
        RecordFailure(MatchEndEn::TEAM_FAILURE, TeamCodeEn::INIT_TEAM, camp, NO_EL, CurrentFailureMessage());
        ReportTeamProcFailure(true, teams[camp].name, CurrentFailureMessage());
        throw;
    }
}

void CallEndTeamProc(const TeamsAr& teams, CampEn camp) {
    const TeamNamesAr names{teams[WHITE].name, teams[BLACK].name};
    try {
        if (teams[camp].endTeam == nullptr) return;
        TeamCodeScope scope(TeamCodeEn::END_TEAM, camp, &names);
        teams[camp].endTeam(camp == gStatistics.winnerCamp);
    } catch (...) {
        RecordFailure(MatchEndEn::TEAM_FAILURE, TeamCodeEn::END_TEAM, camp, NO_EL, CurrentFailureMessage());
        ReportTeamProcFailure(false, teams[camp].name, CurrentFailureMessage());
        throw;
    }
}

void CheckMoveLL(MoveRc* moves) {
    CARDINAL ctr = 1;
    try {
        TeamCodeScope scope(TeamCodeEn::MOVE_LL_CHECK, gPlNow != nullptr ? gPlNow->prop.camp : WHITE, nullptr);
        for (const MoveRc* m = moves; m != nullptr; m = m->next, ++ctr) {
            SetTeamCodeLink(ctr);
            if (!IsDir(m->dir)) WrLinkError("dir", ctr);
            if (m->putWall && !IsDir(m->putWallDir)) WrLinkError("putWallDir", ctr);
            if (ctr > MAX_MOVE_LINKS) {
                CountErrorLine();
                WrStr("ERROR for ");
                if (gPlNow != nullptr) WrPl(gPlNow->prop);
                WrStr(" in its output moveLL: the LL contains more than ");
                WrCard(ctr, 0);
                WrStr(" links!");
                WrLn();
                WrStr("Check that it is not a circular LL or just too big?");
                WrLn();
                break;
            }
        }
    } catch (...) {
        if (gPlNow != nullptr) {
            RecordFailure(MatchEndEn::TEAM_FAILURE, TeamCodeEn::MOVE_LL_CHECK, gPlNow->prop.camp, gPlNow->prop.plType,
                          CurrentFailureMessage());
            ReportMoveLLFailure(false, ctr, CurrentFailureMessage());
            gPlNow = nullptr;
        }
        throw;
    }
}

void DisposeMoveLL(MoveRc* move, CARDINAL ctr) {
    // Every distinct link is released exactly once, also when the list ends in a cycle: the
    // links are counted first, then released front to back, each link's successor read before
    // the link goes. The walk is a loop, so a long list cannot exhaust the stack.
    try {
        TeamCodeScope scope(TeamCodeEn::MOVE_LL_DISPOSE, gPlNow != nullptr ? gPlNow->prop.camp : WHITE, nullptr);
        SetTeamCodeLink(ctr);
        const CARDINAL n = CountDistinctLinks(move);
        for (CARDINAL i = 0; i < n; ++i, ++ctr) {
            SetTeamCodeLink(ctr);
            MoveRc* next = move->next;
            delete move;
            move = next;
        }
    } catch (...) {
        if (gPlNow != nullptr) {
            RecordFailure(MatchEndEn::TEAM_FAILURE, TeamCodeEn::MOVE_LL_DISPOSE, gPlNow->prop.camp, gPlNow->prop.plType,
                          CurrentFailureMessage());
            ReportMoveLLFailure(true, ctr, CurrentFailureMessage());
            gPlNow = nullptr;
        }
        throw;
    }
}

void DoPlMoves(PlRc* pl_now, MoveRc* pl_moves, const TeamNamesAr&) {
    // Camp and kind are kept: the player record is gone when a ghost dies during its own steps.
    const CampEn camp = pl_now->prop.camp;
    const ObjectEn kind = pl_now->prop.plType;
    auto manual = [&] { return gMode.playInteractively[camp][kind]; };
    PropRc& prop = pl_now->prop;

    // The link that the arrow keys fill; made when the player is steered by hand, at the start
    // of the turn or from the step at which the `i` key hands it over.
    MoveRc* manualLink = nullptr;
    if (manual()) {
        TellViewShown();
        manualLink = new MoveRc{UP, false, UP, nullptr};
    }

    MoveRc* move = manualLink != nullptr ? manualLink : pl_moves;
    CARDINAL steps = 0;
    for (;;) {
        if (steps == prop.nbrMoves) break;
        if (manual()) {
            if (manualLink == nullptr) manualLink = new MoveRc{UP, false, UP, nullptr};
            move = manualLink;
            ShowComment(2, "Use arrow keys to play ");
            char key = ReadKey();
            CheckKey(key, true, false);
            while (key != KEY_ARROW) {
                if (key == KEY_LINE_END || key == 'i') break;
                ShowComment(2, "Use arrow keys or ENTER to stop!");
                key = ReadKey();
                CheckKey(key, false, false);
            }
            if (key == KEY_LINE_END || key == 'i') break;
            const char arrow = ReadKey();
            if (arrow == KEY_ARROW_UP) {
                move->dir = UP;
            } else if (arrow == KEY_ARROW_LEFT) {
                move->dir = LEFT;
            } else if (arrow == KEY_ARROW_RIGHT) {
                move->dir = RIGHT;
            } else if (arrow == KEY_ARROW_DOWN) {
                move->dir = DOWN;
            } else {
                break;
            }
        } else {
            if (KeyPressed()) CheckKey(ReadKey(), true, true);
            if (move == nullptr) break;
        }
        ++steps;
        // A direction reported as out of range ends the player's moves at that link.
        if (!IsDir(move->dir)) break;
        if (IsWall(prop.pos, move->dir)) {
            if (gMode.showDetails) {
                WrPosRc(prop.pos);
                WrPl(prop);
                WrStr("bumps into wall!");
                WrLn();
            }
            break;
        }
        if (ToOppositeHome(prop.camp, prop.pos, move->dir)) {
            if (gMode.showDetails) {
                WrPosRc(prop.pos);
                WrPl(prop);
                WrStr("wants to go in opposite home cell!");
                WrLn();
            }
            break;
        }
        if (PlInteraction(pl_now, prop.pos, move->dir)) break;
        MovePlInArena(pl_now, move->dir);
        if (ElInteraction(pl_now, prop.pos, move->dir)) break;
        TellRefresh();
        if (move->putWall && IsDir(move->putWallDir) && prop.nbrWalls > 0) {
            PutWallInDir(prop, move->putWallDir);
            TellCounters(*pl_now);
        }
        if (kind == EXPLORER) CheckForMines(pl_now, prop.pos);
        if (kind == EATER) DropApplesAtHome(pl_now, prop.pos);
        if (!manual()) move = move->next;
    }

    if (manualLink != nullptr) {
        while (KeyPressed()) ReadKey();
        ShowComment(2, " ");
    }
    DisposeMoveLL(pl_moves, 1);
    delete manualLink;

    if (gPlNow != nullptr && CellAt(gPlNow->prop.pos).el == MINE) {
        KilledByMine(gPlNow, gPlNow->prop.pos);
    } else {
        TellRefresh();
    }
}

void MovePlInArena(PlRc* pl_now, DirEn dir) {
    PropRc& prop = pl_now->prop;
    pl_now->prevPos = prop.pos;
    CellRc& oldCell = CellAt(prop.pos);
    oldCell.pl = IsHome(prop.pos) ? CheckForOtherPlInHome(prop.pos) : nullptr;
    oldCell.hasChanged = true;
    Move(prop.pos, dir);
    CellRc& newCell = CellAt(prop.pos);
    newCell.pl = pl_now;
    newCell.hasChanged = true;
    pl_now->currentPos = (pl_now->currentPos + 1) % PATH_LEN;
    pl_now->path[pl_now->currentPos] = prop.pos;
    Tell([&](MatchObserver& o) { o.Step(*pl_now, dir, pl_now->prevPos, prop.pos); });
}

void JumpPlInArena(PlRc* pl_now, PosRc toPos) {
    const PosRc fromPos = pl_now->prop.pos;
    CellRc& oldCell = CellAt(pl_now->prop.pos);
    oldCell.pl = nullptr;
    oldCell.hasChanged = true;
    pl_now->prop.pos = toPos;
    pl_now->prevPos = toPos;
    CellRc& newCell = CellAt(toPos);
    newCell.pl = pl_now;
    newCell.hasChanged = true;
    pl_now->currentPos = (pl_now->currentPos + 1) % PATH_LEN;
    pl_now->path[pl_now->currentPos] = toPos;
    Tell([&](MatchObserver& o) { o.Jump(*pl_now, fromPos, toPos); });
}

PlRc* CheckForOtherPlInHome(PosRc pos) {
    if (gPls == nullptr) return nullptr;
    PlRc* start = gPlNow != nullptr ? gPlNow : nullptr;
    PlRc* pl = start != nullptr ? (start->next != nullptr ? start->next : gPls) : gPls;
    while (pl != start) {
        if (pl->prop.pos == pos) return pl;
        pl = pl->next != nullptr ? pl->next : (start != nullptr ? gPls : nullptr);
    }
    return nullptr;
}

void PutWallInDir(PropRc& prop, DirEn wallDir) {
    if (prop.nbrWalls == 0) return;
    const CampEn other = OppositeCamp(prop.camp);
    if (IsWall(prop.pos, wallDir) || IsSafeArea(other, prop.pos)) {
        if (gMode.showDetails) {
            WrStr("Put wall ");
            WrDirEn(wallDir);
            WrStr(" not correct =>");
        }
        PutRandomWalls(other, 1);
    } else {
        gArena[prop.pos.x][prop.pos.y].walls[wallDir] = true;
        PosRc next = prop.pos;
        Move(next, wallDir);
        gArena[next.x][next.y].walls[OppositeDir(wallDir)] = true;
        TellWallChange(prop.pos, wallDir, true);
        if (gMode.showDetails) {
            WrPosRc(prop.pos);
            WrStr("player put wall at ");
            WrDirEn(wallDir);
        }
    }
    --prop.nbrWalls;
}

}  // namespace glim
