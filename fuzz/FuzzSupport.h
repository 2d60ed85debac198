// Shared pieces of the fuzz targets: a reader over the fuzzer's bytes, quiet teams, and a match
// played headless with the console captured (the report of a million inputs is not wanted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "interface/GLIMInterface.h"

namespace glim::fuzz {

// Takes bytes from the front of the input; past its end every byte is 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Empty() const { return pos_ >= size_; }
    std::size_t Left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Releases a view list as a team must.
inline void ReleaseView(ViewRc* view) {
    while (view != nullptr) {
        ViewRc* next = view->next;
        delete view;
        view = next;
    }
}

// A behaviour that keeps the player where it is.
inline MoveRc* StandStill(PropRc, ViewRc* view) {
    ReleaseView(view);
    return nullptr;
}

// A team with the given name whose procedure serves every kind (null: no procedure at all).
inline TeamRc TeamOf(const char* name, BehaviourProc proc) {
    TeamRc team{};
    team.name = MakeString(name);
    for (int k = EATER; k <= EXPLORER; ++k) team.players[static_cast<ObjectEn>(k)] = proc;
    return team;
}

// No window, no waiting, pseudo-random: a match is a function of its input.
inline GameModeRc QuietMode() {
    GameModeRc mode{};
    mode.dontShowGUI = true;
    mode.dontPushEnterToFinish = true;
    mode.onlyShowStatistics = true;
    mode.GUI_RefreshInterval = 0.0f;
    mode.realRandom = false;
    return mode;
}

// A property that must hold: its failure is a finding, reported with the place of the check.
inline void Require(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
    std::abort();
}

}  // namespace glim::fuzz
