// Speed of the pages in Debian's chromium: a 10,000-match report (opening, sorting, filtering),
// loading a trace into the viewer, and the viewer's playback rate.
//   node bench.mjs --pages DIR --tournament BIN --trace FILE --work DIR
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {createRequire} from 'node:module';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = path.resolve(process.argv[i + 1]);
const {chromium} = createRequire(import.meta.url)(path.join(here, '..', 'node_modules', 'playwright-core'));
const work = args.work;
fs.rmSync(work, {recursive: true, force: true});
fs.mkdirSync(path.join(work, 'traces'), {recursive: true});

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fixed = (x) => x.toFixed(1);

// 1. A report of 10,000 matches: the records of a real run of the nine teams, repeated with new
// match numbers, 100 of them with a trace.
execFileSync(args.tournament, ['--arenas', '0,1,2,3', '--json', 'run.json', '--no-progress'], {cwd: work, stdio: 'ignore'});
const run = JSON.parse(fs.readFileSync(path.join(work, 'run.json'), 'utf8'));
const records = [];
for (let i = 0; i < 10000; ++i) records.push({...run.records[i % run.records.length], index: i});
fs.writeFileSync(path.join(work, 'records.json'), JSON.stringify({program: run.program, records}));
for (let i = 0; i < 10000; i += 100) {
  const r = records[i];
  fs.copyFileSync(args.trace, path.join(work, 'traces', `match-${String(i).padStart(6, '0')}-${r.white.code}-${r.black.code}.jsonl`));
}
let began = process.hrtime.bigint();
execFileSync(args.tournament, ['report', '--html', 'site', 'records.json', '--traces', 'traces'], {cwd: work});
const writeMs = Number(process.hrtime.bigint() - began) / 1e6;
const size = fs.statSync(path.join(work, 'site', 'index.html')).size;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage({viewport: {width: 1400, height: 1000}});
const opens = [], sorts = [], filters = [];
for (let i = 0; i < 5; ++i) {
  began = process.hrtime.bigint();
  await page.goto(pathToFileURL(path.join(work, 'site', 'index.html')).href);
  await page.waitForFunction(() => window.glimReport && window.glimReport.ready);
  opens.push(Number(process.hrtime.bigint() - began) / 1e6);
  sorts.push(await page.evaluate(() => {
    const t = performance.now();
    document.querySelector('#standings-table th:nth-child(9)').click();
    document.querySelector('#standings-table th:nth-child(9)').click();
    return (performance.now() - t) / 2;
  }));
  filters.push(await page.evaluate(() => {
    const select = document.getElementById('filter-team');
    const t = performance.now();
    select.value = 'RV';
    select.dispatchEvent(new Event('change', {bubbles: true}));
    return performance.now() - t;
  }));
}
console.log(`report of 10,000 matches: written in ${fixed(writeMs)} ms, index.html ${(size / 1e6).toFixed(1)} MB`);
console.log(`  opened (navigation to ready): median ${fixed(median(opens))} ms, slowest ${fixed(Math.max(...opens))} ms`);
console.log(`  standings sorted: median ${fixed(median(sorts))} ms; match list filtered by team: median ${fixed(median(filters))} ms`);

// 2. A trace into the viewer (read, checked, every turn's board kept, first picture drawn).
const viewer = pathToFileURL(path.join(work, 'site', 'viewer.html')).href;
const loads = [], shown = [];
for (let i = 0; i < 7; ++i) {
  await page.goto(viewer);
  await page.waitForFunction(() => window.glimViewer && window.glimViewer.ready);
  await page.evaluate(() => { window.glimViewer.ready = false; });
  // Also from the file chosen (before it is read) to the first picture on the screen.
  await page.setInputFiles('#file', args.trace);
  await page.waitForFunction(() => window.glimViewer.ready);
  await page.waitForFunction(() => window.glimViewer.timing().shownMs !== undefined);
  shown.push(await page.evaluate(() => window.glimViewer.timing().shownMs));
  const timing = await page.evaluate(() => window.glimViewer.timing());
  loads.push(timing.loadMs);
  if (i === 0 || i === 6) console.log(`  load ${i + 1}: ${JSON.stringify(timing.loadParts, (k, v) => (typeof v === 'number' ? +v.toFixed(1) : v))}`);
}
console.log(`trace of ${fs.statSync(args.trace).size} bytes loaded: median ${fixed(median(loads))} ms, slowest ${fixed(Math.max(...loads))} ms; ` +
            `from the file chosen to the picture on the screen: median ${fixed(median(shown))} ms, slowest ${fixed(Math.max(...shown))} ms`);

// 3. Playback at its fastest (60 steps a second): the frames the browser draws in 5 seconds and
// the time each picture takes.
await page.evaluate(() => window.glimViewer.goTo(0, 0));
for (let i = 0; i < 6; ++i) await page.keyboard.press('+');
const playback = await page.evaluate(() => new Promise((resolve) => {
  const stamps = [];
  const first = window.glimViewer.moment().index;
  function frame(t) {
    stamps.push(t);
    if (t - stamps[0] < 5000) requestAnimationFrame(frame);
    else resolve({stamps, steps: window.glimViewer.moment().index - first, paint: window.glimViewer.timing().paintMs});
  }
  document.getElementById('play').click();
  requestAnimationFrame(frame);
}));
const gaps = playback.stamps.slice(1).map((t, i) => t - playback.stamps[i]);
const seconds = (playback.stamps[playback.stamps.length - 1] - playback.stamps[0]) / 1000;
const paints = playback.paint.slice().sort((a, b) => a - b);
console.log(`playback at 60 steps/s: ${fixed(gaps.length / seconds)} frames/s, ${fixed(playback.steps / seconds)} steps/s shown, ` +
            `longest frame ${fixed(Math.max(...gaps))} ms; a picture takes ${paints[Math.floor(paints.length / 2)].toFixed(2)} ms ` +
            `(99%: ${paints[Math.floor(paints.length * 0.99)].toFixed(2)} ms)`);
await browser.close();
