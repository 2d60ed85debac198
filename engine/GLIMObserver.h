// GLIMObserver: the one seam through which the engine tells what happens in a match. The window,
// the console report's comment lines and the match trace are listeners; the engine includes none
// of them. Keys are not told here: they are an input the engine asks the keyboard for.
//
// Listeners are called in the order they were added, at the moment the engine's state has just
// changed, so a listener may read the engine's state (GLIMEngine.h) as it is then. A listener must
// not change that state.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GLIMEngine.h"

namespace glim {

// Why an element appeared on the board during a match.
enum class PutWhyEn : std::uint8_t {
    BIRTH,    // an apple or a bonus born at the start of a turn
    SCATTER,  // an apple dropped around a killed player
    BONUS,    // a mine laid because an explorer took a bonus
};

// A comment line changes. Line 0 is WHITE's, 1 BLACK's, 2 the status line.
struct CommentRc {
    unsigned line;
    const char* text;
    bool team;     // given by a team (GiveComment)
    bool display;  // meant for the window's comment lines; FALSE for a team comment the window never showed
};

// One behaviour call, as the player's procedure saw it and answered.
struct BehaviourCallRc {
    PropRc prop;                   // what the procedure received
    const std::vector<ViewRc>* view;  // the view list it received, in list order (`next` is meaningless)
    const MoveRc* moves;           // the move list it returned (checked), null when it failed
    const PosRc* mines;            // positions it named with PutMine, `nbrMines` of them
    CARDINAL nbrMines;
    std::uint64_t cpuNs;           // processor time of the procedure, in nanoseconds
    const char* failure;           // the failure's message, null when none
};

class MatchObserver {
public:
    virtual ~MatchObserver() = default;

    // TRUE when the listener wants BehaviourCall: the engine then copies each view before the
    // team receives it and times the procedure, work it spares itself otherwise.
    virtual bool WantsBehaviourCalls() const { return false; }

    // The window: asked to show the match when the mode shows one. `first` is TRUE for the first
    // match the engine plays since InitEngine. TRUE when the listener shows the match.
    virtual bool OpenDisplay(const TeamNamesAr&, bool /*first*/) { return false; }

    // The board is set up (players, elements, walls) and both start procedures have run.
    virtual void MatchStart(const TeamsAr&) {}
    virtual void TurnStart(CARDINAL /*turn*/) {}
    virtual void Birth(const PlRc&) {}
    virtual void ElementPut(ObjectEn, PosRc, PutWhyEn) {}
    virtual void ElementTaken(ObjectEn, PosRc) {}
    // The current player's part of the turn begins.
    virtual void PlayerTurn(const PlRc&) {}
    virtual void BehaviourCall(const BehaviourCallRc&) {}
    virtual void ViewShown() {}
    virtual void Step(const PlRc&, DirEn, PosRc /*from*/, PosRc /*to*/) {}
    virtual void Jump(const PlRc&, PosRc /*from*/, PosRc /*to*/) {}
    // `killer` is null for a mine. Told before a killed ghost leaves the board.
    virtual void Kill(const PlRc& /*victim*/, const PlRc* /*killer*/, PosRc) {}
    virtual void Explosion(PosRc) {}
    virtual void WallChange(PosRc, DirEn, bool /*isNowWall*/) {}
    // A player's counters (moves, apples, walls) changed.
    virtual void Counters(const PlRc&) {}
    virtual void Score(CampEn, ObjectEn /*source*/, CARDINAL /*add*/, CARDINAL /*total*/) {}
    // TRUE when the listener showed the comment; a comment nobody showed goes to the console.
    virtual bool Comment(const CommentRc&) { return false; }
    // The board is consistent again after changes: a display draws what changed.
    virtual void Refresh() {}
    // Everything is to be drawn again (the statistics-only mode was left).
    virtual void Redraw() {}
    // The match ended; gOutcome holds how. Also told just before a failure ends the program.
    virtual void MatchEnd(const MatchOutcomeRc&) {}
};

// Adds or removes a listener (the caller keeps it alive while it is added). Adding one twice
// adds it once.
void AddObserver(MatchObserver* observer);
void RemoveObserver(MatchObserver* observer);

// The engine's side: tells every listener.
struct Observers {
    static bool Any();
    static bool WantCalls();
    static const std::vector<MatchObserver*>& All();
};

template <typename F>
inline void Tell(F&& f) {
    for (MatchObserver* o : Observers::All()) f(*o);
}

// Shows a comment: told to the listeners, and written to the console when none showed it.
void ShowComment(unsigned line, const char* text);

inline void TellRefresh() { Tell([](MatchObserver& o) { o.Refresh(); }); }
inline void TellRedraw() { Tell([](MatchObserver& o) { o.Redraw(); }); }
inline void TellViewShown() { Tell([](MatchObserver& o) { o.ViewShown(); }); }
inline void TellWallChange(PosRc pos, DirEn dir, bool isNowWall) {
    Tell([&](MatchObserver& o) { o.WallChange(pos, dir, isNowWall); });
}
inline void TellCounters(const PlRc& pl) { Tell([&](MatchObserver& o) { o.Counters(pl); }); }
inline void TellElementPut(ObjectEn el, PosRc pos, PutWhyEn why) {
    Tell([&](MatchObserver& o) { o.ElementPut(el, pos, why); });
}
inline void TellElementTaken(ObjectEn el, PosRc pos) { Tell([&](MatchObserver& o) { o.ElementTaken(el, pos); }); }
inline void TellScore(CampEn camp, ObjectEn source, CARDINAL add) {
    Tell([&](MatchObserver& o) { o.Score(camp, source, add, gPoints[camp]); });
}
inline void TellMatchEnd() { Tell([](MatchObserver& o) { o.MatchEnd(gOutcome); }); }

}  // namespace glim
