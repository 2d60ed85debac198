// The player services with C linkage (sdk/glim/glim_services.h): each calls its C++ service.
#include "sdk/glim/glim_services.h"

#include <stdexcept>

#include "interface/GLIMInterface.h"
#include "support/Console.h"
#include "support/StandardLib.h"

namespace {

glim::PosRc Pos(glim_pos p) { return glim::PosRc{p.x, p.y}; }
// The cast keeps only the low 8 bits: 256 arrives as 0 (UP), and -1 as 255, which names no
// direction. Nothing is rejected here, so a service can receive values above LEFT.
glim::DirEn Dir(int dir) { return static_cast<glim::DirEn>(static_cast<std::uint8_t>(dir)); }
glim::CampEn Camp(int camp) { return static_cast<glim::CampEn>(static_cast<std::uint8_t>(camp)); }

}  // namespace

extern "C" {

// The int results of these wrappers are converted bools, so C sees exactly 1 or 0.
int glim_is_in_arena(glim_pos pos) { return glim::IsInArena(Pos(pos)); }
int glim_is_wall(glim_pos pos, int dir) { return glim::IsWall(Pos(pos), Dir(dir)); }
int glim_is_home(glim_pos pos) { return glim::IsHome(Pos(pos)); }
int glim_is_opposite_home(int camp, glim_pos pos) { return glim::IsOppositeHome(Camp(camp), Pos(pos)); }
int glim_to_opposite_home(int camp, glim_pos pos, int dir) { return glim::ToOppositeHome(Camp(camp), Pos(pos), Dir(dir)); }
int glim_is_safe_area(int camp, glim_pos pos) { return glim::IsSafeArea(Camp(camp), Pos(pos)); }
uint32_t glim_calculate_distance(glim_pos pos1, glim_pos pos2) { return glim::CalculateDistance(Pos(pos1), Pos(pos2)); }
int glim_is_in_view(glim_pos pos1, glim_pos pos2) { return glim::IsInView(Pos(pos1), Pos(pos2)); }
int glim_is_in_view_of_current_pl(glim_pos pos) { return glim::IsInViewOfCurrentPl(Pos(pos)); }
int glim_is_ghost_alive(int camp, uint32_t ghost_id) { return glim::IsGhostAlive(Camp(camp), ghost_id); }
uint32_t glim_get_nbr_turn(void) { return glim::GetNbrTurn(); }
uint32_t glim_get_points(int camp) { return glim::GetPoints(Camp(camp)); }
// GetGameConf returns the whole record by value, drawing included, to yield one number; a loop
// over cells does better to keep the result.
uint32_t glim_get_arena_height(void) { return glim::GetGameConf().arenaHeight; }
uint32_t glim_get_arena_width(void) { return glim::GetGameConf().arenaWidth; }

void glim_put_mine(glim_pos pos) { glim::PutMine(Pos(pos)); }
void glim_give_comment(const char* comment) { glim::GiveComment(comment); }

// Steps a copy, so `*pos` changes only when 1 is returned. The limit is the largest arena, not the
// running one: UP from row 1 gives 0, while DOWN from row 5 of a 5-row arena gives 1 and row 6.
int glim_move(glim_pos* pos, int dir) {
    if (pos == nullptr) return 0;
    glim::PosRc p = Pos(*pos);
    // No exception crosses into C: the step that the C++ Move refuses is a 0 here.
    try {
        glim::Move(p, Dir(dir));
    } catch (const std::out_of_range&) {
        return 0;
    }
    *pos = glim_pos{p.x, p.y};
    return 1;
}

int glim_move_if_in_arena(glim_pos* pos, int dir) {
    if (pos == nullptr) return 0;
    glim::PosRc p = Pos(*pos);
    // Refusal comes back as a bool here, and returning before the write-back leaves the caller's
    // cell as it was.
    if (!glim::MoveIfInArena(p, Dir(dir))) return 0;
    *pos = glim_pos{p.x, p.y};
    return 1;
}

uint32_t glim_random_card(uint32_t min, uint32_t max) { return glim::RandomCard(min, max); }
// A null text becomes an empty one, so WrStr never receives a null pointer from here.
void glim_write(const char* text) { glim::WrStr(text != nullptr ? text : ""); }

}  // extern "C"
