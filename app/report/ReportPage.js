// Draws the balance report from the figures embedded in the page (#report-data) with the
// bundled plotting library. Each chart says in one line how to read it; with two table sets
// every chart is drawn once per set, side by side. When done, the page records on <html>
// how many charts it made and how many show pixels, so a headless browser can check it.
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('report-data').textContent);
  const root = document.getElementById('report');
  const player = data.player;
  const palette = { perfect: '#2f6fde', human: '#e8772e', random: '#7d8a99', coin: '#f2c12e',
    reward: '#4caf6a', lucky: '#a05bd6', advert: '#e2508a', flag: '#d93b3b', calm: '#5aa1c8' };
  const buffColours = { Freeze: '#4aa8e0', LimitTime: '#9a6bd8', Coin: '#f2b21e', Reward: '#3fae6a' };
  const charts = [];
  Chart.defaults.animation = false;
  Chart.defaults.maintainAspectRatio = false;
  Chart.defaults.font.family = 'system-ui, sans-serif';

  const pct = (v) => (v * 100).toFixed(1) + '%';
  const num = (v, d = 0) => (v === null || v === undefined ? '-' : Number(v).toLocaleString('en', { maximumFractionDigits: d }));
  const stageLabels = (set) => set.stages.map((s) => s.stage + ' ' + s.mode);

  function el(tag, attrs, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function section(id, title, reading, csv) {
    const s = el('section', { id });
    s.appendChild(el('h2', {}, title));
    s.appendChild(el('p', { class: 'reading' }, reading));
    if (csv) {
      const p = el('p', { class: 'csv' }, 'Numbers: ');
      for (const [i, set] of data.sets.entries()) {
        if (i) p.appendChild(document.createTextNode(' · '));
        p.appendChild(el('a', { href: set.csvDir + csv }, data.sets.length > 1 ? set.name + ' ' + csv : csv));
      }
      s.appendChild(p);
    }
    const row = el('div', { class: 'row' });
    s.appendChild(row);
    root.appendChild(s);
    return row;
  }

  // One chart per table set, in the section's row.
  function perSet(row, height, build) {
    for (const set of data.sets) {
      const cell = el('div', { class: 'cell' });
      if (data.sets.length > 1) cell.appendChild(el('h3', {}, set.name + ': ' + set.label));
      for (const f of set.findings[row.parentNode.id] || []) cell.appendChild(el('p', { class: 'finding' }, f));
      const box = el('div', { class: 'chart', style: 'height:' + height + 'px' });
      const canvas = el('canvas');
      box.appendChild(canvas);
      cell.appendChild(box);
      row.appendChild(cell);
      charts.push(new Chart(canvas, build(set)));
    }
  }

  function table(parent, head, rows) {
    const t = el('table');
    const tr = el('tr');
    for (const h of head) tr.appendChild(el('th', {}, h));
    t.appendChild(tr);
    for (const r of rows) {
      const line = el('tr');
      for (const c of r) line.appendChild(el('td', {}, String(c)));
      t.appendChild(line);
    }
    parent.appendChild(t);
  }

  const axis = (title, extra) => Object.assign({ title: { display: true, text: title } }, extra || {});

  // Stages whose win rate or gold moved most between the two table sets.
  if (data.moved) {
    const row = section('moved', 'What the edit moves',
      'Stages ordered by how far the ' + player + ' bot\'s win rate (points) or gold per run (relative) moved from ' +
        data.sets[0].label + ' to ' + data.sets[1].label + '; the most moved first.', null);
    const cell = el('div', { class: 'cell wide' });
    row.appendChild(cell);
    cell.appendChild(el('p', { class: 'csv' })).appendChild(el('a', { href: 'moved.csv' }, 'moved.csv'));
    table(cell, ['stage', 'mode', 'win before', 'win after', 'gold/run before', 'gold/run after', 'moved by'],
      data.moved.map((m) => [m.stage, m.mode, pct(m.win_before), pct(m.win_after), num(m.gold_before, 1),
        num(m.gold_after, 1), pct(m.score)]));
  }

  perSet(section('win-rate', 'Win rate per stage',
    'Share of runs each bot cleared, with its 95% interval; a dip in the ' + player + ' bot\'s bar is a difficulty spike, ' +
      'and the label names the stage mode.', 'win_rate.csv'), 340, (set) => ({
    type: 'barWithErrorBars',
    data: {
      labels: stageLabels(set),
      datasets: ['perfect', 'human', 'random'].map((bot, b) => ({
        label: bot,
        backgroundColor: palette[bot],
        data: set.stages.map((s) => ({ y: s.win[b].value * 100, yMin: s.win[b].low * 100, yMax: s.win[b].high * 100 })),
      })),
    },
    options: { scales: { y: axis('win rate %', { min: 0, max: 100 }), x: axis('stage') } },
  }));

  perSet(section('clear-time', 'Time to clear',
    'How long the ' + player + ' bot\'s cleared runs took: box from the first to the third quartile, line at the ' +
      'median, whiskers to the fastest and slowest clear.', 'time_floor.csv'), 320, (set) => ({
    type: 'boxplot',
    data: {
      labels: stageLabels(set),
      datasets: [{ label: 'seconds to clear', backgroundColor: palette.calm + '88', borderColor: palette.calm,
        data: set.stages.map((s) => s.clear_time) }],
    },
    options: { scales: { y: axis('seconds'), x: axis('stage') } },
  }));

  perSet(section('floor', 'Floor reached',
    'The floor the ' + player + ' bot stood on when each run ended, won or lost: a low box with a high whisker ' +
      'means most runs end early.', 'time_floor.csv'), 320, (set) => ({
    type: 'boxplot',
    data: {
      labels: stageLabels(set),
      datasets: [{ label: 'floor at the end', backgroundColor: palette.human + '88', borderColor: palette.human,
        data: set.stages.map((s) => s.floor) }],
    },
    options: { scales: { y: axis('floor'), x: axis('stage') } },
  }));

  perSet(section('gold', 'Gold per stage cleared',
    'Where the gold of one clear comes from (coins, the stage reward, the lucky box\'s half, the advert\'s ' +
      'multiplier), with the share of clears whose lucky box opened on the right axis.', 'gold.csv'), 340, (set) => ({
    type: 'bar',
    data: {
      labels: stageLabels(set),
      datasets: [
        ['coins', 'coin_gold', palette.coin], ['reward', 'base_reward', palette.reward],
        ['lucky box', 'lucky_extra', palette.lucky], ['advert', 'advert_extra', palette.advert],
      ].map(([label, key, colour]) => ({ label, backgroundColor: colour, stack: 'gold', yAxisID: 'y',
        data: set.stages.map((s) => s[key]) })).concat([{
        type: 'line', label: 'lucky share %', borderColor: '#333', backgroundColor: '#333', yAxisID: 'lucky',
        data: set.stages.map((s) => s.lucky_share * 100) }]),
    },
    options: { scales: { x: axis('stage', { stacked: true }), y: axis('gold per clear', { stacked: true }),
      lucky: axis('lucky %', { position: 'right', min: 0, max: 100, grid: { drawOnChartArea: false } }) } },
  }));

  {
    const row = section('player-gold', 'A player\'s gold over the stages',
      'Expected savings of a player like the ' + player + ' bot, who plays each stage until it is cleared and spends nothing; ' +
        'each mark is a price, placed at the stage after which the savings first reach it.', 'player_gold.csv');
    perSet(row, 360, (set) => {
      // Each price is marked where the savings first reach it: at its own height, just
      // under the curve, characters and buff levels apart.
      const marks = (characters) => set.affordable
        .filter((a) => a.stage !== null && a.item.startsWith('character') === characters)
        .map((a) => ({ x: a.stage, y: a.price, item: a.item }));
      return {
        type: 'line',
        data: {
          datasets: [
            { label: 'gold after clearing', borderColor: palette.coin, backgroundColor: palette.coin, spanGaps: false,
              data: set.stages.map((s) => ({ x: s.stage, y: s.gold_after })) },
            { type: 'scatter', label: 'character affordable', borderColor: palette.flag, backgroundColor: palette.flag,
              pointStyle: 'triangle', pointRadius: 7, data: marks(true) },
            { type: 'scatter', label: 'buff level affordable', borderColor: palette.lucky,
              backgroundColor: palette.lucky + 'aa', pointRadius: 4, data: marks(false) },
          ],
        },
        options: {
          scales: { x: axis('stage cleared', { type: 'linear' }), y: axis('gold') },
          plugins: { tooltip: { callbacks: { label: (c) => (c.raw.item ? c.raw.item + ': ' + num(c.raw.y) +
            ' gold, affordable after stage ' + c.raw.x : num(c.raw.y) + ' gold') } } },
        },
      };
    });
    for (const [i, set] of data.sets.entries()) {
      table(row.children[i], ['what', 'price', 'affordable after stage'],
        set.affordable.map((a) => [a.item, num(a.price), a.stage === null ? 'not within these stages' : a.stage]));
    }
  }

  for (const [key, title, unit] of [['win_change', 'win rate', 'points'], ['gold_change', 'gold per run', 'gold']]) {
    perSet(section('buff-' + key.replace('_', '-'), 'Buff levels: ' + title,
      'Change in the ' + player + ' bot\'s ' + title + ' at each buff level against level 1 (where every character ' +
        'starts), on the same seeds; the table says how many runs repay the gold a level costs.', 'buffs.csv'), 320,
    (set) => {
      const names = [...new Set(set.buffs.map((b) => b.buff))];
      const levels = [...new Set(set.buffs.map((b) => b.level))].sort((a, b) => a - b);
      return {
        type: 'line',
        data: {
          labels: levels.map((l) => 'level ' + l),
          datasets: names.map((n) => ({ label: n + ' (character ' + set.buffs.find((b) => b.buff === n).character + ')',
            borderColor: buffColours[n], backgroundColor: buffColours[n],
            data: levels.map((l) => { const b = set.buffs.find((x) => x.buff === n && x.level === l);
              return b ? (key === 'win_change' ? b[key] * 100 : b[key]) : null; }) })),
        },
        options: { scales: { y: axis(title + ' change (' + unit + ')'), x: axis('buff level') } },
      };
    });
  }
  {
    const cells = document.querySelectorAll('#buff-gold-change .cell');
    for (const [i, set] of data.sets.entries()) {
      table(cells[i], ['buff', 'level', 'price from level 1', 'gold per run +', 'runs to repay'],
        set.buffs.filter((b) => b.level > 1).map((b) => [b.buff, b.level, num(b.price_to_reach), num(b.gold_change, 1),
          b.runs_to_repay === null ? 'never' : num(b.runs_to_repay, 1)]));
    }
  }

  perSet(section('seed', 'Luck of the seed',
    'Share of the ' + player + ' bot\'s win-or-lose variance that lies between world seeds (each seed played ' +
      'several times); red bars at or above ' + pct(data.seed_flag) + ' are stages won or lost mostly by their seed.',
    'seed_spread.csv'), 320, (set) => ({
    type: 'bar',
    data: {
      labels: stageLabels(set),
      datasets: [{ label: 'seed share %', data: set.stages.map((s) => s.seed_share * 100),
        backgroundColor: set.stages.map((s) => (s.seed_flag ? palette.flag : palette.calm)) }],
    },
    options: { scales: { y: axis('share of variance %', { min: 0, max: 100 }), x: axis('stage') } },
  }));

  // A chart counts as drawn when its canvas holds painted pixels.
  let drawn = 0;
  for (const c of charts) {
    const ctx = c.canvas.getContext('2d');
    const { width, height } = c.canvas;
    if (!width || !height) continue;
    const pixels = ctx.getImageData(0, 0, width, height).data;
    let painted = 0;
    for (let i = 3; i < pixels.length; i += 4 * 7) painted += pixels[i] ? 1 : 0;
    if (painted > 50) drawn += 1;
  }
  document.documentElement.dataset.charts = String(charts.length);
  document.documentElement.dataset.chartsDrawn = String(drawn);
})();
