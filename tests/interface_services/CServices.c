/* Code in plain C against <glim/glim_services.h>: compiled as C, so the header must be C. */
#include "sdk/glim/glim_services.h"

/* Steps from `start` in `dir` until a wall, counting them; the cell reached in *end. */
int c_walk_until_wall(glim_pos start, int dir, glim_pos* end) {
    int steps = 0;
    *end = start;
    while (!glim_is_wall(*end, dir) && glim_move(end, dir)) ++steps;
    return steps;
}

/* Three draws from the game's generator, as one number. */
uint32_t c_three_draws(void) {
    uint32_t a = glim_random_card(1, 6);
    uint32_t b = glim_random_card(1, 6);
    uint32_t c = glim_random_card(1, 6);
    return a * 100 + b * 10 + c;
}

/* A step out of the largest arena: refused, the cell unchanged (1 when both hold). */
int c_refused_step(void) {
    glim_pos p = {1, 1};
    return glim_move(&p, GLIM_UP) == 0 && p.x == 1 && p.y == 1 && glim_move_if_in_arena(&p, GLIM_LEFT) == 0;
}
