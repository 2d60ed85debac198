"""Tests of the Python kit: the protocol as a team program speaks it, and the searches."""
import io
import json
import unittest

import glim
from glim import Pos, UP, RIGHT, DOWN, LEFT, WHITE, BLACK


def call(kind, **fields):
    """A call as the game writes it: an open 3 x 4 arena, turn 2, the generator at 94."""
    line = {"call": kind, "turn": 2, "points": [5, 7], "seed": 94, "pseudoRandom": True, "height": 3, "width": 4,
            "walls": ["9113", "8002", "c446"], "inView": ["1100", "1100", "0000"], "ghosts": [["black", 2]],
            "mines": [], "current": None}
    line.update(fields)
    return json.dumps(line)


GAME = {"arena": [], "arenaHeight": 3, "arenaWidth": 4, "plElFromInput": False, "gameNbr": 94,
        "mode": {"dontShowGUI": False}}
EXPLORER = {"camp": "white", "kind": "explorer", "id": 1, "pos": [2, 2], "moves": 6, "apples": 0, "walls": 0,
            "wasKilled": False}


class Scripted(glim.Team):
    name = "Scripted"

    def explorer(self, me, view):
        print("at", tuple(me.pos), "seeing", len(view))
        glim.give_comment("hello")
        glim.put_mine((3, 4))
        glim.put_mine((9, 9))             # outside the arena: one ERROR line
        draw = glim.random_card(1, 10)
        if view[0].what == glim.BONUS:
            raise ValueError("no bonus wanted, drew %d" % draw)
        return [glim.Step(RIGHT), glim.Step(DOWN, wall=LEFT)]


def converse(team, lines):
    out = io.StringIO()
    glim.play(team, io.StringIO("".join(l + "\n" for l in lines)), out)
    return [json.loads(l) for l in out.getvalue().splitlines()]


class ProtocolTest(unittest.TestCase):
    def test_a_team_program_says_who_it_is_then_answers_each_call_with_what_its_code_did(self):
        behaviour = dict(current=EXPLORER, player=EXPLORER,
                         view=[{"what": "apple", "camp": "white", "id": 0, "pos": [1, 2]}])
        ready, start, done, failed = converse(Scripted(), [
            call("start", game=GAME, camp="white", opponent="Rovalders"),
            call("behaviour", **behaviour),
            call("behaviour", **dict(behaviour, view=[{"what": "bonus", "camp": "white", "id": 0, "pos": [1, 2]}]))])
        self.assertEqual(ready, {"reply": "ready", "version": 1, "name": "Scripted", "players": ["explorer"]})
        self.assertEqual(start["reply"], "done")
        self.assertEqual(done["moves"], [{"dir": RIGHT}, {"dir": DOWN, "wall": LEFT}])
        self.assertEqual(done["mines"], [[3, 4]])
        self.assertEqual(done["errors"], 1)
        # The game's generator: 94 -> (94 * 351 + 138) % 1013.
        self.assertEqual(done["seed"], (94 * 351 + 138) % 1013)
        self.assertEqual(done["output"], [
            {"text": "at (2, 2) seeing 1\n"}, {"comment": "hello"},
            {"text": "ERROR for White Explorer calling PutMine(): pos (9, 9 ) not in arena!\n"}])
        self.assertEqual(failed["reply"], "failed")
        self.assertTrue(failed["message"].startswith("no bonus wanted, drew "), failed["message"])
        self.assertNotIn("moves", failed)

    def test_the_services_read_the_walls_and_the_view_the_call_brought(self):
        converse(Scripted(), [call("start", game=GAME, camp="white", opponent="x")])
        self.assertTrue(glim.is_wall((1, 1), UP) and glim.is_wall((1, 1), LEFT))
        self.assertFalse(glim.is_wall((2, 2), RIGHT))
        self.assertTrue(glim.is_wall((3, 4), DOWN) and glim.is_wall((3, 4), RIGHT))
        self.assertTrue(glim.is_in_view_of_current_pl((2, 1)))
        self.assertFalse(glim.is_in_view_of_current_pl((2, 3)))
        self.assertTrue(glim.is_ghost_alive(BLACK, 2))
        self.assertFalse(glim.is_ghost_alive(WHITE, 2))
        self.assertEqual(glim.get_points(BLACK), 7)


class SearchTest(unittest.TestCase):
    def test_routes_go_round_walls_and_blocked_cells_and_prefer_up_right_down_left(self):
        walls = glim.set_up(height=3, width=3, walls=[((2, 1), RIGHT)])
        self.assertEqual(glim.route((2, 1), (2, 2)), [UP, RIGHT, DOWN])
        self.assertEqual(glim.route((2, 1), (2, 2), blocked={(1, 2)}), [DOWN, RIGHT, UP])
        self.assertIsNone(glim.route((2, 1), (2, 2), blocked={(1, 2), (3, 2)}))
        self.assertEqual(glim.route_to_nearest((1, 1), [(1, 1), (3, 3)]), [RIGHT, RIGHT, DOWN, DOWN])
        self.assertEqual(glim.distances((2, 1), walls)[Pos(2, 3)], 4)
        self.assertTrue(walls.is_wall((2, 2), LEFT), "a wall belongs to both of its cells")


if __name__ == "__main__":
    unittest.main()
