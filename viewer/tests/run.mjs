// Browser tests of the match viewer and the tournament report, in Debian's chromium driven by
// playwright-core. The pages are opened from their files, as a user opens them.
//   node run.mjs --pages DIR --tournament BIN --frames BIN --work DIR [--glim BIN] [--only NAME]
// Exits 77 (skipped) when chromium or playwright-core is missing. Set GLIM_UPDATE_DOCS=1 to
// copy the screenshots into docs/.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const program of ['tournament', 'frames', 'glim', 'thrower']) if (args[program]) args[program] = path.resolve(args[program]);
const CHROMIUM = '/usr/bin/chromium';

let chromium;
try {
  ({chromium} = createRequire(import.meta.url)(path.join(here, '..', 'node_modules', 'playwright-core')));
} catch (e) {
  console.log('skipped: playwright-core is not installed (scripts/setup.sh installs it)');
  process.exit(77);
}
if (!fs.existsSync(CHROMIUM)) {
  console.log('skipped: /usr/bin/chromium is missing (scripts/setup.sh installs it)');
  process.exit(77);
}

const work = path.resolve(args.work);
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(work, {recursive: true});
const pages = path.resolve(args.pages);
const fixture = path.join(here, 'fixtures', 'kws-vl-arena1.trace');
const screenshots = path.join(work, 'screenshots');
fs.mkdirSync(screenshots, {recursive: true});

// ---------------------------------------------------------------------------------------------
// The matches the viewer tests watch, pseudo-random: KWS (white) against VL (black) on arena 1 for
// every test, two more (a small arena, a large one) for the pictures. Each trace comes from the
// build's glim when that writes traces, else from the fixture made so.

const MATCHES = [{args: ['1', '7', '1'], fixture: 'kws-vl-arena1.trace'}, {args: ['5', '6', '0'], fixture: 'fz-nq-arena0.trace'},
                 {args: ['3', '8', '3'], fixture: 'rv-dh-arena3.trace'}];
const TURNS = Array.from({length: 30}, (_, i) => i + 1);
for (const [i, match] of MATCHES.entries()) {
  const file = path.join(work, `match-${i}.trace`);
  if (args.glim) {
    try {
      execFileSync(args.glim, match.args, {env: {...process.env, GLIM_TRACE: file,
        GLIM_MODE: 'dontShowGUI,realRandom=FALSE,dontPushEnterToFinish'}, stdio: ['ignore', 'ignore', 'inherit']});
    } catch (e) { /* judged by the file below */ }
  }
  if (!fs.existsSync(file) || fs.statSync(file).size === 0) fs.copyFileSync(path.join(here, 'fixtures', match.fixture), file);
  match.trace = file;
  const framesFile = path.join(work, `frames-${i}.json`);
  execFileSync(args.frames, [...match.args, TURNS.join(','), framesFile], {stdio: ['ignore', 'ignore', 'inherit'], cwd: work});
  match.frames = new Map(JSON.parse(fs.readFileSync(framesFile, 'utf8')).map((f) => [f.turn, f]));
}
const traceFile = MATCHES[0].trace;
const traceText = fs.readFileSync(traceFile, 'utf8');
const traceEvents = traceText.trimEnd().split('\n').map((l) => JSON.parse(l)).slice(2);
const windowFrames = MATCHES[0].frames;

// A report of the match as a tournament records it, with its trace beside the records.
const reportWork = path.join(work, 'report');
fs.mkdirSync(path.join(reportWork, 'traces'), {recursive: true});
const tournament = (...words) => execFileSync(args.tournament, words, {cwd: reportWork, encoding: 'utf8',
                                                                        stdio: ['ignore', 'pipe', 'pipe']});
tournament('--teams', 'KWS,VL,RV', '--arenas', '1', '--no-self', '-j', '2', '--no-progress', '--json', 'records.json');
fs.copyFileSync(traceFile, path.join(reportWork, 'traces', 'match-000000-KWS-VL.jsonl'));
tournament('report', '--html', 'site', 'records.json', '--traces', 'traces');
const site = path.join(reportWork, 'site');

// ---------------------------------------------------------------------------------------------
// A small runner: every test gets a fresh page that must log no error and load nothing from the
// network.

const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const tests = [];
const test = (name, body) => tests.push({name, body});
let failed = 0, passed = 0;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function openPage() {
  const context = await browser.newContext({viewport: {width: 1400, height: 1000}});
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console error: ' + m.text()); });
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:')) problems.push('network request: ' + url);
  });
  return {page, problems, close: () => context.close()};
}

const viewerUrl = (dir, hash) => pathToFileURL(path.join(dir, 'viewer.html')).href + (hash ? '#' + hash : '');
const ready = (page) => page.waitForFunction(() => window.glimViewer && window.glimViewer.ready);

async function openTrace(page, file) {
  await page.goto(viewerUrl(pages));
  await ready(page);
  await page.evaluate(() => { window.glimViewer.ready = false; });
  await page.setInputFiles('#file', file);
  await ready(page);
}

// A trace dropped on the page, as a file dragged from the desktop.
async function dropTrace(page, file) {
  await page.goto(viewerUrl(pages));
  await ready(page);
  await page.evaluate(() => { window.glimViewer.ready = false; });
  await page.evaluate(([text, name]) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, [fs.readFileSync(file, 'utf8'), path.basename(file)]);
  await ready(page);
}

// The arena as palette indices, read back from the canvas.
async function arenaPixels(page, frame) {
  return page.evaluate(({x, y, width, height}) => {
    const ctx = document.getElementById('arena').getContext('2d');
    const data = ctx.getImageData(x, y, width, height).data;
    const palette = window.GLIM_SPRITES.palette.map(([r, g, b]) => (r << 16) | (g << 8) | b);
    let out = '';
    for (let i = 0; i < data.length; i += 4) {
      const index = palette.indexOf((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      out += index < 0 ? '?' : index.toString(16);
    }
    return out;
  }, frame);
}

function sameBoard(seen, engine, what) {
  const strip = (b) => JSON.stringify([b.turn, b.points, b.players.map((p) => [p.pl, p.pos, p.moves, p.apples, p.walls]),
                                       b.elements, b.walls]);
  check(strip(seen) === strip(engine), `${what}: the viewer's board differs from the engine's\n viewer: ${strip(seen).slice(0, 400)}\n engine: ${strip(engine).slice(0, 400)}`);
}

// ---------------------------------------------------------------------------------------------

test('the arena at the end of every turn is the window\'s raster, pixel for pixel', async ({page}) => {
  for (const match of MATCHES) {
    await openTrace(page, match.trace);
    for (const turn of TURNS) {
      const frame = match.frames.get(turn);
      check(frame, `glim ${match.args.join(' ')}: the window showed no picture in turn ${turn}`);
      await page.evaluate((t) => window.glimViewer.goTo(t, 1e9), turn);
      // The arena, and the panels' legend and bars (their figures are text in the window's font).
      for (const area of [frame, ...frame.panels]) {
        const seen = await arenaPixels(page, area);
        let differ = 0, first = -1;
        for (let i = 0; i < seen.length; ++i) if (seen[i] !== area.pixels[i]) { if (first < 0) first = i; ++differ; }
        if (differ) await page.screenshot({path: path.join(screenshots, `viewer-${match.fixture}-turn-${turn}-differs.png`)});
        check(differ === 0, `glim ${match.args.join(' ')}, turn ${turn}: ${differ} pixels differ from the window's, ` +
                            `the first at (${area.x + first % area.width}, ${area.y + Math.floor(first / area.width)})`);
      }
    }
  }
});

test('stepping forward and back gives the engine\'s board at the ends of turns', async ({page}) => {
  await openTrace(page, traceFile);
  const frames = await page.evaluate(() => window.glimViewer.frames());
  const stepsOf = (turn) => frames.filter((f) => f.turn === turn).length;
  const board = () => page.evaluate(() => window.glimViewer.board());
  // Through turns where players carry apples and walls, one step at a time (key Right).
  for (const turn of [5, 12, 22]) {
    await page.evaluate((t) => window.glimViewer.goTo(t - 1, 1e9), turn);
    for (let i = 0; i < stepsOf(turn); ++i) await page.keyboard.press('ArrowRight');
    sameBoard(await board(), windowFrames.get(turn).board, `turn ${turn} stepped forward to its end`);
  }
  // And back through turn 22 with the button.
  for (let i = 0; i < stepsOf(22); ++i) await page.click('#step-back');
  sameBoard(await board(), windowFrames.get(21).board, 'turn 22 stepped back to its start');
  // Any moment jumped to: the end of every turn.
  for (const turn of TURNS) {
    await page.evaluate((t) => window.glimViewer.goTo(t, 1e9), turn);
    sameBoard(await board(), windowFrames.get(turn).board, `the end of turn ${turn}`);
  }
  // The turn buttons land on turn starts: back from within a turn goes to its start first.
  await page.evaluate(() => window.glimViewer.goTo(4, 1e9));
  await page.click('#turn-forward');
  const forward = await page.evaluate(() => window.glimViewer.moment());
  check(forward.turn === 5 && forward.step === 0, `one turn forward from the end of turn 4 is turn 5 step 0, got ${forward.turn}/${forward.step}`);
  await page.evaluate(() => window.glimViewer.goTo(5, 3));
  const backs = [];
  for (let i = 0; i < 2; ++i) {
    await page.click('#turn-back');
    const m = await page.evaluate(() => window.glimViewer.moment());
    backs.push(`${m.turn}/${m.step}`);
  }
  check(backs.join() === '5/0,4/0', `turn back from turn 5 step 3 goes to ${backs}, expected 5/0 then 4/0`);
});

test('the address names the moment: a link opens the match there, and the report links every trace', async ({page}) => {
  await page.goto(viewerUrl(site, 'trace=traces%2Fmatch-0.js&turn=12&step=999'));
  await ready(page);
  check(!(await page.evaluate(() => window.glimViewer.error)), 'the viewer reports an error');
  sameBoard(await page.evaluate(() => window.glimViewer.board()), windowFrames.get(12).board, 'address turn=12&step=999');
  // Stepping writes the moment back into the address.
  await page.click('#step-back');
  const m = await page.evaluate(() => window.glimViewer.moment());
  check(page.url().endsWith(`turn=${m.turn}&step=${m.step}`), `the address ${page.url()} does not name turn ${m.turn} step ${m.step}`);
  // Every link of the report opens its trace in the viewer.
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  const links = await page.$$eval('a.watch', (as) => as.map((a) => a.href));
  check(links.length === 1, `the report links ${links.length} traces, expected 1`);
  for (const href of links) {
    await page.goto(href);
    await ready(page);
    const state = await page.evaluate(() => ({error: window.glimViewer.error, moment: window.glimViewer.moment()}));
    check(!state.error && state.moment && state.moment.count > 100, `the link ${href} did not open its trace: ${state.error}`);
  }
});

test('clicking a player shows its call at that step: properties, what it saw, its moves and time', async ({page}) => {
  await dropTrace(page, traceFile);
  check(/The KW Simples \(white\) against Valdor Team \(black\)/.test(await page.textContent('#title')), 'the dropped trace is not shown');
  await page.evaluate(() => window.glimViewer.goTo(12, 3));
  const m = await page.evaluate(() => window.glimViewer.moment());
  const board = await page.evaluate(() => window.glimViewer.board());
  // The last call of the white eater up to this moment, in this turn, read from the trace here.
  const eater = board.players.find((p) => p.pl[0] === 'WHITE' && p.pl[1] === 'EATER');
  let turnBegin = 0;
  traceEvents.forEach((e, i) => { if (e.type === 'turn' && e.turn === m.turn) turnBegin = i; });
  let call = null;
  for (let i = m.end - 1; i >= turnBegin && !call; --i) {
    const e = traceEvents[i];
    if (e.type === 'call' && e.pl.join() === eater.pl.join()) call = e;
  }
  check(call, 'the fixture has no call of the white eater in turn 12 before step 3');
  const box = await page.$eval('#arena', (c) => { const r = c.getBoundingClientRect(); return {x: r.left, y: r.top}; });
  await page.mouse.click(box.x + 35 * (eater.pos[1] - 1) + 18, box.y + 107 + 35 * (eater.pos[0] - 1) + 18);
  const facts = await page.textContent('#call-facts');
  check(facts.includes(`Processor time ${(call.cpu_ns / 1e6).toFixed(3)} ms`), `the call's time is missing: ${facts}`);
  check(facts.includes(`position (${call.prop.pos[0]},${call.prop.pos[1]}), moves ${call.prop.moves}`), `the call's properties are missing: ${facts}`);
  const moves = await page.textContent('#call-moves');
  const expected = call.moves.length ? call.moves.map((mv) => mv[0]).join(', ') : 'none';
  check(moves.replace(/ \(wall \w+\)/g, '').includes(expected), `moves shown "${moves}", returned ${expected}`);
  const seen = await page.textContent('#call-view');
  check(seen.startsWith(`Saw ${call.view.length} thing`), `the view shown "${seen}" is not the ${call.view.length} things it saw`);
  // The seen cells and the path are drawn over the board, not into the window's picture.
  const marked = await page.evaluate(() => {
    const o = document.getElementById('overlay');
    const d = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i]) ++n;
    return n;
  });
  check(marked > 0, 'nothing of the call is marked on the board');
  await page.screenshot({path: path.join(screenshots, 'viewer.png')});
  // At twice the size a click finds the same player.
  await page.selectOption('#zoom', '2');
  const clickCell = (scale, [x, y]) => page.mouse.click(box.x + scale * (35 * (y - 1) + 18), box.y + scale * (107 + 35 * (x - 1) + 18));
  let empty = null;
  for (let x = 1; x <= 9 && !empty; ++x)
    for (let y = 1; y <= 13 && !empty; ++y) if (!board.players.some((p) => p.pos[0] === x && p.pos[1] === y)) empty = [x, y];
  await clickCell(2, empty);
  check(/No player on that cell/.test(await page.textContent('#decision')), 'a click on an empty cell still shows a call');
  await clickCell(2, eater.pos);
  check((await page.textContent('#decision')).includes(facts), 'at twice the size a click does not show the same call');
});

test('play, speed and the keys p, + and -; next kill; the event list follows the board', async ({page}) => {
  await openTrace(page, traceFile);
  await page.evaluate(() => window.glimViewer.goTo(0, 0));
  const speed0 = await page.textContent('#speed');
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  check((await page.textContent('#speed')) !== speed0, 'the + key does not change the speed');
  await page.keyboard.press('-');
  await page.keyboard.press('p');
  await page.waitForFunction(() => window.glimViewer.moment().index > 3);
  await page.keyboard.press('p');
  const at = (await page.evaluate(() => window.glimViewer.moment())).index;
  await page.waitForTimeout(300);
  check((await page.evaluate(() => window.glimViewer.moment())).index === at, 'p does not pause the playback');
  await page.click('#next-kill');
  const kill = await page.evaluate(() => window.glimViewer.moment());
  check(kill.kill && kill.index > at, 'next kill does not land on a kill after the moment');
  const current = await page.$$eval('#events li.current', (lis) => lis.map((li) => [li.dataset.frame, li.textContent]));
  check(current.length > 0 && current.every(([f]) => Number(f) === kill.index), `the event list does not show the moment: ${JSON.stringify(current)}`);
  check(current.some(([, text]) => text.includes('killed')), `the current events do not name the kill: ${JSON.stringify(current)}`);
  // After moves forward and back, the events before the moment are marked past and no other.
  for (const [turn, step] of [[20, 5], [3, 2], [3, 3], [29, 0]]) {
    await page.evaluate(([t, s]) => window.glimViewer.goTo(t, s), [turn, step]);
    const m = await page.evaluate(() => window.glimViewer.moment());
    const wrong = await page.$$eval('#events li', (lis, index) => lis.filter((li) =>
      li.classList.contains('past') !== (Number(li.dataset.frame) < index) ||
      li.classList.contains('current') !== (Number(li.dataset.frame) === index)).length, m.index);
    check(wrong === 0, `turn ${turn} step ${step}: ${wrong} events are marked wrongly`);
  }
});

test('broken traces get a message on the page, never a blank page', async ({page, problems}) => {
  const lines = traceText.split('\n');
  const cases = [
    {name: 'cut.trace', text: lines.slice(0, 900).join('\n') + '\n' + lines[900].slice(0, 40), expect: /truncated/, draws: true},
    {name: 'foreign.trace', text: fs.readFileSync(path.join(reportWork, 'records.json'), 'utf8'), expect: /not a glim match trace/},
    {name: 'empty.trace', text: '', expect: /empty/},
    {name: 'future.trace', text: lines[0].replace('"version":1', '"version":7') + '\n' + lines.slice(1).join('\n'), expect: /version 7/},
    {name: 'headless.trace', text: lines[0].replace(/"teams":\[.*?\],"arena"/, '"teams":null,"arena"') + '\n' + lines.slice(1).join('\n'), expect: /does not name the two teams/},
    {name: 'garbled.trace', text: lines.slice(0, 50).join('\n') + '\n{"type":"step","pl":\n' + lines.slice(51).join('\n'), expect: /Line 51/},
  ];
  for (const c of cases) {
    const file = path.join(work, c.name);
    fs.writeFileSync(file, c.text);
    await openTrace(page, file);
    const message = await page.textContent('#message');
    const visible = await page.isVisible('#message');
    check(visible && c.expect.test(message), `${c.name}: the page says "${message}"`);
    if (c.draws) check((await page.evaluate(() => window.glimViewer.moment())).count > 10, `${c.name}: what the trace holds is not shown`);
  }
  await page.goto(viewerUrl(site, 'trace=traces%2Fmatch-77.js'));
  await ready(page);
  check(/could not be loaded/.test(await page.textContent('#message')), 'a missing trace file gets no message');
  // The browser itself logs the missing file; that line is this case's, not a fault of the page.
  const missing = problems.findIndex((p) => p.includes('ERR_FILE_NOT_FOUND'));
  if (missing >= 0) problems.splice(missing, 1);
});

test('the report\'s standings are the records\' standings, and it says when no trace is given', async ({page}) => {
  const table = tournament('merge', 'records.json');
  const rows = table.split('\n').filter((l) => /^\s*\d+ /.test(l) && l.includes('+/-'));
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  const shown = await page.$$eval('#standings-table tbody tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  check(shown.length === rows.length && rows.length === 3, `the page has ${shown.length} rows, the table ${rows.length}`);
  rows.forEach((line, i) => {
    const w = line.trim().split(/\s+/);
    const code = w.find((x) => shown[i][2] === x);
    check(code, `row ${i + 1}: the page shows ${shown[i][2]}, the table "${line}"`);
    const at = w.indexOf(code);
    const [pld, won, drawn, lost, pointsFor, against] = w.slice(at + 1, at + 7);
    const [, , , games, W, D, L, , , elo, f, a] = shown[i];
    check([games, W, D, L, f, a].join() === [pld, won, drawn, lost, pointsFor, against].join(),
          `row ${i + 1}: page ${shown[i].join('|')} against table "${line}"`);
    const [eloWord, , margin] = w.slice(-3);
    check(elo.replace('\u2212', '-') === `${eloWord} \u00b1 ${margin}`, `row ${i + 1}: Elo ${elo} against ${eloWord} +/- ${margin}`);
  });
  await page.screenshot({path: path.join(screenshots, 'report.png')});
  // Sorting by a column reorders the rows by it.
  await page.click('#standings-table th:nth-child(7)');
  const lost = await page.$$eval('#standings-table tbody tr td:nth-child(7)', (tds) => tds.map((td) => Number(td.textContent)));
  check(lost.every((v, i) => i === 0 || lost[i - 1] >= v), `not sorted by losses: ${lost}`);
  // Records without traces: the page says so. A trace that is not text is left out with a
  // warning, and the report is written all the same.
  fs.mkdirSync(path.join(reportWork, 'bad-traces'));
  fs.writeFileSync(path.join(reportWork, 'bad-traces', 'match-000000-KWS-VL.jsonl'), 'not\0text');
  const warned = execFileSync('sh', ['-c', `'${args.tournament}' report --html bare records.json --traces bad-traces 2>&1`],
                              {cwd: reportWork, encoding: 'utf8'});
  check(/warning: trace '.*match-000000-KWS-VL.jsonl' is left out/.test(warned), `no warning for a trace that is not text: ${warned}`);
  await page.goto(pathToFileURL(path.join(reportWork, 'bare', 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  check(/No match of these records has a trace/.test(await page.textContent('#no-traces')), 'no message for records without traces');
});

test('names from records are shown as text, never run as the page\'s code', async ({page}) => {
  const hostile = '</script><script>window.pwned = 1</script><img src=x onerror="window.pwned = 2">';
  const records = JSON.parse(fs.readFileSync(path.join(reportWork, 'records.json'), 'utf8'));
  for (const r of records.records) for (const side of [r.white, r.black]) if (side.code === 'VL') side.name = hostile;
  fs.writeFileSync(path.join(reportWork, 'hostile.json'), JSON.stringify(records));
  tournament('report', '--html', 'hostile', 'hostile.json');
  await page.goto(pathToFileURL(path.join(reportWork, 'hostile', 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  check(await page.evaluate(() => window.pwned === undefined), 'a team name ran as code');
  const names = await page.$$eval('#standings-table tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent));
  check(names.includes(hostile), `the name is not shown as it is: ${JSON.stringify(names)}`);
});

test('the match list filters by team, arena and outcome', async ({page}) => {
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  const records = JSON.parse(fs.readFileSync(path.join(reportWork, 'records.json'), 'utf8')).records;
  await page.selectOption('#filter-team', 'RV');
  const withRv = records.filter((r) => r.white.code === 'RV' || r.black.code === 'RV');
  const rows = await page.$$eval('#matches-table tbody tr', (trs) => trs.map((tr) => Number(tr.dataset.index)));
  check(rows.join() === withRv.map((r) => r.index).join(), `team RV: rows ${rows}, records ${withRv.map((r) => r.index)}`);
  await page.selectOption('#filter-outcome', 'white wins');
  const whiteWins = withRv.filter((r) => r.outcome === 'normal' && r.winner === 'white');
  const rows2 = await page.$$eval('#matches-table tbody tr', (trs) => trs.map((tr) => Number(tr.dataset.index)));
  check(rows2.join() === whiteWins.map((r) => r.index).join(), `RV, white wins: rows ${rows2}, records ${whiteWins.map((r) => r.index)}`);
  const replay = await page.$$eval('#matches-table tbody tr td code', (cs) => cs.map((c) => c.textContent));
  check(replay.every((text, i) => text === whiteWins[i].replay), 'the replay commands are not the records\'');
});

test('a gauntlet, a sequential test and failed matches get their sections', async ({page}) => {
  const open = async (dir) => {
    await page.goto(pathToFileURL(path.join(reportWork, dir, 'index.html')).href);
    await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  };
  // The gauntlet's rows are those the console prints under the table.
  const printed = tournament('--teams', 'RV,KWS,VL', '--arenas', '1', '--gauntlet', 'RV', '-j', '2', '--no-progress',
                             '--json', 'gauntlet.json');
  tournament('report', '--html', 'gauntlet', 'gauntlet.json');
  await open('gauntlet');
  const rows = await page.$$eval('#gauntlet-table tbody tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  const lines = printed.split('\n').slice(printed.split('\n').findIndex((l) => l.startsWith('Gauntlet of')) + 2).filter((l) => l.trim());
  check(rows.length === 2 && lines.length === 2, `gauntlet rows ${JSON.stringify(rows)}, printed ${JSON.stringify(lines)}`);
  rows.forEach((r, i) => {
    const shownText = r.slice(1).join(' ').replace(' \u00b1 ', ' +/- ');
    const printedText = lines[i].trim().split(/\s+/).slice(-9).join(' ');   // from the code on
    check(shownText === printedText, `gauntlet row ${i + 1}: page "${shownText}", printed "${printedText}"`);
  });
  // A sequential test writes its lines into the page.
  let sprtOut = '';
  try {
    tournament('sprt', '--new', 'RV', '--base', 'KWS', '--arenas', '1', '--max-pairs', '10', '-j', '2', '--html', 'sprt');
  } catch (e) {
    sprtOut = e.stdout;   // no verdict within 10 pairs: status 5
  }
  await open('sprt');
  check((await page.textContent('#sprt pre')) === sprtOut.trimEnd(), `the test's lines differ:\n${await page.textContent('#sprt pre')}`);
  // Failed matches: their outcome, the side at fault and the reason, as recorded.
  if (args.thrower) {
    tournament('--plugin', args.thrower, '--teams', 'thrower,KWS', '--arenas', '1', '--no-self', '--no-progress',
               '--json', 'failed.json');
    tournament('report', '--html', 'failed', 'failed.json');
    await open('failed');
    const failedRows = await page.$$eval('#failed-table tbody tr', (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
    const records = JSON.parse(fs.readFileSync(path.join(reportWork, 'failed.json'), 'utf8')).records;
    check(failedRows.length === records.length, `${failedRows.length} failed matches shown, ${records.length} recorded`);
    failedRows.forEach((r, i) => check(r[5] === records[i].outcome && r[6] === records[i].faultCamp && r[7] === records[i].message,
                                       `failed match ${i}: ${r.join('|')}`));
  }
});

// The documentation shows commands after a "$ " prompt in indented blocks, each followed by what
// it prints. The figures under "Median us" and "Slowest us" are the machine's, so both sides have
// them masked.
function shownCommands(doc) {
  const lines = doc.split('\n');
  const shown = [];
  let inBlock = false;
  lines.forEach((line, i) => {
    if (line.startsWith('    $ ')) { shown.push({command: line.slice(6), output: ''}); inBlock = true; return; }
    if (!inBlock) return;
    if (line.startsWith('    ')) shown[shown.length - 1].output += line.slice(4) + '\n';
    else if (line === '' && lines.slice(i + 1).find((l) => l !== '')?.startsWith('    ')) shown[shown.length - 1].output += '\n';
    else inBlock = false;
  });
  return shown;
}

function maskCallTimes(text) {
  const columns = '  Median us  Slowest us';
  let from = -1;
  return text.split('\n').map((line) => {
    const at = line.indexOf(columns);
    if (at >= 0) from = at;
    else if (line === '') from = -1;
    else if (from >= 0 && line.length >= from + columns.length && /^[0-9. ]*$/.test(line.slice(from, from + columns.length)))
      return line.slice(0, from) + '#'.repeat(columns.length) + line.slice(from + columns.length);
    return line;
  }).join('\n');
}

test('the commands of docs/watching.md print what it shows, and write the report it shows', async ({page}) => {
  const doc = fs.readFileSync(path.join(here, '..', '..', 'docs', 'watching.md'), 'utf8');
  const shown = shownCommands(doc);
  check(shown.length >= 2, `docs/watching.md shows ${shown.length} commands`);
  const folder = path.join(work, 'docs');
  fs.mkdirSync(folder);
  const bin = path.dirname(args.tournament);
  for (const c of shown) {
    let out;
    try {
      out = execFileSync('sh', ['-c', c.command + ' 2>&1'], {cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
                                                             env: {...process.env, PATH: bin + ':' + process.env.PATH}});
    } catch (e) {
      throw new Error(`$ ${c.command}\n failed: ${e.stdout}${e.stderr}`);
    }
    check(maskCallTimes(out) === maskCallTimes(c.output), `$ ${c.command}\n prints:\n${out}\n the document shows:\n${c.output}`);
  }
  // Both pages show the score matrix the run printed, figure for figure.
  const printed = shown[0].output.split('\n');
  const head = printed.findIndex((l) => l.startsWith('Score matrix'));
  const matrix = printed.slice(head + 2, head + 6).map((l) => l.trim().split(/\s+/));
  for (const dir of ['report', 'site']) {
    await page.goto(pathToFileURL(path.join(folder, dir, 'index.html')).href);
    await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
    const cells = await page.$$eval('#matrix tr', (trs) => trs.slice(1).map((tr) => [...tr.children].map((c) => c.textContent)));
    check(JSON.stringify(cells) === JSON.stringify(matrix), `${dir}/index.html: matrix ${JSON.stringify(cells)}, printed ${JSON.stringify(matrix)}`);
  }
});

// ---------------------------------------------------------------------------------------------

const only = args.only;
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const {page, problems, close} = await openPage();
  try {
    await t.body({page, problems});
    check(problems.length === 0, problems.join('\n'));
    ++passed;
    console.log('ok   ' + t.name);
  } catch (e) {
    ++failed;
    console.log('FAIL ' + t.name + '\n     ' + String(e.message).split('\n').join('\n     '));
  } finally {
    await close();
  }
}
await browser.close();
if (process.env.GLIM_UPDATE_DOCS === '1') {
  for (const [from, to] of [['viewer.png', 'watching-viewer.png'], ['report.png', 'watching-report.png']])
    if (fs.existsSync(path.join(screenshots, from))) fs.copyFileSync(path.join(screenshots, from), path.join(here, '..', '..', 'docs', to));
}
console.log(`screenshots in ${screenshots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
