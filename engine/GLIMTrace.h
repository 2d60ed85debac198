// GLIMTrace: a listener that writes the course of a match to a file, one JSON record per line
// (docs/trace-format.md describes every record). The board can be rebuilt from the file after
// every step, and each behaviour call shows what the player saw and answered.
#pragma once

#include <cstdio>
#include <string>

#include "engine/GLIMObserver.h"

namespace glim {

constexpr int TRACE_FORMAT_VERSION = 1;

// What the writer cannot learn from the match itself; empty texts are written as unknown (null).
struct TraceTeamInfo {
    std::string code;          // a built-in team's code ("KWS")
    std::string pluginFile;    // a plugin team's library as it was named
    std::string pluginSha256;  // and the hex SHA-256 of its contents
};

class TraceWriter final : public MatchObserver {
public:
    TraceWriter() = default;
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates (or empties) the file; FALSE with Error() set when it cannot. Every match played
    // while the writer listens is written to it; a second match replaces the first.
    bool Open(const std::string& path);
    void SetTeamInfo(CampEn camp, TraceTeamInfo info) { info_[camp] = std::move(info); }
    // Why the file could not be opened or written; empty while all went well.
    const std::string& Error() const { return error_; }
    // TRUE once a match was written completely (its end record included) and the file closed.
    bool Complete() const { return complete_; }

    bool WantsBehaviourCalls() const override { return file_ != nullptr; }
    void MatchStart(const TeamsAr& teams) override;
    void TurnStart(CARDINAL turn) override;
    void Birth(const PlRc& pl) override;
    void ElementPut(ObjectEn el, PosRc pos, PutWhyEn why) override;
    void ElementTaken(ObjectEn el, PosRc pos) override;
    void PlayerTurn(const PlRc& pl) override;
    void BehaviourCall(const BehaviourCallRc& call) override;
    void ViewShown() override;
    void Step(const PlRc& pl, DirEn dir, PosRc from, PosRc to) override;
    void Jump(const PlRc& pl, PosRc from, PosRc to) override;
    void Kill(const PlRc& victim, const PlRc* killer, PosRc pos) override;
    void Explosion(PosRc pos) override;
    void WallChange(PosRc pos, DirEn dir, bool isNowWall) override;
    void Counters(const PlRc& pl) override;
    void Score(CampEn camp, ObjectEn source, CARDINAL add, CARDINAL total) override;
    bool Comment(const CommentRc& comment) override;
    void MatchEnd(const MatchOutcomeRc& outcome) override;

private:
    bool Recording() const { return file_ != nullptr && started_; }
    void Begin(const char* type);
    void End();
    void Flush();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string out_;  // records not yet written
    std::string error_;
    CampAr<TraceTeamInfo> info_{};
    bool started_ = false;
    bool complete_ = false;
};

}  // namespace glim
