"""The Python Pathfinders: an example team, written with the Python kit (import glim).

Every player finds its way with a breadth-first search over the walls of the arena (is_wall
answers for every cell, seen or not) and walks the shortest route to the nearest thing it wants:

  eater     an apple; home as well once it carries apples, and only home from three apples on
  ghost     an opposing eater or explorer
  hunter    an opposing ghost
  explorer  a bonus; every turn it names mine places next to the other camp's home corners

When it has reached one goal it picks the next, until its steps for the turn are used up. With
nothing in sight a player patrols towards a random cell. No route goes into a wall, into the
other camp's home, onto a player it does not want to meet, onto a remembered mine or one of our
own mine places, or next to an opponent that could kill it.

It plays exactly as the C++ example team (examples/pathfinders), move for move.
Play it:  glim-tournament --program 'python3 pathfinders.py'=PYPF --teams PYPF,RV
With --short-sighted it plays the weaker copy of the team (the C++ example's pathfinders_weak).
"""

import glim
from glim import APPLE, BONUS, MINE, EATER, GHOST, HUNTER, EXPLORER, ALL_DIRS

APPLES_TO_GO_HOME = 3


class Pathfinders(glim.Team):
    name = "The Python Pathfinders"

    def __init__(self, apple_reach=glim.UNREACHABLE):
        self.apple_reach = apple_reach  # apples further away (walls not counted) are ignored
        self.mines = {glim.WHITE: [], glim.BLACK: []}    # mines our explorer walked over
        self.patrol = {glim.WHITE: {}, glim.BLACK: {}}   # (kind, id) -> where it patrols to

    def start(self, camp, opponent):
        self.mines[camp] = []
        self.patrol[camp] = {}

    # The four kinds differ only in what they want and fear.
    def eater(self, me, view):
        return self.play(me, view)

    ghost = hunter = explorer = eater

    def play(self, prop, view):
        seen = self.take_view(prop, view)
        me = prop.copy()  # our copy: the plan moves it along
        moves = []
        while len(moves) < me.moves:
            blocked = self.obstacles(me, seen)
            route = glim.route_to_nearest(me.pos, self.goals(me, seen), glim.is_wall, blocked.__contains__)
            if route is None:
                route = self.route_to_patrol(me, blocked)
            if route is None:
                break  # boxed in: stay
            for d in route:
                if len(moves) == me.moves:
                    break
                moves.append(glim.Step(d))
                me.pos = glim.move(me.pos, d)
                self.arrive(me, seen)
        if prop.kind == EXPLORER:
            # Used only if a bonus is taken this turn.
            for place in mine_places(prop.camp):
                glim.put_mine(place)
        return moves

    def take_view(self, me, view):
        """Mines in the view (our explorer walked over them last turn) are remembered."""
        mines = self.mines[me.camp]
        for v in view:
            if v.what == MINE and v.pos not in mines:
                mines.append(v.pos)
        return [v for v in view if v.what != MINE]

    def obstacles(self, me, seen):
        blocked = set(glim.other_homes(me.camp))
        blocked.update(self.mines[me.camp])
        blocked.update(mine_places(me.camp))
        for v in seen:
            if v.what < EATER or wants(me, v):
                continue
            # Outside the home cells a player blocks the cell (a team-mate) or ends our steps.
            if not glim.is_home(v.pos):
                blocked.add(v.pos)
            if not threatens(me, v):
                continue
            for d in ALL_DIRS:  # one step from a killer is too close
                if not glim.is_wall(v.pos, d):
                    blocked.add(glim.move(v.pos, d))
        return blocked

    def goals(self, me, seen):
        homes = glim.own_homes(me.camp)
        if me.kind == EATER and me.apples >= APPLES_TO_GO_HOME:
            return homes
        reach = self.apple_reach if me.kind == EATER else glim.UNREACHABLE
        goals = [v.pos for v in seen if wants(me, v) and glim.calculate_distance(me.pos, v.pos) <= reach]
        if me.kind == EATER and me.apples > 0:
            goals += homes
        return goals

    def route_to_patrol(self, me, blocked):
        conf = glim.get_game_conf()
        patrol = self.patrol[me.camp]
        key = (me.kind, me.id)
        target = patrol.get(key, glim.Pos(0, 0))
        for _ in range(10):
            if glim.is_in_arena(target):
                route = glim.route_to_nearest(me.pos, [target], glim.is_wall, blocked.__contains__)
                if route is not None:
                    patrol[key] = target
                    return route
            x = glim.random_card(1, conf.arena_height)
            target = glim.Pos(x, glim.random_card(1, conf.arena_width))
        patrol[key] = target
        return None

    def arrive(self, me, seen):
        for v in list(seen):
            if v.pos == me.pos and wants(me, v):
                if me.kind == EATER:
                    me.apples += 1
                seen.remove(v)
        if me.kind == EATER and me.apples > 0 and glim.is_home(me.pos):
            glim.give_comment("Apples for home!")
            me.apples = 0


def is_opponent(me, v):
    return v.what >= EATER and v.camp != me.camp


def wants(me, v):
    if me.kind == EATER:
        return v.what == APPLE
    if me.kind == GHOST:
        return is_opponent(me, v) and v.what in (EATER, EXPLORER)
    if me.kind == HUNTER:
        return is_opponent(me, v) and v.what == GHOST
    return v.what == BONUS


def threatens(me, v):
    if not is_opponent(me, v):
        return False
    if me.kind in (EATER, EXPLORER):
        return v.what == GHOST
    return me.kind == GHOST and v.what == HUNTER


def mine_places(camp):
    """The cells next to the other camp's home corners: its eater passes there."""
    places = []
    for home in glim.other_homes(camp):
        for d in ALL_DIRS:
            nxt = glim.move_if_in_arena(home, d)
            if nxt is not None and not glim.is_home(nxt):
                places.append(nxt)
    return places


class ShortSighted(Pathfinders):
    """A deliberately weaker copy: its eater ignores apples more than two steps away (walls not
    counted). For measuring that a change shows."""
    name = "The Short-Sighted Python Pathfinders"

    def __init__(self):
        super().__init__(apple_reach=2)


if __name__ == "__main__":
    import sys
    glim.play(ShortSighted() if sys.argv[1:] == ["--short-sighted"] else Pathfinders())
