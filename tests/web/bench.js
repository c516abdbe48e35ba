// Figures of the web build, as medians with ranges: the download per part (gzip, as the
// server sends it) and what the data file holds, navigation to the first lobby frame cold and
// from the service worker's cache, a stage frame's step and collection in the wasm beside the
// same probe timed natively (build/stairhop_bench, when it is built), the longest main-thread
// frame while the lobby's art arrives and when the result screen opens, the page's memory in
// the lobby, and the heap's growth per frame in the lobby and while a stage is played.
// Run on two cores: taskset -c 4,5 node tests/web/bench.js [BUILD_DIR]
// Environment: RUNS (default 5), NATIVE_BENCH (default build/stairhop_bench), CHROMIUM;
// PARTS=sizes,start,stage,frames,heap (comma-separated) runs only those.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const buildDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const runs = parseInt(process.env.RUNS || '5', 10);
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const figure = (v, unit, digits = 1) => median(v).toFixed(digits) + ' ' + unit + ' (' + Math.min(...v).toFixed(digits) + '–' + Math.max(...v).toFixed(digits) + ', n=' + v.length + ')';

const parts = new Set((process.env.PARTS || 'sizes,start,stage,frames,heap').split(','));

// Each animation-frame callback's main-thread time, kept in the page (window.frameLog):
// the game's frame and whatever the frame's callback runs after it.
const logFrames = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.frameLog = [];
  window.requestAnimationFrame = (f) => raf((t) => {
    const start = performance.now();
    f(t);
    window.frameLog.push(performance.now() - start);
  });
};

// The longest frames of one page: over the lobby's first 120 frames after the first (its
// later art and glyphs arrive then), and from the stage's last tap to 60 frames after its
// result screen opened.
async function longestFrames(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.evaluateOnNewDocument(logFrames);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.frameLog.length > 121, { polling: 50, timeout: 30000 });
  const lobby = await page.evaluate(() => Math.max(...window.frameLog.slice(1, 121)));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.stairhop.state.playing, { polling: 50, timeout: 15000 });
  await page.waitForFunction(() => window.frameLog.length > 0 && (window.stairhop.state.frames || 0) > 0, { timeout: 5000 });
  await new Promise((ok) => setTimeout(ok, 1000));
  const mark = await page.evaluate(() => window.frameLog.length);
  for (let i = 0; i < 10 && !(await page.evaluate(() => window.stairhop.state.ended)); ++i) {
    const right = await page.evaluate(() => window.stairhop.state.nextRight);
    await page.touchscreen.tap(right ? phone.width * 0.2 : phone.width * 0.8, phone.height * 0.5);
    await new Promise((ok) => setTimeout(ok, 300));
  }
  await page.waitForFunction(() => window.stairhop.state.ended, { polling: 50, timeout: 15000 });
  const opened = await page.evaluate(() => window.frameLog.length);
  await page.waitForFunction((n) => window.frameLog.length > n + 60, { timeout: 15000 }, opened);
  const result = await page.evaluate((m) => Math.max(...window.frameLog.slice(m)), mark);
  await context.close();
  return { lobby, result };
}

let server = null;

// The same probe timed natively, per stage: each run's median µs a frame (the benchmark
// reports its five repetitions as aggregates).
function nativeFrames() {
  const bench = process.env.NATIVE_BENCH || path.join(root, 'build/stairhop_bench');
  if (!fs.existsSync(bench)) {
    console.log('native figures: ' + bench + ' is not built (cmake --build build --target stairhop_bench)');
    return {};
  }
  const out = {};
  for (let i = 0; i < runs; ++i) {
    const run = spawnSync(bench, ['--benchmark_filter=StageStepAndCollect', '--benchmark_format=json'], { encoding: 'utf8', maxBuffer: 1 << 24 });
    for (const b of JSON.parse(run.stdout).benchmarks) {
      if (b.aggregate_name !== 'median') continue;
      const stage = parseInt(b.name.split('/')[1], 10);
      (out[stage] = out[stage] || []).push(b.real_time * (b.time_unit === 'ns' ? 1e-3 : b.time_unit === 'ms' ? 1e3 : 1));
    }
  }
  return out;
}

// Plays stage 1 by touch, the right side each floor, and returns the heap's growth in bytes
// a frame from its fifth floor (the pools have grown to what the stage shows by then) to
// where the chase stops the climb, and on while the player waits there, as long as the run
// lasts (the result screen is not play).
async function playedGrowth(page) {
  const now = () => page.evaluate(() => Object.assign({}, window.stairhop.state));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.stairhop.state.playing, { timeout: 15000 });
  let start = null, last = null;
  for (let i = 0; i < 30; ++i) {
    const s = await now();
    if (!s.playing || s.ended) break;
    last = s;
    if (s.enemyFloor >= 0 && s.floor >= s.enemyFloor) break;
    if (!start && s.floor >= 5) start = s;
    await page.touchscreen.tap(phone.width * (s.nextRight ? 0.8 : 0.2), phone.height * 0.5);
    await page.waitForFunction((f) => window.stairhop.state.floor > f || !window.stairhop.state.playing, { polling: 'raf', timeout: 10000 }, s.floor);
  }
  if (last && start) {
    await page.waitForFunction((f) => window.stairhop.state.frames >= f + 120 || window.stairhop.state.ended,
      { polling: 'raf', timeout: 20000 }, last.frames);
    const waited = await now();
    if (waited.playing && !waited.ended) last = waited;
  }
  if (!start || last.frames <= start.frames) throw new Error('the stage ended before the heap could be watched');
  return (last.heapBytes - start.heapBytes) / (last.frames - start.frames);
}
(async () => {
  if (parts.has('sizes')) {
    let total = 0;
    for (const f of ['stairhop.wasm', 'stairhop.js', 'stairhop.data', 'index.html']) {
      const raw = fs.readFileSync(path.join(buildDir, f));
      const gz = zlib.gzipSync(raw, { level: 6 }).length;
      total += gz;
      console.log('size ' + f + ': ' + (raw.length / 1024).toFixed(0) + ' KiB, ' + (gz / 1024).toFixed(0) + ' KiB gzip');
    }
    console.log('size total (gzip): ' + (total / 1048576).toFixed(2) + ' MiB');
    // The data file's parts, each gzipped alone (the file is sent as one, so these add up to a
    // little more than it).
    const filesIn = (dir) => fs.existsSync(dir) ? fs.readdirSync(dir, { recursive: true }).map((f) => path.join(dir, String(f)))
      .filter((f) => fs.statSync(f).isFile() && !f.endsWith('glyphs.txt') && !f.endsWith('-full.ttf')) : [];
    for (const part of ['art', 'sound', 'fonts']) {
      const raw = Buffer.concat(filesIn(path.join(buildDir, part)).map((f) => fs.readFileSync(f)));
      console.log('size data ' + part + ': ' + (raw.length / 1024).toFixed(0) + ' KiB, ' + (zlib.gzipSync(raw, { level: 6 }).length / 1024).toFixed(0) + ' KiB gzip');
    }
    // Fetched only when a text needs a character the shipped fonts lack.
    for (const f of fs.existsSync(path.join(buildDir, 'fonts')) ? fs.readdirSync(path.join(buildDir, 'fonts')) : []) {
      if (!f.endsWith('-full.ttf')) continue;
      const raw = fs.readFileSync(path.join(buildDir, 'fonts', f));
      console.log('size fonts/' + f + ' (on demand): ' + (raw.length / 1024).toFixed(0) + ' KiB, ' + (zlib.gzipSync(raw, { level: 6 }).length / 1024).toFixed(0) + ' KiB gzip');
    }
  }

  server = spawn('python3', [path.join(root, 'web/serve.py'), buildDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok) => server.stdout.once('data', (d) => ok(String(d).trim())));
  const launch = () => puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
  let browser = null;
  const firstFrame = (page) => page.waitForFunction(() => window.stairhop && window.stairhop.state && window.stairhop.state.firstFrameMs,
    { polling: 10, timeout: 30000 }).then((h) => h.jsonValue());

  const cold = [], cached = [];
  if (parts.has('start')) browser = await launch();
  for (let i = 0; i < runs && parts.has('start'); ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(url, { waitUntil: 'load' });
    cold.push(await firstFrame(page));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 10000 });
    await new Promise((ok) => setTimeout(ok, 500));  // the worker has cached every file
    await page.reload({ waitUntil: 'load' });
    cached.push(await firstFrame(page));
    await context.close();
  }
  if (parts.has('start')) {
    console.log('first lobby frame, cold: ' + figure(cold, 'ms', 0));
    console.log('first lobby frame, from the service worker: ' + figure(cached, 'ms', 0));
    // A browser per page from here: closing contexts that ran service workers can leave one
    // unable to open more.
    await browser.close();
  }
  const native = parts.has('stage') ? nativeFrames() : {};
  for (const stage of parts.has('stage') ? [1, 9] : []) {
    const medians = [], growths = [];
    for (let i = 0; i < runs; ++i) {
      browser = await launch();
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(url + '?measure=' + stage, { waitUntil: 'load' });
      const ms = await page.waitForFunction(() => window.stairhop.measured, { polling: 50, timeout: 120000 }).then((h) => h.jsonValue());
      medians.push(ms * 1000);
      growths.push(await page.evaluate(() => window.stairhop.measuredGrowth));
      await browser.close();
    }
    console.log('stage ' + stage + ' frame step and collection in the wasm (mean of 600 frames a run): ' + figure(medians, 'µs'));
    console.log('stage ' + stage + ' heap growth over those frames (the bot plays on into the next stage when one ends): ' + figure(growths, 'bytes a frame', 2));
    if (native[stage]) {
      console.log('stage ' + stage + ' frame step and collection natively (BM_StageStepAndCollect): ' + figure(native[stage], 'µs') +
                  '; the wasm takes ' + (median(medians) / median(native[stage])).toFixed(2) + 'x');
    }
  }

  if (parts.has('frames')) {
    const lobby = [], result = [];
    for (let i = 0; i < runs; ++i) {
      browser = await launch();
      const r = await longestFrames(browser, url);
      lobby.push(r.lobby);
      result.push(r.result);
      await browser.close();
    }
    console.log('longest main-thread frame, lobby frames 2-121: ' + figure(lobby, 'ms'));
    console.log('longest main-thread frame, the result screen opening: ' + figure(result, 'ms'));
  }

  if (!parts.has('heap')) {
    server.kill();
    return;
  }
  // Memory in the lobby: the wasm heap's size, what is allocated in it, and the decoded sound.
  const memory = { wasm: [], used: [], sound: [] };
  const growth = [];
  for (let i = 0; i < runs; ++i) {
    browser = await launch();
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.stairhop.state.frames > 120, { timeout: 30000 });
    const m = await page.evaluate(() => window.stairhop.state);
    memory.wasm.push(m.wasmBytes / 1048576);
    memory.used.push(m.heapBytes / 1048576);
    memory.sound.push(m.audioBytes / 1048576);
    growth.push(await playedGrowth(page));
    await browser.close();
  }
  console.log('wasm heap in the lobby: ' + figure(memory.wasm, 'MiB') + ', allocated ' + figure(memory.used, 'MiB') +
              ', of which decoded sound ' + figure(memory.sound, 'MiB'));
  console.log('heap growth while stage 1 is played by touch (drawing and sound included): ' + figure(growth, 'bytes a frame', 2));

  // The lobby left alone for 600 frames.
  browser = await launch();
  const page = await browser.newPage();
  await page.setViewport(phone);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.stairhop.state.frames > 120, { timeout: 30000 });
  const heap = async () => page.evaluate(() => [window.stairhop.state.frames, window.stairhop.state.heapBytes]);
  const [f0, h0] = await heap();
  await page.waitForFunction((f) => window.stairhop.state.frames > f + 600, { timeout: 60000 }, f0);
  const [f1, h1] = await heap();
  console.log('heap in the lobby: ' + h0 + ' -> ' + h1 + ' bytes over ' + (f1 - f0) + ' frames (' + ((h1 - h0) / (f1 - f0)).toFixed(1) + ' bytes a frame)');
  await browser.close();
  server.kill();
})().catch((e) => {
  console.error('bench: ' + e.message);
  if (server) server.kill();
  process.exit(1);
});
