"""The Python Pathfinders' own tests: situations set up with glim.set_up, the team asked as the
game asks it. Run them with:  python3 -m unittest test_pathfinders.py"""
import unittest

import glim
from glim import Prop, Seen, Pos, UP, RIGHT, DOWN, LEFT, WHITE, BLACK, APPLE, EATER, GHOST, EXPLORER

from pathfinders import Pathfinders


def walk(start, steps):
    pos = Pos(*start)
    for s in steps:
        pos = glim.move(pos, s.dir)
    return pos


class PathfindersTest(unittest.TestCase):
    def setUp(self):
        self.team = Pathfinders()
        self.team.start(WHITE, "anyone")

    def test_the_eater_walks_the_shortest_way_round_a_wall_to_an_apple(self):
        # An apple on the next cell to the right, a wall between: the way round takes 3 steps.
        glim.set_up(walls=[((5, 5), RIGHT)])
        me = Prop(WHITE, EATER, 1, (5, 5), moves=3)
        steps = self.team.eater(me, [Seen(APPLE, WHITE, 0, (5, 6))])
        self.assertEqual(walk(me.pos, steps), Pos(5, 6))
        self.assertEqual(len(steps), 3)

    def test_the_eater_never_steps_next_to_an_opposing_ghost(self):
        glim.set_up()
        me = Prop(WHITE, EATER, 1, (5, 5), moves=6)
        ghost = Seen(GHOST, BLACK, 1, (5, 8))
        steps = self.team.eater(me, [Seen(APPLE, WHITE, 0, (5, 9)), ghost])
        pos = Pos(5, 5)
        for s in steps:
            pos = glim.move(pos, s.dir)
            self.assertGreater(glim.calculate_distance(pos, ghost.pos), 1, "walked next to the ghost at %s" % (pos,))

    def test_the_explorer_names_the_cells_next_to_the_other_homes_as_mine_places(self):
        glim.set_up(current=Prop(WHITE, EXPLORER, 1, (5, 5)))
        self.team.explorer(Prop(WHITE, EXPLORER, 1, (5, 5), moves=6), [])
        self.assertEqual(sorted(glim.mines_named()), [Pos(9, 1), Pos(9, 20), Pos(10, 2), Pos(10, 19)])


if __name__ == "__main__":
    unittest.main()
