// The tournament report: shows the figures glim-tournament computed (window.GLIM_REPORT, written
// into index.html) as tables and charts, and lists every match with a link to the viewer. The
// script computes no statistic of its own; it only sorts, filters and draws what it is given.
'use strict';

(function () {
  const PAGE_SIZE = 100;
  const SVG_NS = 'http://www.w3.org/2000/svg';

  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attrs || {})) {
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = value;
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value);
    }
    for (const child of children) {
      if (child === null || child === undefined) continue;
      node.append(child instanceof Node ? child : String(child));
    }
    return node;
  }

  function svg(tag, attrs, text) {
    const node = document.createElementNS(SVG_NS, tag);
    for (const [key, value] of Object.entries(attrs || {})) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function showMessage(text) {
    const box = document.getElementById('message');
    box.textContent = text;
    box.hidden = false;
  }

  // Figures are shown as glim-tournament wrote them (its table's rounding); only the chart's axis
  // labels are the page's own.
  const plusMinus = (text) => text.replace(' +/- ', ' \u00b1 ');
  const axis = (value) => (value > 0 ? '+' : value < 0 ? '\u2212' : '') + Math.abs(value).toFixed(0);

  function section(id, title, ...content) {
    return el('section', {id}, el('h2', {text: title}), ...content);
  }

  // A table whose columns sort when their heading is clicked (again: the other way round).
  function sortableTable(id, columns, rows) {
    const table = el('table', {id, class: 'sortable'});
    const head = el('tr');
    const body = el('tbody');
    let sortedBy = -1;
    let ascending = true;
    function fill() {
      body.replaceChildren(...rows.map((row) => el('tr', {}, ...columns.map((c) => {
        const cell = el('td', {class: c.numeric ? 'num' : ''});
        const shown = c.show ? c.show(row) : c.value(row);
        cell.append(shown instanceof Node ? shown : String(shown));
        return cell;
      }))));
    }
    columns.forEach((c, i) => {
      const th = el('th', {class: c.numeric ? 'num' : '', title: c.title || 'Sort by ' + c.label, text: c.label});
      th.addEventListener('click', () => {
        ascending = sortedBy === i ? !ascending : !c.numeric;
        sortedBy = i;
        const key = c.value;
        rows.sort((a, b) => {
          const x = key(a), y = key(b);
          const order = x < y ? -1 : x > y ? 1 : 0;
          return ascending ? order : -order;
        });
        for (const other of head.children) other.removeAttribute('aria-sort');
        th.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
        fill();
      });
      head.append(th);
    });
    table.append(el('thead', {}, head), body);
    fill();
    return table;
  }

  function standings(data) {
    const columns = [
      {label: '#', value: (r) => r.rank, numeric: true},
      {label: 'Team', value: (r) => r.name},
      {label: 'Code', value: (r) => r.code},
      {label: 'Games', value: (r) => r.played, numeric: true},
      {label: 'W', value: (r) => r.won, numeric: true, title: 'won'},
      {label: 'D', value: (r) => r.drawn, numeric: true, title: 'drawn'},
      {label: 'L', value: (r) => r.lost, numeric: true, title: 'lost'},
      {label: 'Forfeits', value: (r) => r.forfeits, numeric: true},
      {label: 'Score', value: (r) => r.scorePct, numeric: true, show: (r) => r.scoreText},
      {label: 'Elo', value: (r) => r.elo, numeric: true, show: (r) => r.eloText + ' \u00b1 ' + r.marginText},
      {label: 'Points for', value: (r) => r.pointsFor, numeric: true},
      {label: 'against', value: (r) => r.pointsAgainst, numeric: true},
      {label: 'Errors', value: (r) => r.errorLines, numeric: true, title: '"ERROR for" lines of its code'},
    ];
    return section('standings', 'Standings', sortableTable('standings-table', columns, data.table.slice()),
      el('p', {class: 'note', text: 'Ranked by score per game (wins and half the draws); the Elo estimates carry their 95% margins. Click a heading to sort.'}));
  }

  function eloChart(data) {
    const rows = data.table;
    const width = 640, rowHeight = 24, left = 180, right = 30, top = 24;
    const height = top + rows.length * rowHeight + 30;
    let lo = 0, hi = 0;
    for (const r of rows) {
      lo = Math.min(lo, r.elo - r.eloMargin);
      hi = Math.max(hi, r.elo + r.eloMargin);
    }
    const span = Math.max(hi - lo, 1);
    const x = (v) => left + (v - lo) / span * (width - left - right);
    const chart = svg('svg', {id: 'elo-chart', width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
                              'aria-label': 'Elo estimates with their 95% margins'});
    chart.append(svg('line', {x1: x(0), y1: top - 10, x2: x(0), y2: height - 24, class: 'axis'}));
    chart.append(svg('text', {x: x(0), y: height - 8, 'text-anchor': 'middle', class: 'label'}, '0'));
    chart.append(svg('text', {x: x(lo), y: height - 8, 'text-anchor': 'start', class: 'label'}, axis(lo)));
    chart.append(svg('text', {x: x(hi), y: height - 8, 'text-anchor': 'end', class: 'label'}, axis(hi)));
    rows.forEach((r, i) => {
      const y = top + i * rowHeight + rowHeight / 2;
      chart.append(svg('text', {x: left - 8, y: y + 4, 'text-anchor': 'end', class: 'label'}, r.name + ' (' + r.code + ')'));
      chart.append(svg('line', {x1: x(r.elo - r.eloMargin), y1: y, x2: x(r.elo + r.eloMargin), y2: y, class: 'margin'}));
      chart.append(svg('circle', {cx: x(r.elo), cy: y, r: 4, class: 'estimate'},));
      chart.lastChild.append(svg('title', {}, `${r.name}: ${r.eloText} \u00b1 ${r.marginText}`));
    });
    return section('elo', 'Elo estimates', chart);
  }

  // The score matrix: row team's score against the column team, coloured from red (0%) through
  // yellow to green (100%).
  function heatMap(data) {
    const rows = data.table;
    const table = el('table', {id: 'matrix', class: 'heat'});
    table.append(el('tr', {}, el('th'), ...rows.map((r) => el('th', {title: r.name, text: r.code}))));
    rows.forEach((r, i) => {
      const tr = el('tr', {}, el('th', {title: r.name, text: r.code}));
      rows.forEach((c, j) => {
        const value = data.matrix[i] ? data.matrix[i][j] : -1;
        const games = data.games[i] ? data.games[i][j] : 0;
        const td = el('td', {class: 'num'});
        if (i === j || value < 0) {
          td.textContent = '.';
          td.className += ' empty';
        } else {
          td.textContent = data.matrixText[i][j];
          td.style.background = `hsl(${Math.round(value * 1.2)}, 70%, 72%)`;
          td.title = `${r.name} against ${c.name}: ${data.matrixText[i][j]}% in ${games} games`;
        }
        tr.append(td);
      });
      table.append(tr);
    });
    return section('score-matrix', 'Score matrix', table,
      el('p', {class: 'note', text: 'The row team\u2019s score in % against the column team (red 0%, green 100%).'}));
  }

  function pointsBySource(data) {
    const sources = [['apples', 'Apples', 'src-apple'], ['bonuses', 'Bonuses', 'src-bonus'],
                     ['kills', 'Kills', 'src-kill'], ['mines', 'Mines', 'src-mine']];
    const max = Math.max(1, ...data.table.map((r) => sources.reduce((s, [k]) => s + r[k], 0)));
    const columns = [{label: 'Team', value: (r) => r.name}]
      .concat(sources.map(([key, label]) => ({label, value: (r) => r[key], numeric: true})))
      .concat([{label: 'Share', value: (r) => sources.reduce((s, [k]) => s + r[k], 0), show: (r) => {
        const bar = el('div', {class: 'stack'});
        for (const [key, label, cls] of sources) {
          bar.append(el('span', {class: cls, title: `${label}: ${r[key]}`, style: `width:${(r[key] / max * 240).toFixed(1)}px`}));
        }
        return bar;
      }}]);
    return section('points', 'Points by source', sortableTable('points-table', columns, data.table.slice()),
      el('p', {class: 'note', text: 'Points each team scored in all its matches, by what scored them.'}));
  }

  function callTimes(data) {
    const columns = [
      {label: 'Team', value: (r) => r.name},
      {label: 'Timed matches', value: (r) => r.timedMatches, numeric: true},
      {label: 'Median call (\u00b5s)', value: (r) => r.medianCallUs, numeric: true, show: (r) => r.medianText},
      {label: 'Slowest call (\u00b5s)', value: (r) => r.slowestCallUs, numeric: true, show: (r) => r.slowestText},
    ];
    return section('calls', 'Behaviour calls', sortableTable('calls-table', columns, data.table.slice()),
      el('p', {class: 'note', text: 'Processor time of one behaviour call: the median of the matches\u2019 medians, and the slowest call of all.'}));
  }

  function gauntlet(data) {
    if (!data.gauntlet) return null;
    const g = data.gauntlet;
    const columns = [
      {label: 'Opponent', value: (r) => r.name}, {label: 'Code', value: (r) => r.code},
      {label: 'Games', value: (r) => r.games, numeric: true}, {label: 'W', value: (r) => r.won, numeric: true},
      {label: 'D', value: (r) => r.drawn, numeric: true}, {label: 'L', value: (r) => r.lost, numeric: true},
      {label: 'Score', value: (r) => r.score, numeric: true, show: (r) => r.scoreText},
      {label: 'Elo difference', value: (r) => r.eloDiff, numeric: true, show: (r) => plusMinus(r.eloText)},
    ];
    return section('gauntlet', 'Gauntlet of ' + g.code, sortableTable('gauntlet-table', columns, g.rows.slice()));
  }

  function sprt(data) {
    if (!data.sprt) return null;
    return section('sprt', 'Sequential test', el('pre', {text: data.sprt.join('\n')}));
  }

  function failed(data) {
    if (data.failed.length === 0) return section('failed', 'Failed matches', el('p', {text: 'Every match ended normally.'}));
    const columns = [
      {label: 'Match', value: (r) => r.index, numeric: true}, {label: 'White', value: (r) => r.white},
      {label: 'Black', value: (r) => r.black}, {label: 'Arena', value: (r) => r.arena},
      {label: 'Seed', value: (r) => r.seed, numeric: true}, {label: 'Outcome', value: (r) => r.outcome},
      {label: 'At fault', value: (r) => r.fault}, {label: 'Reason', value: (r) => r.message},
      {label: 'Replay', value: (r) => r.replay, show: (r) => el('code', {text: r.replay})},
    ];
    return section('failed', 'Failed matches', sortableTable('failed-table', columns, data.failed.slice()));
  }

  // Every match, filtered by team, arena and outcome, a page at a time so that 10,000 of them
  // stay quick.
  function matchList(data) {
    const col = {};
    data.matchColumns.forEach((name, i) => { col[name] = i; });
    const all = data.matches;
    const teams = Object.keys(data.names).sort();
    const arenas = [...new Set(all.map((m) => m[col.arena]))].sort();
    const outcomes = ['white wins', 'black wins', 'draw', 'failed'];
    const outcomeOf = (m) => (m[col.outcome] !== 'normal' ? 'failed'
      : m[col.winner] === 'draw' ? 'draw' : m[col.winner] + ' wins');
    const select = (id, label, values) => el('label', {}, label + ' ',
      el('select', {id}, el('option', {value: '', text: 'all'}), ...values.map((v) => el('option', {value: v, text: v}))));
    const controls = el('div', {class: 'filters'},
      select('filter-team', 'Team', teams), select('filter-arena', 'Arena', arenas),
      select('filter-outcome', 'Outcome', outcomes));
    const count = el('p', {id: 'match-count'});
    const body = el('tbody');
    const pager = el('div', {class: 'pager'});
    let shown = all;
    let page = 0;
    const viewerLink = (m) => (m[col.trace]
      ? el('a', {href: 'viewer.html#trace=' + encodeURIComponent(m[col.trace]), class: 'watch', text: 'watch'})
      : el('span', {class: 'note', text: 'no trace'}));
    function draw() {
      const pages = Math.max(1, Math.ceil(shown.length / PAGE_SIZE));
      page = Math.min(page, pages - 1);
      const first = page * PAGE_SIZE;
      body.replaceChildren(...shown.slice(first, first + PAGE_SIZE).map((m) => el('tr', {'data-index': m[col.index]},
        el('td', {class: 'num', text: m[col.index]}), el('td', {text: m[col.white]}), el('td', {text: m[col.black]}),
        el('td', {text: m[col.arena]}), el('td', {class: 'num', text: m[col.seed]}),
        el('td', {class: 'num', text: m[col.whiteScore] + ' : ' + m[col.blackScore]}),
        el('td', {text: outcomeOf(m), title: m[col.message] || ''}),
        el('td', {}, viewerLink(m)),
        el('td', {}, el('code', {text: m[col.replay]}))))); 
      count.textContent = shown.length === all.length ? `${all.length} matches`
        : `${shown.length} of ${all.length} matches`;
      pager.replaceChildren(
        el('button', {type: 'button', id: 'page-prev', onclick: () => { page -= 1; draw(); }}, '\u2190 previous'),
        el('span', {text: ` page ${page + 1} of ${pages} `}),
        el('button', {type: 'button', id: 'page-next', onclick: () => { page += 1; draw(); }}, 'next \u2192'));
      pager.firstChild.disabled = page === 0;
      pager.lastChild.disabled = page >= pages - 1;
    }
    function filter() {
      const team = document.getElementById('filter-team').value;
      const arena = document.getElementById('filter-arena').value;
      const outcome = document.getElementById('filter-outcome').value;
      shown = all.filter((m) => (!team || m[col.white] === team || m[col.black] === team) &&
        (!arena || m[col.arena] === arena) && (!outcome || outcomeOf(m) === outcome));
      page = 0;
      draw();
    }
    controls.addEventListener('change', filter);
    const table = el('table', {id: 'matches-table'}, el('thead', {}, el('tr', {},
      ...['Match', 'White', 'Black', 'Arena', 'Seed', 'Points', 'Outcome', 'Viewer', 'Replay command']
        .map((h) => el('th', {text: h})))), body);
    const traced = all.some((m) => m[col.trace]);
    const note = traced ? null : el('p', {id: 'no-traces', class: 'notice',
      text: 'No match of these records has a trace, so none can be watched here: play with --traces DIR and give the same folder to the report.'});
    const result = section('matches', 'Matches', note, controls, count, table, pager);
    draw();
    return result;
  }

  function header(data) {
    const facts = [];
    if (data.run) facts.push(`${data.run.matches} matches in the run, played by version ${data.run.version}` +
                             (data.run.date ? ` from ${data.run.date}` : ''));
    facts.push(`${data.counts.matches} matches counted` +
               (data.counts.failures ? `, ${data.counts.failures} failed` : '') +
               (data.counts.repeated ? `, ${data.counts.repeated} repetitions` : '') +
               (data.counts.notReproduced ? `, ${data.counts.notReproduced} NOT reproduced` : ''));
    if (data.sources && data.sources.length) facts.push('from ' + data.sources.join(', '));
    return el('header', {}, el('h1', {text: 'glim tournament'}),
      ...facts.map((f) => el('p', {class: 'facts', text: f})),
      data.run ? el('p', {class: 'facts'}, 'Options: ', el('code', {text: data.run.options})) : null);
  }

  function render() {
    const data = window.GLIM_REPORT;
    if (!data || !Array.isArray(data.table) || !Array.isArray(data.matches)) {
      showMessage('This page holds no tournament report: its data is missing or damaged. Write it again with glim-tournament --html DIR.');
      return;
    }
    const main = document.getElementById('report');
    main.append(header(data));
    if (data.matches.length === 0) showMessage('The records hold no match.');
    for (const part of [standings, eloChart, heatMap, pointsBySource, callTimes, gauntlet, sprt, failed, matchList]) {
      const node = part(data);
      if (node) main.append(node);
    }
    window.glimReport = {ready: true, rows: data.matches.length};
  }

  try {
    render();
  } catch (e) {
    showMessage('The report could not be shown: ' + e.message);
    window.glimReport = {ready: true, error: String(e)};
  }
})();
