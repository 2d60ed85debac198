// The listeners of the match and the console's share of comments.
#include "engine/GLIMObserver.h"

#include <algorithm>

#include "support/Console.h"

namespace glim {

namespace {

std::vector<MatchObserver*>& List() {
    static std::vector<MatchObserver*> list;
    return list;
}

bool gWantCalls = false;

void Recount() {
    gWantCalls = std::any_of(List().begin(), List().end(), [](const MatchObserver* o) { return o->WantsBehaviourCalls(); });
}

}  // namespace

void AddObserver(MatchObserver* observer) {
    if (observer == nullptr || std::find(List().begin(), List().end(), observer) != List().end()) return;
    List().push_back(observer);
    Recount();
}

void RemoveObserver(MatchObserver* observer) {
    List().erase(std::remove(List().begin(), List().end(), observer), List().end());
    Recount();
}

bool Observers::Any() { return !List().empty(); }
bool Observers::WantCalls() { return gWantCalls; }
const std::vector<MatchObserver*>& Observers::All() { return List(); }

void ShowComment(unsigned line, const char* text) {
    const CommentRc comment{line, text, false, true};
    bool shown = false;
    for (MatchObserver* o : List()) shown = o->Comment(comment) || shown;
    // Without a window the comment lines are part of the console report.
    if (!shown) {
        WrStr(text);
        WrLn();
    }
}

}  // namespace glim
