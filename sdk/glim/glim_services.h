/* glim_services.h: the player services for code written in C, or in any language that can call C.
 *
 *   #include <glim/glim_services.h>
 *
 * The same services as the C++ interface (<glim/GLIMTeam.h>), with C linkage and plain C types:
 * they act for the current player of the running match and read the game's state. Misuse prints
 * one "ERROR for ..." line in the match report and answers 0 (false), as the C++ services do.
 * The C++ services stay as they are; these call them. Cells are rows x (1 = top) and columns
 * y (1 = left); directions, camps and kinds have the numbers of the C++ enumerations.
 */
#ifndef GLIM_SERVICES_H
#define GLIM_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { GLIM_UP = 0, GLIM_RIGHT = 1, GLIM_DOWN = 2, GLIM_LEFT = 3 };
enum { GLIM_WHITE = 0, GLIM_BLACK = 1 };
enum {
    GLIM_NO_EL = 0, GLIM_APPLE = 1, GLIM_BONUS = 2, GLIM_MINE = 3,
    GLIM_EATER = 4, GLIM_GHOST = 5, GLIM_HUNTER = 6, GLIM_EXPLORER = 7
};

typedef struct glim_pos {
    uint32_t x;
    uint32_t y;
} glim_pos;

/* Answers are 1 (true) or 0 (false). */
int glim_is_in_arena(glim_pos pos);
int glim_is_wall(glim_pos pos, int dir);
int glim_is_home(glim_pos pos);
int glim_is_opposite_home(int camp, glim_pos pos);
int glim_to_opposite_home(int camp, glim_pos pos, int dir);
int glim_is_safe_area(int camp, glim_pos pos);
uint32_t glim_calculate_distance(glim_pos pos1, glim_pos pos2);
int glim_is_in_view(glim_pos pos1, glim_pos pos2);
int glim_is_in_view_of_current_pl(glim_pos pos);
int glim_is_ghost_alive(int camp, uint32_t ghost_id);
uint32_t glim_get_nbr_turn(void);
uint32_t glim_get_points(int camp);
/* The arena's size, as the game's configuration gives it. */
uint32_t glim_get_arena_height(void);
uint32_t glim_get_arena_width(void);

void glim_put_mine(glim_pos pos);
void glim_give_comment(const char* comment);
/* One step from *pos in dir. glim_move answers 0 and leaves *pos as it was where the C++ Move
 * throws (a step out of the largest arena, or no direction); glim_move_if_in_arena answers 0 where
 * the step leaves the arena. */
int glim_move(glim_pos* pos, int dir);
int glim_move_if_in_arena(glim_pos* pos, int dir);

/* A number from min to max from the game's generator (so a match replays exactly). */
uint32_t glim_random_card(uint32_t min, uint32_t max);
/* Writes text into the match report (no line end is added). */
void glim_write(const char* text);

#ifdef __cplusplus
}
#endif

#endif /* GLIM_SERVICES_H */
