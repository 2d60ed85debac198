// The match viewer: reads a match trace (JSON Lines, see docs/trace-format.md) and replays the
// match with the window's own pictures (glim-sprites.js, exported from the display at build time),
// at any speed, forward and back, step by step or turn by turn. A static page: it reads traces
// from a file picker, a dropped file, or a trace script named in the address (#trace=...), which
// is how the tournament report links to it; it loads nothing from the network.
'use strict';

(function () {
  const S = window.GLIM_SPRITES;
  const CELL = 35;
  const ARENA_TOP = 107;
  const TEXT_W = 13;
  const TEXT_H = 16;
  const BACKGROUND = 2;
  const CAMPS = ['WHITE', 'BLACK'];
  const KINDS = ['EATER', 'GHOST', 'HUNTER', 'EXPLORER'];
  const ELEMENT_ITEM = {APPLE: 5, BONUS: 6, MINE: 7};
  const EMPTY_ITEM = 4;
  const EXPLOSION_ITEM = 8;
  const DIRS = {UP: [-1, 0, 1], RIGHT: [0, 1, 2], DOWN: [1, 0, 4], LEFT: [0, -1, 8]};
  const OPPOSITE = {UP: 'DOWN', DOWN: 'UP', LEFT: 'RIGHT', RIGHT: 'LEFT'};
  const SOURCES = ['APPLE', 'EATER', 'EXPLORER', 'GHOST', 'BONUS', 'MINE'];
  const SPEEDS = [1, 2, 4, 8, 15, 30, 60];   // steps a second
  const EVENT_HEIGHT = 18;                   // pixels of one line of the event list

  const $ = (id) => document.getElementById(id);
  const plKey = (pl) => pl[0] + ' ' + pl[1] + ' ' + pl[2];
  const posText = (p) => `(${p[0]},${p[1]})`;
  const plText = (pl) => pl[0].toLowerCase() + ' ' + pl[1].toLowerCase() + (pl[1] === 'GHOST' ? ' ' + pl[2] : '');

  // ------------------------------------------------------------------------------------------
  // Reading a trace.

  class TraceError extends Error {}

  function parseTrace(text) {
    if (typeof text !== 'string' || text.length === 0) throw new TraceError('The file is empty: it holds no match trace.');
    const lines = text.split('\n');
    const endsWithNewline = lines[lines.length - 1] === '';
    if (endsWithNewline) lines.pop();
    const records = [];
    let cut = false;
    for (let i = 0; i < lines.length; ++i) {
      let record;
      try {
        record = JSON.parse(lines[i]);
      } catch (e) {
        if (i === lines.length - 1 && i >= 2) { cut = true; break; }   // the last line was cut short
        if (i === 0) throw new TraceError('This is not a glim match trace (its first line is not a trace header).');
        throw new TraceError(`Line ${i + 1} of the trace is not a record (${e.message}).`);
      }
      if (record === null || typeof record !== 'object' || typeof record.type !== 'string') {
        if (i === 0) throw new TraceError('This is not a glim match trace (its first line is not a trace header).');
        throw new TraceError(`Line ${i + 1} of the trace is not a record: it has no type.`);
      }
      records.push(record);
    }
    const header = records[0];
    if (!header || header.type !== 'header' || header.format !== 'glim-trace')
      throw new TraceError('This is not a glim match trace (its first line is not a trace header).');
    if (header.version !== 1)
      throw new TraceError(`This trace has format version ${header.version}; this viewer reads version 1. Open it with the viewer of the program that wrote it.`);
    const start = records[1];
    if (!start || start.type !== 'start') throw new TraceError('The trace ends before the board at the start of the match: it holds nothing to show.');
    const arena = header.arena || {};
    if (!(arena.height >= 1 && arena.height <= 10 && arena.width >= 1 && arena.width <= 20))
      throw new TraceError('The trace names an arena of impossible size.');
    if (!Array.isArray(header.teams) || header.teams.length !== 2 || !header.teams.every((t) => t && typeof t.name === 'string'))
      throw new TraceError('The trace header does not name the two teams: the trace is damaged.');
    if (!Array.isArray(start.players) || !Array.isArray(start.walls) || !Array.isArray(start.elements))
      throw new TraceError('The board at the start of the match is damaged in this trace.');
    const events = records.slice(2);
    const last = events[events.length - 1];
    const truncated = cut || !endsWithNewline || !last || last.type !== 'end';
    return {header, start, events, truncated};
  }

  // ------------------------------------------------------------------------------------------
  // The board at a moment, rebuilt by applying the trace's events to the start board.

  class Board {
    constructor(header, start) {
      if (!header) return;
      this.h = header.arena.height;
      this.w = header.arena.width;
      this.players = new Map();
      this.order = [];
      this.cellPl = [];
      this.el = [];
      this.walls = [];
      for (let x = 0; x <= this.h + 1; ++x) {
        this.cellPl.push(new Array(this.w + 2).fill(null));
        this.el.push(new Array(this.w + 2).fill(null));
        this.walls.push(new Array(this.w + 2).fill(0));
      }
      for (let x = 1; x <= this.h; ++x)
        for (let y = 1; y <= this.w; ++y) this.walls[x][y] = (start.walls[x - 1] || [])[y - 1] || 0;
      for (const p of start.players || []) this.addPlayer(p);
      for (const [el, x, y] of start.elements || []) this.el[x][y] = el;
      this.points = (start.points || [0, 0]).slice();
      this.scored = {WHITE: {}, BLACK: {}};
      for (const c of CAMPS) for (const s of SOURCES) this.scored[c][s] = 0;
      this.comments = ['', '', ''];
      this.turn = 0;
      // Cells whose ghost the window shows without its number: a player that slides away redraws
      // the cell it left with the picture of whoever stays there, and nothing more, until the
      // cell changes again.
      this.noNumber = new Set();
    }

    clone() {
      const b = new Board();
      b.h = this.h; b.w = this.w;
      b.players = new Map();
      for (const [k, p] of this.players) b.players.set(k, {...p, pos: p.pos.slice()});
      b.order = this.order.slice();
      b.cellPl = this.cellPl.map((r) => r.slice());
      b.el = this.el.map((r) => r.slice());
      b.walls = this.walls.map((r) => r.slice());
      b.points = this.points.slice();
      b.scored = {WHITE: {...this.scored.WHITE}, BLACK: {...this.scored.BLACK}};
      b.comments = this.comments.slice();
      b.turn = this.turn;
      b.noNumber = new Set(this.noNumber);
      return b;
    }

    inside(pos) { return pos && pos[0] >= 1 && pos[0] <= this.h && pos[1] >= 1 && pos[1] <= this.w; }

    isHome(pos) { return this.inside(pos) && (pos[0] === 1 || pos[0] === this.h) && (pos[1] === 1 || pos[1] === this.w); }

    // The players play in the engine's list order: WHITE before BLACK, then eater, ghosts (in the
    // order of their birth), hunter, explorer. A cell shows one player, as the engine's cell
    // table names it: the first to arrive keeps a home cell that others share.
    addPlayer(p) {
      const key = plKey(p.pl);
      this.players.set(key, {pl: p.pl, pos: p.pos.slice(), moves: p.moves, apples: p.apples, walls: p.walls});
      const rank = (k) => { const pl = this.players.get(k).pl; return CAMPS.indexOf(pl[0]) * 4 + KINDS.indexOf(pl[1]); };
      let at = this.order.length;
      while (at > 0 && rank(this.order[at - 1]) > rank(key)) --at;
      this.order.splice(at, 0, key);
      if (this.inside(p.pos) && !this.cellPl[p.pos[0]][p.pos[1]]) this.cellPl[p.pos[0]][p.pos[1]] = key;
    }

    // A step leaves its home cell to the next player standing there, searched from the mover on
    // in list order; any other cell is left empty. A jump leaves its cell empty.
    moveTo(key, to, stepping) {
      const p = this.players.get(key);
      if (!p) throw new TraceError(`a move of ${key}, who is not on the board`);
      if (this.inside(p.pos)) {
        let next = null;
        if (stepping && this.isHome(p.pos)) {
          const at = this.order.indexOf(key);
          for (let i = 1; i < this.order.length && !next; ++i) {
            const other = this.order[(at + i) % this.order.length];
            const q = this.players.get(other);
            if (q.pos[0] === p.pos[0] && q.pos[1] === p.pos[1]) next = other;
          }
        }
        this.cellPl[p.pos[0]][p.pos[1]] = next;
      }
      p.pos = to.slice();
      if (this.inside(to)) this.cellPl[to[0]][to[1]] = key;
    }

    changed(pos) { if (pos) this.noNumber.delete(pos[0] + ',' + pos[1]); }

    apply(e) {
      switch (e.type) {
        case 'put': case 'take': case 'kill': this.changed(e.pos); break;
        case 'jump': this.changed(e.from); this.changed(e.to); break;
        case 'step': this.noNumber.add(e.from[0] + ',' + e.from[1]); this.changed(e.to); break;
        case 'birth': if (this.inside(e.pos) && !this.cellPl[e.pos[0]][e.pos[1]]) this.changed(e.pos); break;
        default: break;
      }
      switch (e.type) {
        case 'turn': this.turn = e.turn; break;
        case 'birth': this.addPlayer(e); break;
        case 'put': if (this.inside(e.pos)) this.el[e.pos[0]][e.pos[1]] = e.el; break;
        case 'take': if (this.inside(e.pos)) this.el[e.pos[0]][e.pos[1]] = null; break;
        case 'step': this.moveTo(plKey(e.pl), e.to, true); break;
        case 'jump': this.moveTo(plKey(e.pl), e.to, false); break;
        case 'kill': {
          const key = plKey(e.pl);
          const p = this.players.get(key);
          if (p && e.pl[1] === 'GHOST') {
            if (this.inside(p.pos)) this.cellPl[p.pos[0]][p.pos[1]] = null;
            this.players.delete(key);
            this.order = this.order.filter((k) => k !== key);
          }
          break;
        }
        case 'wall': {
          const d = DIRS[e.dir];
          if (!d || !this.inside(e.pos)) break;
          const [x, y] = e.pos;
          const set = (cx, cy, bit) => {
            if (cx < 1 || cx > this.h || cy < 1 || cy > this.w) return;
            this.walls[cx][cy] = e.on ? (this.walls[cx][cy] | bit) : (this.walls[cx][cy] & ~bit);
          };
          set(x, y, d[2]);
          set(x + d[0], y + d[1], DIRS[OPPOSITE[e.dir]][2]);
          break;
        }
        case 'pl': {
          const p = this.players.get(plKey(e.pl));
          if (p) { p.moves = e.moves; p.apples = e.apples; p.walls = e.walls; }
          break;
        }
        case 'score':
          if (e.camp in this.scored) {
            this.scored[e.camp][e.for] = (this.scored[e.camp][e.for] || 0) + e.add;
            this.points[CAMPS.indexOf(e.camp)] = e.points;
          }
          break;
        case 'comment': if (e.line >= 0 && e.line <= 2) this.comments[e.line] = e.text; break;
        case 'end': if (Array.isArray(e.points)) this.points = e.points.slice(); break;
        default: break;
      }
    }

    // The board as plain values (for tests and for whoever inspects the page).
    plain() {
      const players = this.order.map((k) => {
        const p = this.players.get(k);
        return {pl: p.pl, pos: p.pos, moves: p.moves, apples: p.apples, walls: p.walls};
      });
      const elements = [];
      for (let x = 1; x <= this.h; ++x)
        for (let y = 1; y <= this.w; ++y) if (this.el[x][y]) elements.push([this.el[x][y], x, y]);
      const walls = [];
      for (let x = 1; x <= this.h; ++x) walls.push(this.walls[x].slice(1, this.w + 1));
      return {turn: this.turn, players, elements, walls, points: this.points.slice(),
              scored: JSON.parse(JSON.stringify(this.scored)), comments: this.comments.slice()};
    }
  }

  // ------------------------------------------------------------------------------------------
  // The moments of a match. Turn T step 0 is the board when turn T has begun (births and new
  // elements in place), before its first player plays; step S is the board after the S-th step or
  // kill of the turn with all that followed it (a mine's explosion and the kill it makes are one). Turn 0 step 0 is the board at the start.

  function buildFrames(trace) {
    const frames = [{turn: 0, step: 0, begin: 0, end: 0, kill: false, bonus: false, mine: false, explosions: []}];
    let cur = frames[0];
    trace.events.forEach((e, i) => {
      // A kill by a mine ends the part of the player that stepped on it: one moment with the
      // explosion, as the window shows it.
      if (e.type === 'turn' || e.type === 'step' || (e.type === 'kill' && e.by !== 'MINE')) {
        cur.end = i;
        cur = {turn: e.type === 'turn' ? e.turn : cur.turn, step: e.type === 'turn' ? 0 : cur.step + 1,
               begin: i, end: i, kill: false, bonus: false, mine: false, explosions: []};
        frames.push(cur);
      }
      if (e.type === 'kill') cur.kill = true;
      if (e.type === 'take' && e.el === 'BONUS') cur.bonus = true;
      // The window shows an explosion until its next refresh: the end of the next player's part
      // (a `play` followed by another), a birth, or a step (which starts a moment of its own).
      if (e.type === 'play' || e.type === 'end') {
        if (cur.partAfterExplosion) cur.explosions = [];
        cur.partAfterExplosion = e.type === 'play' && cur.explosions.length > 0;
      }
      if (e.type === 'birth') cur.explosions = [];
      if (e.type === 'explosion') { cur.mine = true; cur.explosions.push(e.pos); }
    });
    cur.end = trace.events.length;
    return frames;
  }

  // ------------------------------------------------------------------------------------------
  // The window's picture: an indexed-colour raster with the display's primitives.

  class Raster {
    constructor(w, h) { this.w = w; this.h = h; this.px = new Uint8Array(w * h); }
    clear(c) { this.px.fill(c); }
    put(x, y, c) { if (c < 16 && x >= 0 && y >= 0 && x < this.w && y < this.h) this.px[y * this.w + x] = c; }
    // Lines of the display are horizontal or vertical.
    line(x1, y1, x2, y2, c) {
      if (y1 === y2) for (let x = Math.min(x1, x2); x <= Math.max(x1, x2); ++x) this.put(x, y1, c);
      else for (let y = Math.min(y1, y2); y <= Math.max(y1, y2); ++y) this.put(x1, y, c);
    }
    rect(x1, y1, x2, y2, c) {
      this.line(x1, y1, x2, y1, c); this.line(x1, y2, x2, y2, c);
      this.line(x1, y1, x1, y2, c); this.line(x2, y1, x2, y2, c);
    }
    bar(x1, y1, x2, y2, c, pattern, opaque) {
      for (let y = Math.max(0, y1); y <= Math.min(this.h - 1, y2); ++y)
        for (let x = Math.max(0, x1); x <= Math.min(this.w - 1, x2); ++x) {
          if (pattern[y & 7] & (0x80 >> (x & 7))) this.put(x, y, c);
          else if (opaque) this.put(x, y, BACKGROUND);
        }
    }
    image(x, y, w, h, hex) {
      for (let j = 0; j < h; ++j)
        for (let i = 0; i < w; ++i) this.put(x + i, y + j, parseInt(hex[j * w + i], 16));
    }
    digit(x, y, d, colour) {
      const mask = S.digits[d % 10];
      for (let i = 1; i <= 8; ++i)
        for (let j = 1; j <= 8; ++j) if (mask[(i - 1) * 8 + j - 1] === '1') this.put(x + j, y + i, colour);
    }
    number(x, y, n, colour) {
      const digits = String(n).split('').map(Number);
      const left = x - Math.trunc(8 * digits.length / 2);
      digits.forEach((d, i) => this.digit(left + 8 * i, y - 4, d, colour));
    }
  }

  // Pre-split item images: items[k][camp] as arrays of palette indices.
  const ITEMS = S.items.map((pair) => pair.map((hex) => Uint8Array.from(hex, (ch) => parseInt(ch, 16))));
  const ITEM = S.itemSize;

  function putItem(r, c, row, k, camp) {
    const img = ITEMS[k][camp];
    const x0 = CELL * (c - 1) + 1, y0 = ARENA_TOP + 1 + CELL * (row - 1);
    for (let j = 0; j < ITEM; ++j) r.px.set(img.subarray(j * ITEM, (j + 1) * ITEM), (y0 + j) * r.w + x0);
  }

  function drawGrid(r, c, row, dir, colour) {
    const x1 = CELL * (c - 1), y1 = ARENA_TOP + CELL * (row - 1);
    if (dir === 'UP') r.line(x1, y1, x1 + CELL, y1, colour);
    else if (dir === 'RIGHT') r.line(x1 + CELL, y1, x1 + CELL, y1 + CELL, colour);
    else if (dir === 'DOWN') r.line(x1, y1 + CELL, x1 + CELL, y1 + CELL, colour);
    else r.line(x1, y1, x1, y1 + CELL, colour);
  }

  // The whole window at a moment, drawn as the window draws it.
  class Window {
    constructor(canvas, header) {
      const h = header.arena.height, w = header.arena.width;
      this.arenaH = h; this.arenaW = w;
      this.width = (w < 14 ? 495 : CELL * w + 5) + 21;
      this.height = CELL * h + 5 + 189;
      this.columns = Math.floor(this.width / TEXT_W);
      this.rows = Math.floor(this.height / TEXT_H);
      canvas.width = this.width;
      canvas.height = this.height;
      this.canvas = canvas;
      this.ctx = canvas.getContext('2d');
      this.raster = new Raster(this.width, this.height);
      this.rgba = this.ctx.createImageData(this.width, this.height);
      this.palette = new Uint32Array(16);
      const probe = new Uint8ClampedArray(4);
      const word = new Uint32Array(probe.buffer);
      S.palette.forEach(([red, green, blue], i) => { probe.set([red, green, blue, 255]); this.palette[i] = word[0]; });
      this.names = header.teams.map((t) => t.name);
      this.texts = [];
    }

    text(c, row, txt, colour, centre) {
      if (centre && txt.length < this.columns) c = Math.max(1, Math.floor((this.columns - txt.length) / 2));
      const x = (c - 1) * TEXT_W, y = (row - 1) * TEXT_H;
      this.raster.bar(x, y, Math.min(this.width, x + txt.length * TEXT_W) - 1, y + TEXT_H - 1, BACKGROUND, S.fills.solid, true);
      this.texts.push([x, y, txt, colour]);
    }

    draw(board, frame) {
      const r = this.raster;
      this.texts = [];
      r.clear(BACKGROUND);
      // The legend above the statistics columns.
      const x0 = Math.floor(this.columns * TEXT_W / 2);
      r.image(x0 + 1, 2, S.legend.width, S.legend.height, S.legend.pixels);
      this.text(1, 5, this.names[0], 15, false);
      this.text(1, 6, this.names[1], 0, false);
      // The arena: every cell, its player or element, the ghosts' numbers, explosions.
      const exploded = new Set((frame.explosions || []).map((p) => p[0] + ',' + p[1]));
      for (let x = 1; x <= board.h; ++x) {
        for (let y = 1; y <= board.w; ++y) {
          const key = board.cellPl[x][y];
          const p = key ? board.players.get(key) : null;
          if (exploded.has(x + ',' + y)) putItem(r, y, x, EXPLOSION_ITEM, 1);
          else if (p) putItem(r, y, x, KINDS.indexOf(p.pl[1]), CAMPS.indexOf(p.pl[0]));
          else putItem(r, y, x, board.el[x][y] ? ELEMENT_ITEM[board.el[x][y]] : EMPTY_ITEM, 1);
          if (p && p.pl[1] === 'GHOST' && !exploded.has(x + ',' + y) && !board.noNumber.has(x + ',' + y))
            r.number(CELL * (y - 1) + 15, CELL * (x - 1) + 131, p.pl[2], 0);
        }
      }
      for (let x = 1; x <= board.h; ++x)
        for (let y = 1; y <= board.w; ++y)
          for (const dir of ['UP', 'RIGHT', 'DOWN', 'LEFT']) if (board.walls[x][y] & DIRS[dir][2]) drawGrid(r, y, x, dir, 15);
      const h = board.h, w = board.w;
      drawGrid(r, 1, 1, 'RIGHT', 15); drawGrid(r, 1, 1, 'DOWN', 15);
      drawGrid(r, w, 1, 'LEFT', 15); drawGrid(r, w, 1, 'DOWN', 15);
      drawGrid(r, 1, h, 'RIGHT', 0); drawGrid(r, 1, h, 'UP', 0);
      drawGrid(r, w, h, 'LEFT', 0); drawGrid(r, w, h, 'UP', 0);
      for (let i = 1; i <= w; ++i) r.number(CELL * (i - 1) + 19, CELL * h + 112, i, 15);
      for (let i = 1; i <= h; ++i) r.number(CELL * w + 9, CELL * (i - 1) + 126, i, 15);
      this.stats(board);
      // The comment lines: WHITE's, BLACK's, the engine's.
      [15, 0, 5].forEach((colour, line) => {
        const text = board.comments[line];
        if (!text) return;
        const row = this.rows - 2 + line;
        r.bar(1, TEXT_H * (row - 1), this.width, TEXT_H * row, BACKGROUND, S.fills.solid, true);
        this.text(1, row, text, colour, true);
      });
      this.present();
    }

    stats(board) {
      const r = this.raster;
      const panel = (v) => String(Math.min(v, 9999));
      const barW = Math.floor(this.width / 3);
      const white = Math.floor(board.points[0] * barW / 200);
      const black = Math.floor(board.points[1] * barW / 200);
      const turn = Math.floor(this.width * board.turn / 30);
      this.text(1, 3, panel(board.points[0]), 15, false);
      this.text(1, 4, panel(board.points[1]), 0, false);
      this.text(1, 1, 'Turn ', 15, false);
      this.text(6, 1, panel(board.turn), 4, false);
      r.rect(40, 34, barW + 42, 46, 15);
      r.bar(41, 35, white + 41, 44, 15, S.fills.slash, true);
      r.rect(40, 49, barW + 42, 61, 15);
      r.bar(41, 50, black + 41, 59, 0, S.fills.backslash, true);
      r.bar(turn + 1, 99, this.width, 103, 7, S.fills.solid, true);
      r.bar(0, 99, turn, 103, 4, S.fills.solid, true);
      CAMPS.forEach((camp, i) => {
        let column = Math.floor(this.columns / 2);
        for (const source of SOURCES) {
          this.text(column, 3 + i, panel(board.scored[camp][source] || 0), i === 0 ? 15 : 0, false);
          column += 3;
        }
      });
    }

    present() {
      const out = new Uint32Array(this.rgba.data.buffer);
      const px = this.raster.px;
      for (let i = 0; i < px.length; ++i) out[i] = this.palette[px[i]];
      this.ctx.putImageData(this.rgba, 0, 0);
      // Text in the window's font family, on the background the raster already holds.
      this.ctx.font = 'bold 14px "DejaVu Sans Mono", monospace';
      this.ctx.textBaseline = 'alphabetic';
      for (const [x, y, txt, colour] of this.texts) {
        const [red, green, blue] = S.palette[colour];
        this.ctx.fillStyle = `rgb(${red},${green},${blue})`;
        for (let i = 0; i < txt.length; ++i) this.ctx.fillText(txt[i], x + i * TEXT_W + 1, y + 12);
      }
    }
  }

  // ------------------------------------------------------------------------------------------
  // The page.

  const state = {trace: null, frames: [], checkpoints: [], board: null, boardFrame: -1, frame: 0, playing: false,
                 speed: 3, selected: null, window: null, eventItems: [], loadMs: 0, paintTimes: []};
  const api = {ready: false, error: null};
  window.glimViewer = api;

  function showMessage(text, isError) {
    const box = $('message');
    box.textContent = text;
    box.hidden = !text;
    if (isError) api.error = text;
  }

  function boardAt(index) {
    if (state.board && state.boardFrame <= index) {
      // Forward from the board we have, the usual case while playing.
      advance(state.board, state.frames[state.boardFrame].end, state.frames[index].end);
    } else {
      const turnStart = state.checkpoints.filter((c) => c.frame <= index).pop();
      state.board = turnStart.board.clone();
      advance(state.board, state.frames[turnStart.frame].begin, state.frames[index].end);
    }
    state.boardFrame = index;
    return state.board;
  }

  function advance(board, from, to) {
    for (let i = from; i < to; ++i) board.apply(state.trace.events[i]);
  }

  function load(text, name) {
    try {
      loadTrace(text, name);
    } catch (e) {
      // Whatever a damaged file does to the viewer, the page says so rather than going blank.
      state.trace = null;
      $('controls').hidden = true;
      showMessage((name ? `'${name}': ` : '') + 'The trace could not be shown: ' + e.message, true);
      api.ready = true;
    }
  }

  function loadTrace(text, name) {
    const began = performance.now();
    stop();
    let trace;
    try {
      trace = parseTrace(text);
    } catch (e) {
      state.trace = null;
      api.ready = true;
      showMessage((name ? `'${name}': ` : '') + (e instanceof TraceError ? e.message : 'The trace could not be read: ' + e.message), true);
      $('controls').hidden = true;
      return;
    }
    state.trace = trace;
    const parsed = performance.now();
    state.frames = buildFrames(trace);
    // A copy of the board at the start of every turn, so that any moment is a short replay away.
    state.checkpoints = [];
    const board = new Board(trace.header, trace.start);
    try {
      state.frames.forEach((f, i) => {
        if (f.step === 0) state.checkpoints.push({frame: i, board: board.clone()});
        advance(board, f.begin, f.end);
      });
    } catch (e) {
      showMessage((name ? `'${name}': ` : '') + 'The trace does not hold together: ' + e.message, true);
      state.trace = null;
      api.ready = true;
      return;
    }
    state.board = null;
    state.boardFrame = -1;
    state.window = new Window($('arena'), trace.header);
    $('overlay').width = state.window.width;
    $('overlay').height = state.window.height;
    zoom();
    $('controls').hidden = false;
    $('slider').max = String(state.frames.length - 1);
    const teams = trace.header.teams;
    $('title').textContent = `${teams[0].name} (white) against ${teams[1].name} (black), arena ${trace.header.arena.height} x ${trace.header.arena.width}, seed ${trace.header.seed}`;
    const rebuilt = performance.now();
    buildEventList();
    const listed = performance.now();
    api.error = null;
    showMessage(trace.truncated
      ? 'This trace is truncated: the match did not end in it (the program stopped, or the file was cut). It shows what there is.'
      : '', false);
    state.selected = null;
    const wanted = momentFromAddress();
    try {
      goTo(wanted !== null ? wanted : 0);
    } catch (e) {
      showMessage((name ? `'${name}': ` : '') + 'The trace does not hold together: ' + e.message, true);
    }
    state.loadMs = performance.now() - began;
    // From the file chosen (or the page opened) to the first picture on the screen.
    const chosen = state.chosenAt !== undefined ? state.chosenAt : 0;
    requestAnimationFrame(() => setTimeout(() => { state.shownMs = performance.now() - chosen; }, 0));
    state.loadParts = {parse: parsed - began, boards: rebuilt - parsed, events: listed - rebuilt, draw: performance.now() - listed};
    api.ready = true;
  }

  function describe(e) {
    switch (e.type) {
      case 'turn': return {text: `Turn ${e.turn}`, cls: 'turn'};
      case 'birth': return {text: `${plText(e.pl)} is born at ${posText(e.pos)}`};
      case 'kill': return {text: `${plText(e.pl)} killed at ${posText(e.pos)} by ${e.by === 'MINE' ? 'a mine' : plText(e.by)}`};
      case 'score': return {text: `${e.camp.toLowerCase()} +${e.add} for ${e.for.toLowerCase()} (${e.points})`};
      case 'take': return e.el === 'BONUS' ? {text: `bonus taken at ${posText(e.pos)}`} : null;
      case 'put': return e.why === 'bonus' ? {text: `mine laid at ${posText(e.pos)}`} : null;
      case 'explosion': return {text: `mine explodes at ${posText(e.pos)}`};
      case 'wall': return {text: `wall ${e.on ? 'put' : 'removed'} at ${posText(e.pos)} ${e.dir.toLowerCase()}`};
      case 'comment': return e.team && e.text.trim() ? {text: `${['white', 'black', 'engine'][e.line]} says: ${e.text}`} : null;
      case 'call': return e.failure ? {text: `${plText(e.pl)} failed: ${e.failure}`} : null;
      case 'end': {
        const o = e.outcome || {};
        return {text: o.end === 'NORMAL' ? `End: ${e.points[0]} : ${e.points[1]}, ${(e.winner || '').toLowerCase()} wins`
                                          : `End: ${o.end}${o.message ? ', ' + o.message : ''}`};
      }
      default: return null;
    }
  }

  function buildEventList() {
    const list = $('events');
    const items = [];
    const fragment = document.createDocumentFragment();
    state.frames.forEach((f, fi) => {
      for (let i = f.begin; i < f.end; ++i) {
        const d = describe(state.trace.events[i]);
        if (!d) continue;
        const li = document.createElement('li');
        li.textContent = d.text;
        li.title = d.text;
        if (d.cls) li.className = d.cls;
        li.dataset.frame = fi;
        fragment.append(li);
        items.push({li, frame: fi});
      }
    });
    list.replaceChildren(fragment);
    state.eventItems = items;
    state.marked = null;
  }

  // Marks the events up to the moment as past and those of the moment as current. Only the items
  // between the previous moment and this one change, so playing stays cheap on long lists.
  function markEvents() {
    const items = state.eventItems;
    let lo = 0, hi = items.length;   // the first item after the current moment
    while (lo < hi) { const mid = (lo + hi) >> 1; if (items[mid].frame <= state.frame) lo = mid + 1; else hi = mid; }
    const was = state.marked || {lo: 0, current: []};
    const touched = new Set(was.current);
    for (let i = Math.min(was.lo, lo) - 1; i < Math.max(was.lo, lo) + 1; ++i) if (i >= 0 && i < items.length) touched.add(i);
    for (const i of touched) {
      items[i].li.classList.remove('current');
      items[i].li.classList.toggle('past', i < lo && items[i].frame < state.frame);
    }
    const current = [];
    for (let i = lo - 1; i >= 0 && items[i].frame === state.frame; --i) {
      items[i].li.classList.add('current');
      items[i].li.classList.remove('past');
      current.push(i);
    }
    state.marked = {lo, current};
    if (!items.length) return;
    // Every item is one line of EVENT_HEIGHT pixels (glim.css), so its place needs no layout of
    // the list; the list scrolls when the browser draws next, with everything else.
    state.scrollTo = Math.max(0, lo - 1) * EVENT_HEIGHT;
    if (!state.scrollPending) {
      state.scrollPending = true;
      requestAnimationFrame(() => {
        state.scrollPending = false;
        const list = $('events');
        list.scrollTop = state.scrollTo - list.clientHeight / 2;
      });
    }
  }

  function goTo(index) {
    if (!state.trace) return;
    index = Math.max(0, Math.min(state.frames.length - 1, index));
    state.frame = index;
    const began = performance.now();
    const board = boardAt(index);
    state.window.draw(board, state.frames[index]);
    drawDecision();
    state.paintTimes.push(performance.now() - began);
    if (state.paintTimes.length > 600) state.paintTimes.shift();
    const f = state.frames[index];
    $('slider').value = String(index);
    $('moment').textContent = `turn ${f.turn}, step ${f.step}`;
    markEvents();
    const trace = new URLSearchParams(location.hash.slice(1)).get('trace');
    const hash = (trace ? 'trace=' + encodeURIComponent(trace) + '&' : '') + `turn=${f.turn}&step=${f.step}`;
    if (location.hash.slice(1) !== hash) history.replaceState(null, '', '#' + hash);
  }

  function zoom() {
    if (!state.window) return;
    const factor = parseFloat($('zoom').value) || 1;
    for (const id of ['arena', 'overlay']) {
      $(id).style.width = state.window.width * factor + 'px';
      $(id).style.height = state.window.height * factor + 'px';
    }
    $('left').style.maxWidth = state.window.width * factor + 2 + 'px';
  }

  function frameOf(turn, step) {
    let best = null;
    state.frames.forEach((f, i) => {
      if (f.turn === turn && f.step <= step) best = i;
    });
    if (best === null) {
      // A turn the match did not reach: its last moment.
      state.frames.forEach((f, i) => { if (f.turn <= turn) best = i; });
    }
    return best === null ? 0 : best;
  }

  function momentFromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has('turn')) return null;
    const turn = parseInt(params.get('turn'), 10), step = parseInt(params.get('step') || '0', 10);
    if (!Number.isFinite(turn) || !Number.isFinite(step)) return null;
    return frameOf(turn, step);
  }

  function turnStart(index, delta) {
    const turn = state.frames[index].turn + delta;
    if (delta < 0 && state.frames[index].step > 0) return frameOf(state.frames[index].turn, 0);
    return frameOf(Math.max(0, turn), 0);
  }

  function nextWith(flag) {
    for (let i = state.frame + 1; i < state.frames.length; ++i) if (state.frames[i][flag]) return goTo(i);
    showMessage(`No further ${flag === 'mine' ? 'mine explodes' : flag === 'bonus' ? 'bonus is taken' : 'kill'} in this match.`, false);
  }

  // ------------------------------------------------------------------------------------------
  // A player's decision: what it was shown, what it returned, and how long it took.

  function callOf(key) {
    const events = state.trace.events;
    const f = state.frames[state.frame];
    const turnBegin = state.frames[frameOf(f.turn, 0)].begin;
    for (let i = f.end - 1; i >= turnBegin; --i) {
      const e = events[i];
      if (e.type === 'call' && plKey(e.pl) === key) return e;
    }
    return null;
  }

  function cellCentre(pos) { return [CELL * (pos[1] - 1) + 18, ARENA_TOP + CELL * (pos[0] - 1) + 18]; }

  function drawDecision() {
    const overlay = $('overlay');
    const ctx = overlay.getContext('2d');
    ctx.clearRect(0, 0, overlay.width, overlay.height);
    const box = $('decision');
    if (!state.selected) return;
    const board = state.board;
    const p = board.players.get(state.selected);
    const call = callOf(state.selected);
    box.replaceChildren();
    const title = document.createElement('h3');
    title.textContent = p ? `${plText(p.pl)} at ${posText(p.pos)}` : `${state.selected} (no longer on the board)`;
    box.append(title);
    if (!call) {
      box.append(`No behaviour call of this player in turn ${state.frames[state.frame].turn} up to this step.`);
      return;
    }
    const prop = call.prop || {};
    const facts = document.createElement('p');
    facts.id = 'call-facts';
    facts.textContent = `Properties: position ${posText(prop.pos)}, moves ${prop.moves}, apples ${prop.apples}, walls ${prop.walls}` +
      `${prop.killed ? ', killed since its last call' : ''}. Processor time ${(call.cpu_ns / 1e6).toFixed(3)} ms.`;
    box.append(facts);
    const moves = document.createElement('p');
    moves.id = 'call-moves';
    moves.textContent = 'Moves returned: ' + (call.moves.length
      ? call.moves.map((m) => m[0] + (m.length > 1 ? ` (wall ${m[1]})` : '')).join(', ') : 'none') + (call.cut ? ' (cut)' : '');
    box.append(moves);
    if (call.mines && call.mines.length) box.append('Mines named: ' + call.mines.map(posText).join(', '));
    if (call.failure) box.append(' Failure: ' + call.failure);
    const seen = document.createElement('p');
    seen.id = 'call-view';
    seen.textContent = `Saw ${call.view.length} thing${call.view.length === 1 ? '' : 's'}: ` +
      call.view.map((v) => `${v[0].toLowerCase()}${v[0] in ELEMENT_ITEM ? '' : ' (' + v[1].toLowerCase() + (v[0] === 'GHOST' ? ' ' + v[2] : '') + ')'} ${posText([v[3], v[4]])}`).join(', ');
    box.append(seen);
    // On the board: the cells it saw, and the path of its moves.
    ctx.lineWidth = 2;
    ctx.strokeStyle = 'rgba(255, 255, 0, 0.95)';
    for (const v of call.view) {
      const [cx, cy] = cellCentre([v[3], v[4]]);
      ctx.strokeRect(cx - 15, cy - 15, 30, 30);
    }
    ctx.strokeStyle = 'rgba(255, 0, 255, 0.95)';
    ctx.lineWidth = 4;
    ctx.beginPath();
    let pos = prop.pos.slice();
    ctx.moveTo(...cellCentre(pos));
    for (const m of call.moves) {
      const d = DIRS[m[0]];
      if (!d) break;
      pos = [pos[0] + d[0], pos[1] + d[1]];
      ctx.lineTo(...cellCentre(pos));
    }
    ctx.stroke();
    ctx.fillStyle = 'rgba(255, 0, 255, 0.95)';
    ctx.beginPath();
    ctx.arc(...cellCentre(pos), 5, 0, 2 * Math.PI);
    ctx.fill();
  }

  // ------------------------------------------------------------------------------------------
  // Playing.

  let lastTick = 0, carried = 0;
  function tick(now) {
    if (!state.playing) return;
    const elapsed = lastTick ? (now - lastTick) / 1000 : 0;
    lastTick = now;
    carried += elapsed * SPEEDS[state.speed];
    const steps = Math.floor(carried);
    if (steps > 0) {
      carried -= steps;
      goTo(state.frame + steps);
      if (state.frame >= state.frames.length - 1) { stop(); return; }
    }
    requestAnimationFrame(tick);
  }

  function play() {
    if (!state.trace) return;
    if (state.frame >= state.frames.length - 1) goTo(0);
    state.playing = true;
    lastTick = 0;
    carried = 0;
    $('play').textContent = 'pause';
    requestAnimationFrame(tick);
  }

  function stop() {
    state.playing = false;
    $('play').textContent = 'play';
  }

  function setSpeed(i) {
    state.speed = Math.max(0, Math.min(SPEEDS.length - 1, i));
    $('speed').textContent = `${SPEEDS[state.speed]} steps/s`;
  }

  // ------------------------------------------------------------------------------------------
  // Opening traces.

  // A trace file, or the script the report wraps a trace in.
  function traceTextOf(text) {
    const at = text.indexOf('GlimTraceLoaded(');
    if (text.startsWith('//') && at >= 0) {
      const inner = text.slice(at + 'GlimTraceLoaded('.length, text.lastIndexOf(')'));
      try { return JSON.parse(inner); } catch (e) { return text; }
    }
    return text;
  }

  function openFile(file) {
    if (!file) return;
    state.chosenAt = performance.now();
    const reader = new FileReader();
    reader.onload = () => {
      history.replaceState(null, '', '#');
      load(traceTextOf(String(reader.result)), file.name);
    };
    reader.onerror = () => showMessage(`'${file.name}' could not be read.`, true);
    reader.readAsText(file);
  }

  let pendingScript = null;
  window.GlimTraceLoaded = (text) => {
    const name = pendingScript;
    pendingScript = null;
    load(text, name);
  };

  function openFromAddress() {
    const trace = new URLSearchParams(location.hash.slice(1)).get('trace');
    if (!trace) return false;
    if (!/^[\w./-]+\.js$/.test(trace) || trace.includes('..') || trace.startsWith('/')) {
      showMessage(`'${trace}' is not a trace of this report (traces are scripts beside the viewer).`, true);
      api.ready = true;
      return true;
    }
    const script = document.createElement('script');
    pendingScript = trace;
    script.src = trace;
    script.onerror = () => {
      pendingScript = null;
      showMessage(`The trace '${trace}' could not be loaded: the file is missing beside the viewer.`, true);
      api.ready = true;
    };
    script.onload = () => {
      if (pendingScript === trace) {
        pendingScript = null;
        showMessage(`'${trace}' holds no match trace.`, true);
        api.ready = true;
      }
    };
    document.body.append(script);
    return true;
  }

  function wire() {
    $('file').addEventListener('change', (e) => openFile(e.target.files[0]));
    document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      document.body.classList.remove('dragging');
      openFile(e.dataTransfer.files[0]);
    });
    $('play').addEventListener('click', () => (state.playing ? stop() : play()));
    $('step-forward').addEventListener('click', () => { stop(); goTo(state.frame + 1); });
    $('step-back').addEventListener('click', () => { stop(); goTo(state.frame - 1); });
    $('turn-forward').addEventListener('click', () => { stop(); goTo(turnStart(state.frame, +1)); });
    $('turn-back').addEventListener('click', () => { stop(); goTo(turnStart(state.frame, -1)); });
    $('faster').addEventListener('click', () => setSpeed(state.speed + 1));
    $('slower').addEventListener('click', () => setSpeed(state.speed - 1));
    $('slider').addEventListener('input', (e) => { stop(); goTo(parseInt(e.target.value, 10)); });
    $('next-kill').addEventListener('click', () => { stop(); nextWith('kill'); });
    $('next-bonus').addEventListener('click', () => { stop(); nextWith('bonus'); });
    $('next-mine').addEventListener('click', () => { stop(); nextWith('mine'); });
    // Larger pictures for a room: the window's pixels, each shown as a square of pixels.
    $('zoom').addEventListener('change', () => zoom());
    $('events').addEventListener('click', (e) => {
      const li = e.target.closest('li');
      if (li) { stop(); goTo(parseInt(li.dataset.frame, 10)); }
    });
    $('arena').addEventListener('click', (e) => {
      if (!state.trace) return;
      const rect = e.target.getBoundingClientRect();
      const px = (e.clientX - rect.left) * state.window.width / rect.width;
      const py = (e.clientY - rect.top) * state.window.height / rect.height;
      const x = Math.floor((py - ARENA_TOP - 1) / CELL) + 1, y = Math.floor((px - 1) / CELL) + 1;
      const key = state.board.inside([x, y]) ? state.board.cellPl[x][y] : null;
      state.selected = key;
      if (!key) $('decision').textContent = 'No player on that cell at this step.';
      drawDecision();
    });
    document.addEventListener('keydown', (e) => {
      // Keys typed into a field or a list belong to it; the file chooser, the slider and the
      // buttons leave them to the viewer.
      if (e.target instanceof HTMLSelectElement) return;
      if (e.target instanceof HTMLInputElement && !['range', 'file'].includes(e.target.type)) return;
      if (e.key === 'p') (state.playing ? stop() : play());
      else if (e.key === '+' || e.key === '=') setSpeed(state.speed + 1);
      else if (e.key === '-') setSpeed(state.speed - 1);
      else if (e.key === 'ArrowRight') { stop(); goTo(state.frame + 1); }
      else if (e.key === 'ArrowLeft') { stop(); goTo(state.frame - 1); }
      else return;
      e.preventDefault();
    });
    window.addEventListener('hashchange', () => {
      const params = new URLSearchParams(location.hash.slice(1));
      const loadedFrom = state.trace ? state.loadedFrom : null;
      if (params.get('trace') && params.get('trace') !== loadedFrom) { state.loadedFrom = params.get('trace'); openFromAddress(); return; }
      const wanted = momentFromAddress();
      if (wanted !== null && state.trace) { stop(); goTo(wanted); }
    });
  }

  api.goTo = (turn, step) => goTo(frameOf(turn, step));
  api.moment = () => (state.trace ? {...state.frames[state.frame], index: state.frame, count: state.frames.length} : null);
  api.board = () => (state.trace ? state.board.plain() : null);
  api.frames = () => state.frames.map((f) => ({turn: f.turn, step: f.step, end: f.end}));
  api.timing = () => ({loadMs: state.loadMs, loadParts: state.loadParts, shownMs: state.shownMs, paintMs: state.paintTimes.slice()});
  api.load = (text) => load(text, null);

  if (!S) {
    showMessage('The window\u2019s pictures (glim-sprites.js) are missing beside viewer.html: the viewer cannot draw.', true);
    api.ready = true;
    return;
  }
  setSpeed(state.speed);
  wire();
  $('controls').hidden = true;
  state.loadedFrom = new URLSearchParams(location.hash.slice(1)).get('trace');
  if (!openFromAddress()) api.ready = true;
})();
