"""glim: write a GLIM team in Python.

One module, standard library only. A team is a class with one method per player kind; the
game starts your program once per match and talks to it over its standard input and output
(docs/protocol.md). This module speaks that protocol for you and answers the player services
(is_wall, is_in_view, random_card, ...) itself, exactly as the game answers them for a C++ team.

    import glim

    class MyTeam(glim.Team):
        name = "My Team"

        def eater(self, me, view):          # me: a Prop, view: a list of Seen
            return [glim.Step(glim.UP)]     # a list of steps, or None

    if __name__ == "__main__":
        glim.play(MyTeam())

Print with print() as usual: the text lands in the match report where your player wrote it.
Besides the services, the kit offers what most teams write for themselves: homes, a wall map,
breadth-first distances and routes (the same as the C++ team kit, <glim/TeamKit.h>).
"""

import collections
import json
import os
import random as _platform_random
import struct
import sys
import traceback

PROTOCOL_VERSION = 1

# ------------------------------------------------------------------------------------------
# The vocabulary: the same numbers as the C++ interface.

UP, RIGHT, DOWN, LEFT = 0, 1, 2, 3
ALL_DIRS = (UP, RIGHT, DOWN, LEFT)
WHITE, BLACK = 0, 1
NO_EL, APPLE, BONUS, MINE, EATER, GHOST, HUNTER, EXPLORER = range(8)

MAX_ARENA_HEIGHT = 10
MAX_ARENA_WIDTH = 20
NBR_MOVES_EATER = 6
NBR_MOVES_GHOST = 5
NBR_MOVES_HUNTER = 5
NBR_MOVES_EXPLORER = 6
UNREACHABLE = 2 ** 32 - 1

DIR_WORDS = ("up", "right", "down", "left")
CAMP_WORDS = ("white", "black")
KIND_WORDS = ("none", "apple", "bonus", "mine", "eater", "ghost", "hunter", "explorer")
_CAMP_OF = {w: i for i, w in enumerate(CAMP_WORDS)}
_HEX = {c: int(c, 16) for c in "0123456789abcdef"}
_KIND_OF = {w: i for i, w in enumerate(KIND_WORDS)}

Pos = collections.namedtuple("Pos", "x y")
Pos.__doc__ = "A cell: x is the row (1 = top), y the column (1 = left)."


class Prop:
    """A player as its behaviour sees it (PropRc)."""
    __slots__ = ("camp", "kind", "id", "pos", "moves", "apples", "walls", "was_killed")

    def __init__(self, camp, kind, id, pos, moves=0, apples=0, walls=0, was_killed=False):
        self.camp, self.kind, self.id, self.pos = camp, kind, id, Pos(*pos)
        self.moves, self.apples, self.walls, self.was_killed = moves, apples, walls, was_killed

    def copy(self):
        return Prop(self.camp, self.kind, self.id, self.pos, self.moves, self.apples, self.walls, self.was_killed)

    def __repr__(self):
        return "Prop(%s %s %d at %s)" % (CAMP_WORDS[self.camp], KIND_WORDS[self.kind], self.id, tuple(self.pos))


class Seen:
    """One entry of a player's view (ViewRc): a player kind, APPLE, BONUS or MINE."""
    __slots__ = ("what", "camp", "id", "pos")

    def __init__(self, what, camp, id, pos):
        self.what, self.camp, self.id, self.pos = what, camp, id, Pos(*pos)

    def __repr__(self):
        return "Seen(%s %s %d at %s)" % (KIND_WORDS[self.what], CAMP_WORDS[self.camp], self.id, tuple(self.pos))


class Step:
    """One step of a move list (MoveRc): a direction, and the side of the cell reached on which
    to put a wall (None: no wall)."""
    __slots__ = ("dir", "wall")

    def __init__(self, dir, wall=None):
        self.dir, self.wall = dir, wall

    def __repr__(self):
        return "Step(%s%s)" % (DIR_WORDS[self.dir] if 0 <= self.dir < 4 else self.dir,
                               "" if self.wall is None else ", wall " + DIR_WORDS[self.wall])


def steps(script):
    """A move list from a script: one letter per step, U R D L; a step followed by '+' and a
    letter puts a wall on that side of the cell reached ("R+U")."""
    letters = {"U": UP, "R": RIGHT, "D": DOWN, "L": LEFT}
    out, i = [], 0
    while i < len(script):
        if script[i] not in letters:
            raise ValueError("not a direction letter (U, R, D, L): %r" % script[i])
        if i + 1 < len(script) and script[i + 1] == "+":
            if i + 2 >= len(script) or script[i + 2] not in letters:
                raise ValueError("a '+' without a wall direction in %r" % script)
            out.append(Step(letters[script[i]], letters[script[i + 2]]))
            i += 3
        else:
            out.append(Step(letters[script[i]]))
            i += 1
    return out


class Team:
    """Subclass it: set `name`, and define a method for each kind you play (eater, ghost, hunter,
    explorer), each `(self, me, view) -> list of Step or None`. `start(camp, opponent)` and
    `end(win)` are called at the start and the end of the match."""
    name = "A Python Team"

    def start(self, camp, opponent):
        pass

    def end(self, win):
        pass

    def eater(self, me, view):
        return None

    def ghost(self, me, view):
        return None

    def hunter(self, me, view):
        return None

    def explorer(self, me, view):
        return None

    def kinds(self):
        """The kinds this team has a behaviour for: the methods a subclass defines."""
        return [k for k in ("eater", "ghost", "hunter", "explorer")
                if getattr(type(self), k) is not getattr(Team, k)]


class RangeError(IndexError):
    """What move() raises for a step out of the largest arena, as the C++ Move throws."""


# ------------------------------------------------------------------------------------------
# The match as the current call brings it (the services read it).

class _World:
    def __init__(self):
        self.height = self.width = 0
        self.wall_rows = []    # a hexadecimal digit per cell: its walls (bit d: a wall on side d)
        self.view_rows = []    # '1' per cell in view of the current player
        self.turn = 0
        self.points = [0, 0]
        self.seed = 94
        self.pseudo_random = True
        self.ghosts = set()
        self.mines = []
        self.new_mines = []
        self.current = None
        self.conf = None
        self.mode = None
        self.output = []
        self.text = []
        self.errors = 0


_w = _World()


def _apply(call):
    w = _w
    w.height, w.width = call["height"], call["width"]
    # Kept as the call brought them: the services read a cell's character when they are asked.
    w.wall_rows = call["walls"]
    w.view_rows = call["inView"]
    w.turn = call["turn"]
    w.points = call["points"]
    w.seed = call["seed"]
    w.pseudo_random = call["pseudoRandom"]
    w.ghosts = {(_CAMP_OF[c], i) for c, i in call["ghosts"]}
    w.mines = [Pos(*m) for m in call["mines"]]
    w.new_mines = []
    cur = call["current"]
    w.current = _prop(cur) if cur is not None else None
    game = call.get("game")
    if game is not None:
        mode = game["mode"]
        w.mode = GameMode(mode)
        w.conf = GameConf(game)
    w.output, w.text, w.errors = [], [], 0


def _prop(p):
    return Prop(_CAMP_OF[p["camp"]], _KIND_OF[p["kind"]], p["id"], p["pos"], p["moves"], p["apples"],
                p["walls"], p["wasKilled"])


class GameConf:
    """What get_game_conf() answers: the arena's drawing and size, the game number."""

    def __init__(self, game):
        self.arena = game["arena"]
        self.arena_height = game["arenaHeight"]
        self.arena_width = game["arenaWidth"]
        self.pl_el_from_input = game["plElFromInput"]
        self.game_nbr = game["gameNbr"]


class GameMode:
    """What get_game_mode() answers: the game's mode flags, by their C++ names."""

    def __init__(self, mode):
        self.__dict__.update(mode)


# ------------------------------------------------------------------------------------------
# Console text: what a team prints lands in the match report.

def write(text):
    """Writes text to the match report (print() does the same)."""
    _w.text.append(text)


class _ReportStream:
    def write(self, text):
        _w.text.append(text)
        return len(text)

    def flush(self):
        pass


def _take_text():
    if _w.text:
        _w.output.append({"text": "".join(_w.text)})
        _w.text = []


def _camp_word(camp):
    return ("White ", "Black ")[camp] if camp in (0, 1) else "? "


def _kind_word(kind):
    return ("Eater ", "Ghost ", "Hunter ", "Explorer ")[kind - EATER] if EATER <= kind <= EXPLORER else "? "


def wr_pl(prop):
    """The player as the game names it: "White Ghost 2 "."""
    text = _camp_word(prop.camp) + _kind_word(prop.kind)
    return text + ("%d " % prop.id if prop.kind == GHOST else "")


def wr_pos(pos):
    return "%d, %d " % (pos[0], pos[1])


def _error_for(text):
    _w.errors += 1
    who = wr_pl(_w.current) if _w.current is not None else "no current player "
    write("ERROR for " + who + text + "\n")


def _not_in_arena(service, pos):
    _error_for("calling %s(): pos (%s) not in arena!" % (service, wr_pos(pos)))


# ------------------------------------------------------------------------------------------
# The player services, as the game answers them.

def is_in_arena(pos):
    return 1 <= pos[0] <= _w.height and 1 <= pos[1] <= _w.width


def is_wall(pos, dir):
    x, y = pos
    if not (1 <= x <= _w.height and 1 <= y <= _w.width) or not 0 <= dir <= 3:
        return True
    return (_HEX[_w.wall_rows[x - 1][y - 1]] >> dir) & 1 == 1


def is_home(pos):
    return is_in_arena(pos) and pos[0] in (1, _w.height) and pos[1] in (1, _w.width)


def _home_left(camp):
    return Pos(1 if camp == WHITE else _w.height, 1)


def _home_right(camp):
    return Pos(1 if camp == WHITE else _w.height, _w.width)


def is_opposite_home(camp, pos):
    if not is_in_arena(pos):
        return False
    other = opposite_camp(camp)
    return tuple(pos) in (_home_left(other), _home_right(other))


def to_opposite_home(camp, pos, dir):
    if not is_in_arena(pos):
        _not_in_arena("ToOppositeHome", pos)
        return False
    nxt = move_if_in_arena(pos, dir)
    if nxt is None:
        _error_for("calling ToOppositeHome(): pos (%s) + %sgoes out of arena!"
                   % (wr_pos(pos), DIR_WORDS[dir] + " " if 0 <= dir <= 3 else "? "))
        return False
    return is_opposite_home(camp, nxt)


def calculate_distance(pos1, pos2):
    return abs(pos1[0] - pos2[0]) + abs(pos1[1] - pos2[1])


def is_safe_area(camp, pos):
    return calculate_distance(pos, _home_left(camp)) <= 3 or calculate_distance(pos, _home_right(camp)) <= 3


def _look_inclined(pos, target, straight, n, inclined):
    p, d, k = Pos(*pos), straight, 1
    while True:
        if is_wall(p, d):
            return False
        p = move(p, d)
        if k == 0:
            k, d = 1, straight
        elif k == n:
            k, d = 0, inclined
        else:
            k += 1
        if p == target:
            return True


def is_in_view(pos1, pos2):
    """TRUE when a player on pos1 sees pos2, as the game computes views."""
    if not is_in_arena(pos1):
        _not_in_arena("IsInView", pos1)
        return False
    if not is_in_arena(pos2):
        _not_in_arena("IsInView", pos2)
        return False
    pos1, pos2 = Pos(*pos1), Pos(*pos2)
    dx, dy = pos1.x - pos2.x, pos1.y - pos2.y
    adx, ady = abs(dx), abs(dy)
    second = UP
    if ady < adx:
        shortest, longest = ady, adx
        first = DOWN if dx < 0 else UP
        straight = dy == 0
        if not straight:
            second = RIGHT if dy < 0 else LEFT
    else:
        shortest, longest = adx, ady
        first = RIGHT if dy < 0 else LEFT
        straight = dx == 0
        if not straight:
            second = DOWN if dx < 0 else UP
    if straight:
        p = pos1
        while p != pos2 and not is_wall(p, first):
            p = move(p, first)
        return p == pos2
    for n in range(longest // (shortest + 1), longest // shortest + 1):
        if _look_inclined(pos1, pos2, first, n, second):
            return True
    return False


def is_in_view_of_current_pl(pos):
    if not is_in_arena(pos):
        _not_in_arena("IsInView", pos)
        return False
    return _w.view_rows[pos[0] - 1][pos[1] - 1] == "1"


def is_ghost_alive(camp, ghost_id):
    return (camp, ghost_id) in _w.ghosts


def get_game_conf():
    return _w.conf


def get_game_mode():
    return _w.mode


def get_nbr_turn():
    return _w.turn


def get_points(camp):
    return _w.points[camp] if camp in (0, 1) else 0


def put_mine(pos):
    """Names a cell for a mine (explorers only; at most NBR_MOVES_EXPLORER per turn)."""
    if _w.current is None or _w.current.kind != EXPLORER:
        _error_for("calling PutMine(): player is not an EXPLORER!")
        return
    if not is_in_arena(pos):
        _not_in_arena("PutMine", pos)
        return
    if len(_w.mines) + len(_w.new_mines) >= NBR_MOVES_EXPLORER:
        _error_for("calling PutMine(): call it maximal NBR_MOVES_EXPLORER times!")
        return
    _w.new_mines.append(Pos(*pos))


def give_comment(comment):
    """A comment of the current player: in the window, or in the report without one."""
    comment = str(comment)
    if _w.mode is not None and _w.mode.dontShowGUI:
        if _w.current is not None:
            write(_camp_word(_w.current.camp) + " says ")
        write(comment + "\n")
    elif _w.current is not None:
        _take_text()
        _w.output.append({"comment": comment})


def move(pos, dir):
    """The cell one step from pos in dir; raises RangeError outside the largest arena."""
    x, y = pos
    if dir == UP:
        x -= 1
    elif dir == RIGHT:
        y += 1
    elif dir == DOWN:
        x += 1
    elif dir == LEFT:
        y -= 1
    else:
        raise RangeError("Move(): direction out of range")
    if not (1 <= x <= MAX_ARENA_HEIGHT and 1 <= y <= MAX_ARENA_WIDTH):
        raise RangeError("Move(): position out of range")
    return Pos(x, y)


def move_if_in_arena(pos, dir):
    """The cell one step from pos in dir, or None when that leaves the arena."""
    if not is_in_arena(pos):
        _not_in_arena("MoveIfInArena", pos)
        return None
    x, y = pos
    if (dir == UP and x == 1) or (dir == RIGHT and y == _w.width) or (dir == DOWN and x == _w.height) \
            or (dir == LEFT and y == 1) or not 0 <= dir <= 3:
        return None
    return move(pos, dir)


def inc_dir(dir):
    return (dir + 1) % 4


def dec_dir(dir):
    return (dir + 3) % 4


def opposite_dir(dir):
    return (dir + 2) % 4


def opposite_camp(camp):
    return BLACK if camp == WHITE else WHITE


def _f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


_ALMOST_ONE = _f32(0.99999)


def random_card(low, high):
    """A number from low to high: the game's own generator, so a match replays exactly."""
    if high < low:
        write("ERROR calling RandomCardFromInterval: min %d is bigger than max %d\n" % (low, high))
        return low
    if not _w.pseudo_random:
        return _platform_random.randint(low, high)
    factor = _f32((high - low + _ALMOST_ONE) / 1012.0)
    old = _w.seed
    _w.seed = (_w.seed * 351 + 138) % 1013
    if _w.seed == old:
        _w.seed += 1
    return min(high, low + int(_w.seed * factor))


# ------------------------------------------------------------------------------------------
# The team kit: homes, a wall map, breadth-first distances and routes.

def home_cells(camp, height, width):
    """The home cells of camp in an arena of height x width: left, then right."""
    row = 1 if camp == WHITE else height
    return [Pos(row, 1), Pos(row, width)]


def own_homes(camp):
    return home_cells(camp, _w.conf.arena_height, _w.conf.arena_width)


def other_homes(camp):
    return own_homes(opposite_camp(camp))


def _step(pos, dir):
    x, y = pos
    if dir == UP:
        return Pos(x - 1, y)
    if dir == RIGHT:
        return Pos(x, y + 1)
    if dir == DOWN:
        return Pos(x + 1, y)
    return Pos(x, y - 1)


def _in_largest(pos):
    return 1 <= pos[0] <= MAX_ARENA_HEIGHT and 1 <= pos[1] <= MAX_ARENA_WIDTH


class WallMap:
    """The walls a team knows of an arena of height x width (its frame always closed). Setting a
    side sets the neighbour's side too. Callable as is_wall(pos, dir)."""

    def __init__(self, height, width):
        self.height, self.width = height, width
        self._sides = {}

    def is_inside(self, pos):
        return 1 <= pos[0] <= self.height and 1 <= pos[1] <= self.width

    def is_wall(self, pos, dir):
        if not self.is_inside(pos) or not self.is_inside(_step(pos, dir)):
            return True
        return self._sides.get((pos[0], pos[1], dir), False)

    __call__ = is_wall

    def set(self, pos, dir, wall=True):
        nxt = _step(pos, dir)
        if not self.is_inside(pos) or not self.is_inside(nxt):
            return
        self._sides[(pos[0], pos[1], dir)] = wall
        self._sides[(nxt[0], nxt[1], opposite_dir(dir))] = wall


def _search(start, wall, blocked, visit):
    """Breadth-first from start, neighbours tried UP, RIGHT, DOWN, LEFT; visit(cell) stops the
    search by answering True. Returns (distance, step_into) dictionaries."""
    distance, step_into = {}, {}
    start = Pos(*start)
    if not _in_largest(start):
        return distance, step_into
    distance[start] = 0
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        if visit(cell):
            break
        d = distance[cell] + 1
        for dir in ALL_DIRS:
            if wall(cell, dir):
                continue
            nxt = _step(cell, dir)
            if not _in_largest(nxt) or nxt in distance or (blocked is not None and blocked(nxt)):
                continue
            distance[nxt] = d
            step_into[nxt] = dir
            queue.append(nxt)
    return distance, step_into


def distances(start, wall=None, blocked=None):
    """The steps from start to every cell reached through open sides without entering a blocked
    cell: a dictionary Pos -> steps (cells not reached are absent). `wall(pos, dir)` defaults to
    the service is_wall; `blocked(pos)` (or a set of cells) to no cell blocked."""
    return _search(start, wall or is_wall, _blocker(blocked), lambda cell: False)[0]


def _blocker(blocked):
    if blocked is None or callable(blocked):
        return blocked
    cells = {Pos(*c) for c in blocked}
    return cells.__contains__


def route_to_nearest(start, goals, wall=None, blocked=None):
    """A shortest route from start to the nearest of goals (start itself does not count): a list
    of directions, or None when no goal can be reached."""
    targets = {Pos(*g) for g in goals if _in_largest(g)}
    start = Pos(*start)
    reached = []

    def visit(cell):
        if cell != start and cell in targets:
            reached.append(cell)
            return True
        return False

    distance, step_into = _search(start, wall or is_wall, _blocker(blocked), visit)
    if not reached:
        return None
    route, cell = [], reached[0]
    for _ in range(distance[cell]):
        d = step_into[cell]
        route.append(d)
        cell = _step(cell, opposite_dir(d))
    route.reverse()
    return route


def route(start, to, wall=None, blocked=None):
    """A shortest route from start to `to`, or None (an empty route when to is start)."""
    if tuple(start) == tuple(to):
        return []
    return route_to_nearest(start, [to], wall, blocked)


# ------------------------------------------------------------------------------------------
# The protocol.

def _reply_moves(moves):
    if moves is None:
        return None
    out = []
    for m in moves:
        if isinstance(m, int):
            m = Step(m)
        link = {"dir": m.dir}
        if m.wall is not None:
            link["wall"] = m.wall
        out.append(link)
    return out


def _answer(team, call):
    _apply(call)
    kind = call["call"]
    reply = {"reply": "done"}
    try:
        if kind == "behaviour":
            me = _prop(call["player"])
            view = [Seen(_KIND_OF[v["what"]], _CAMP_OF[v["camp"]], v["id"], v["pos"]) for v in call["view"]]
            procedure = getattr(team, KIND_WORDS[me.kind])
            reply["moves"] = _reply_moves(procedure(me, view))
        elif kind == "start":
            team.start(_CAMP_OF[call["camp"]], call["opponent"])
        elif kind == "end":
            team.end(call["win"])
    except Exception as failure:  # the team's failure: the game reports it and forfeits the match
        traceback.print_exc(file=sys.stderr)
        text = str(failure)
        reply = {"reply": "failed", "message": text if text else type(failure).__name__}
    _take_text()
    reply["output"] = _w.output
    reply["errors"] = _w.errors
    reply["seed"] = _w.seed
    reply["mines"] = [list(m) for m in _w.new_mines]
    return reply


def _encode_reply(reply):
    """The reply as its line, written by hand for the common case (it is written once per call)."""
    moves = reply.get("moves")
    if reply["reply"] != "done" or reply["output"] or (
            moves is not None and not all(type(v) is int for m in moves for v in m.values())):
        return json.dumps(reply, separators=(",", ":")) + "\n"
    if moves is None:
        moves_text = "null"
    else:
        moves_text = "[" + ",".join('{"dir":%d}' % m["dir"] if "wall" not in m else '{"dir":%d,"wall":%d}' % (m["dir"], m["wall"])
                                    for m in moves) + "]"
    mines = ",".join("[%d,%d]" % (x, y) for x, y in reply["mines"])
    return '{"reply":"done","moves":%s,"mines":[%s],"seed":%d,"output":[],"errors":%d}\n' % (
        moves_text, mines, reply["seed"], reply["errors"])


def play(team, stdin=None, stdout=None):
    """Plays `team` for one match over the protocol: the ready line, then one reply per call
    until the game closes the input. `stdin` and `stdout` (text streams) replace the program's
    own, for a team's tests."""
    if stdin is None:
        # The program's own streams, without the text layers: one read and one write per call.
        reader = sys.stdin.buffer
        out_fd = sys.stdout.fileno()
        sys.stdout.flush()

        def send(text):
            data = text.encode("utf-8")
            while data:
                data = data[os.write(out_fd, data):]
    else:
        reader = stdin

        def send(text):
            stdout.write(text)
            stdout.flush()
    # What the team prints goes to the report, never into the protocol's lines.
    saved = sys.stdout
    sys.stdout = _ReportStream()
    try:
        send(json.dumps({"reply": "ready", "version": PROTOCOL_VERSION, "name": team.name, "players": team.kinds()}) + "\n")
        for line in reader:
            send(_encode_reply(_answer(team, json.loads(line))))
    finally:
        sys.stdout = saved


# ------------------------------------------------------------------------------------------
# For a team's own tests: a match situation without the game.

def set_up(height=10, width=20, walls=(), seed=94, turn=1, current=None, ghosts=(), gui=False):
    """Sets the services up as a call in a match would: an open arena of height x width with the
    given walls ((pos, dir) pairs, both sides set), the generator at `seed`, the turn, the current
    player (a Prop) and the living ghosts ((camp, id) pairs). Returns the wall map it used."""
    w = _w
    w.height, w.width = height, width
    walls_map = WallMap(height, width)
    for pos, d in walls:
        walls_map.set(pos, d)
    w.wall_rows = ["".join("%x" % sum(1 << d for d in ALL_DIRS if walls_map.is_wall((x, y), d))
                           for y in range(1, width + 1)) for x in range(1, height + 1)]
    w.view_rows = ["0" * width] * height
    w.turn, w.points, w.seed, w.pseudo_random = turn, [0, 0], seed, True
    w.ghosts = set(ghosts)
    w.mines, w.new_mines, w.current = [], [], current
    w.conf = GameConf({"arena": [], "arenaHeight": height, "arenaWidth": width, "plElFromInput": False,
                       "gameNbr": seed})
    w.mode = GameMode({"dontShowGUI": not gui})
    w.output, w.text, w.errors = [], [], 0
    return walls_map


def mines_named():
    """The mine positions named in the current call (for a team's own tests)."""
    return list(_w.new_mines)
