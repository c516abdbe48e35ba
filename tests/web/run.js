// The web build played in Debian's chromium (puppeteer-core, no browser download): golden
// frames of the lobby and of a stage, a phone session with touch that is still there after a
// reload, pausing on a hidden or frozen page, audio that starts on the first tap, fullscreen,
// safe-area insets and rotation on a phone, and the page's messages when storage, WebGL 2 or
// a file is missing. Prints "N passed, N failed" last.
//
// usage: node run.js [BUILD_DIR]   (default ../../build-web)
// Environment: UPDATE_GOLDENS=1 writes the frames instead of comparing them (review them!),
//              CHROMIUM (default /usr/bin/chromium).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const buildDir = path.resolve(process.argv[2] || path.join(root, 'build-web'));
const goldenDir = path.join(root, 'tests/golden/web');
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'web/serve.py'), buildDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the server ended (' + code + ')')));
    server.stdout.once('data', (chunk) => {
      const url = String(chunk).trim();
      if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url)) reject(new Error('the server printed ' + url));
      else resolve({ server, url });
    });
  });
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    // A user gesture is needed before sound, as on a phone; ANGLE on SwiftShader draws WebGL 2.
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
}

// A fresh profile per test (its own IndexedDB and service worker), on a phone-sized screen.
async function openPage(browser, url, { viewport = phone, before } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(e.message));
  await page.setViewport(viewport);
  if (before) await before(page);
  await page.goto(url, { waitUntil: 'load' });
  page.closeAll = () => context.close();
  return page;
}

const state = (page) => page.evaluate(() => Object.assign({}, window.stairhop && window.stairhop.state));
// Waits for fn to hold in the page; a timeout names the condition and the game's state.
async function waitFor(page, fn, arg, timeout = 30000) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 50 }, arg);
  } catch (e) {
    const now = await state(page).catch(() => ({}));
    throw new Error('timed out after ' + timeout + ' ms waiting for ' + String(fn).replace(/\s+/g, ' ') + ' (state ' + JSON.stringify(now) + ')');
  }
}
async function framesAfter(page, n) {
  const start = (await state(page)).frames || 0;
  await waitFor(page, (target) => (window.stairhop.state.frames || 0) >= target, start + n);
}
const started = (page) => waitFor(page, () => window.stairhop && window.stairhop.state && window.stairhop.state.frames > 2);

// A tap on one half of the canvas, half way down, by touch.
async function tapHalf(page, right) {
  const vp = page.viewport();
  await page.touchscreen.tap(right ? vp.width * 0.8 : vp.width * 0.2, vp.height * 0.5);
}
// Climbs the right way, one tap per floor, until n floors are climbed, the run stops, or the
// player stands level with the enemy (a chase is won by waiting there for it). Each tap waits
// for its floor, read back in the same call: a slow machine then taps less often rather than
// on a side meant for the floor before.
async function climb(page, n = Infinity, sides = new Set()) {
  let s = await state(page);
  for (let i = 0; i < n && s.playing && !s.ended && !(s.enemyFloor >= 0 && s.floor >= s.enemyFloor); ++i) {
    sides.add(s.nextRight);
    await tapHalf(page, s.nextRight);
    const next = await page.waitForFunction((floor) => {
      const t = window.stairhop.state;
      return (t.floor > floor || !t.playing) && Object.assign({}, t);
    }, { polling: 'raf', timeout: 10000 }, s.floor);
    s = await next.jsonValue();
  }
  return s;
}
async function startStage(page) {
  await page.keyboard.press('Enter');  // the lobby's marked control is the stage's start
  await waitFor(page, () => window.stairhop.state.playing, null, 15000);
}
// Taps the wrong side until the run ends on the result screen.
async function fail(page) {
  for (let i = 0; i < 10 && !(await state(page)).ended; ++i) {
    const s = await state(page);
    await tapHalf(page, !s.nextRight);
    await framesAfter(page, 20);
  }
  await waitFor(page, () => window.stairhop.state.ended, null, 15000);
}

// Compares the page's canvas with a reviewed PNG, in the page itself (no image library):
// a frame passes when 99% of its pixels are within 24 levels per channel of the golden one.
async function compareGolden(page, name) {
  const file = path.join(goldenDir, name + '.png');
  const shot = await page.screenshot({ encoding: 'base64' });
  if (process.env.UPDATE_GOLDENS) {
    fs.mkdirSync(goldenDir, { recursive: true });
    fs.writeFileSync(file, Buffer.from(shot, 'base64'));
    return;
  }
  if (!fs.existsSync(file)) throw new Error(file + ' is missing: run with UPDATE_GOLDENS=1 and review it');
  const golden = fs.readFileSync(file).toString('base64');
  const r = await page.evaluate(async (a, b) => {
    const load = (data) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => bad(new Error('cannot decode'));
      img.src = 'data:image/png;base64,' + data;
    });
    const [x, y] = await Promise.all([load(a), load(b)]);
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const p = pixels(x), q = pixels(y);
    let off = 0;
    for (let i = 0; i < p.length; i += 4)
      if (Math.abs(p[i] - q[i]) > 24 || Math.abs(p[i + 1] - q[i + 1]) > 24 || Math.abs(p[i + 2] - q[i + 2]) > 24) ++off;
    return { off: off / (p.length / 4) };
  }, shot, golden);
  if (r.size) throw new Error(name + ': the frame is ' + r.size[0] + 'x' + r.size[1] + ', the golden one ' + r.size[2] + 'x' + r.size[3]);
  if (r.off > 0.01) {
    const out = path.join(buildDir, name + '.actual.png');
    fs.writeFileSync(out, Buffer.from(shot, 'base64'));
    throw new Error(name + ': ' + (r.off * 100).toFixed(2) + '% of the pixels differ from the golden frame (this frame: ' + out + ')');
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// The canvas's box in CSS pixels, its size in device pixels, and the page's.
const canvasBox = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: c.width, height: c.height,
           dpr: devicePixelRatio, innerWidth, innerHeight };
});
// The canvas holds as many pixels as its box shows at the device's pixel ratio: nothing stretched.
function assertSharp(box, what) {
  const w = Math.round((box.right - box.left) * box.dpr), h = Math.round((box.bottom - box.top) * box.dpr);
  assert(Math.abs(box.width - w) <= 1 && Math.abs(box.height - h) <= 1,
         what + ': the canvas has ' + box.width + 'x' + box.height + ' pixels for a ' + w + 'x' + h + ' box');
}
// A point on one half of the canvas: beside the picture when the phone is turned, where a
// player's thumbs are.
function canvasHalf(box, right) {
  return { x: box.left + (box.right - box.left) * (right ? 0.85 : 0.15), y: (box.top + box.bottom) / 2 };
}
// Taps the side the road turns to and waits for the floor it climbs to.
async function tapRoad(page) {
  const s = await state(page);
  const at = canvasHalf(await canvasBox(page), s.nextRight);
  await page.touchscreen.tap(at.x, at.y);
  await waitFor(page, (floor) => window.stairhop.state.floor > floor, s.floor, 10000);
}
// How much of the page's picture is lit: a blank or cleared canvas is black.
async function litShare(page) {
  const shot = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const img = new Image();
    await new Promise((ok, bad) => { img.onload = ok; img.onerror = bad; img.src = 'data:image/png;base64,' + data; });
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const p = g.getImageData(0, 0, img.width, img.height).data;
    let lit = 0;
    for (let i = 0; i < p.length; i += 4) if (p[i] + p[i + 1] + p[i + 2] > 60) ++lit;
    return lit / (p.length / 4);
  }, shot);
}
const nextFrame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
const audioState = (page) => page.evaluate(() => {
  const sdl = window.stairhop.SDL2;
  return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
});

const tests = [
  ['lobby frame matches the golden one', async (browser, url) => {
    const page = await openPage(browser, url + '?clock=steps');
    await started(page);
    await framesAfter(page, 90);
    await compareGolden(page, 'lobby');
    return page;
  }],
  ['a stage frame at its start matches the golden one', async (browser, url) => {
    const page = await openPage(browser, url + '?clock=steps');
    await started(page);
    // Counted in the page, frame by frame from the stage's start, then the clock is held for
    // the picture: a tap's way from the test into the page takes a varying number of frames,
    // so a frame after taps would not repeat (the chaser hops on a clock of its own).
    await page.keyboard.press('Enter');  // the lobby's marked control is the stage's start
    await page.evaluate(() => new Promise((done) => {
      let after = -1;
      const tick = () => {
        if (after < 0 && window.stairhop.state.playing) after = 0;
        if (after >= 0 && ++after > 90) {
          window.stairhopClockHeld = true;
          done();
          return;
        }
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }));
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await compareGolden(page, 'stage');
    return page;
  }],
  ['a phone session keeps its gold and stage across a reload', async (browser, url) => {
    const page = await openPage(browser, url);
    await started(page);
    const before = await state(page);
    await startStage(page);
    // The right half and the left half in turn, as the road turns, up to the stage's end.
    const sides = new Set();
    await climb(page, 80, sides);
    await waitFor(page, () => window.stairhop.state.ended, null, 15000);
    const climbed = await state(page);
    assert(climbed.ended && sides.size === 2, 'the climb did not reach a result with taps on both halves (floor ' + climbed.floor + ')');
    // The result screen's marked control takes the reward, the next one goes back to the lobby.
    for (let i = 0; i < 40 && !(await state(page)).lobby; ++i) {
      await page.keyboard.press('Enter');
      await framesAfter(page, 30);
    }
    await waitFor(page, () => window.stairhop.state.lobby, null, 20000);
    const after = await state(page);
    assert(after.gold > before.gold, 'the reward paid nothing: gold ' + before.gold + ' -> ' + after.gold);
    await waitFor(page, () => window.stairhop.storage.syncs > 0 && !window.stairhop.storage.busy);
    await page.reload({ waitUntil: 'load' });
    await started(page);
    const reloaded = await state(page);
    assert(reloaded.gold === after.gold && reloaded.stage === after.stage,
           'after the reload: gold ' + reloaded.gold + ', stage ' + reloaded.stage + '; before it: gold ' + after.gold + ', stage ' + after.stage);
    return page;
  }],
  ['a hidden page pauses and a tap plays on with sound', async (browser, url) => {
    const page = await openPage(browser, url);
    await started(page);
    const audio = () => page.evaluate(() => {
      const sdl = window.stairhop.SDL2;
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    });
    // Headless chromium does not hold sound back until a gesture as a phone does; a context
    // suspended by hand stands for the phone's.
    await waitFor(page, () => window.stairhop.SDL2 && window.stairhop.SDL2.audioContext, null, 10000);
    await page.evaluate(() => window.stairhop.SDL2.audioContext.suspend());
    assert((await audio()) === 'suspended', 'the sound could not be held back: ' + (await audio()));
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await waitFor(page, () => document.hidden && window.stairhop.state.paused, null, 10000);
    const paused = await state(page);
    await page.bringToFront();
    await new Promise((ok) => setTimeout(ok, 300));
    assert((await state(page)).frames - paused.frames < 10, 'the game kept drawing frames while hidden and paused');
    await tapHalf(page, false);
    await waitFor(page, () => !window.stairhop.state.paused, null, 10000);
    await waitFor(page, () => window.stairhop.SDL2 && window.stairhop.SDL2.audioContext.state === 'running', null, 10000);
    await other.close();
    return page;
  }],
  ['the browser\'s back gesture is the game\'s back key and the page stays', async (browser, url) => {
    const page = await openPage(browser, url);
    await started(page);
    await page.goBack();
    await waitFor(page, () => window.stairhop.state.exitAlert, null, 10000);
    await page.goBack();
    await waitFor(page, () => !window.stairhop.state.exitAlert, null, 10000);
    assert(page.url().startsWith(url), 'the page left for ' + page.url());
    await framesAfter(page, 10);
    return page;
  }],
  ['a second visit starts without the network', async (browser) => {
    // A server of its own, stopped before the second visit.
    const { server, url: own } = await startServer();
    let page;
    try {
      page = await openPage(browser, own);
      await started(page);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitFor(page, () => !!navigator.serviceWorker.controller, null, 10000);
      await waitFor(page, async () => {
        const names = await caches.keys();
        return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 5;
      }, null, 10000);
    } finally {
      server.removeAllListeners('exit');
      server.kill();
    }
    if (server.exitCode === null && server.signalCode === null) await new Promise((ok) => server.once('exit', ok));
    await page.reload({ waitUntil: 'load' });
    await started(page);
    return page;
  }],
  ['a damaged stored profile is set aside and the game plays on', async (browser, url) => {
    const page = await openPage(browser, url);
    await started(page);
    await startStage(page);
    await climb(page, 2);
    await waitFor(page, () => window.stairhop.storage.syncs > 0 && !window.stairhop.storage.busy);
    // What the browser keeps for the profile's database, overwritten with bytes no SQLite
    // file starts with.
    const damaged = await page.evaluate(() => new Promise((ok, bad) => {
      const open = indexedDB.open('/profile');
      open.onerror = () => bad(new Error('cannot open the profile store'));
      open.onsuccess = () => {
        const tx = open.result.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const get = files.get('/profile/prefs.db');
        get.onsuccess = () => {
          const entry = get.result;
          if (!entry) return ok(false);
          entry.contents = new Uint8Array(entry.contents.length).fill(0x5a);
          files.put(entry, '/profile/prefs.db');
        };
        tx.oncomplete = () => ok(true);
        tx.onerror = () => bad(new Error('cannot write the profile store'));
      };
    }));
    assert(damaged, 'the profile database was not in the browser\'s storage');
    await page.reload({ waitUntil: 'load' });
    await started(page);
    await startStage(page);
    const s = await climb(page, 2);
    assert(s.floor >= 2 && s.gold === 0 && s.stage === 1, 'after the damage: ' + JSON.stringify(s));
    const files = await page.evaluate(() => window.stairhop.FS.readdir('/profile'));
    assert(files.some((f) => f.startsWith('prefs.db.corrupt')), 'the damaged file was not set aside: ' + files.join(' '));
    return page;
  }],
  ['refused storage plays on in memory and says so once', async (browser, url) => {
    const page = await openPage(browser, url + '?storage=refuse');
    await started(page);
    await waitFor(page, () => /Progress will not be kept/.test(window.stairhopNotice || ''));
    await startStage(page);
    await climb(page, 2);
    return page;
  }],
  ['a failed sync at a save point keeps playing and says so', async (browser, url) => {
    const page = await openPage(browser, url);
    await started(page);
    await page.evaluate(() => { window.stairhop.failNextSync = true; });
    await startStage(page);
    await fail(page);
    await waitFor(page, () => window.stairhop.storage.failures > 0 && /Progress will not be kept/.test(window.stairhopNotice || ''), null, 15000);
    await framesAfter(page, 10);
    return page;
  }],
  ['the lobby\'s later art and glyphs arrive in slices and are all drawn within 120 frames', async (browser, url) => {
    // On the real clock: the slices are cut by the time they take.
    const page = await openPage(browser, url);
    // Frame by frame from the first: the slices waiting and whether every sprite asked for is
    // uploaded.
    const seen = await page.evaluate(() => new Promise((done) => {
      const log = [];
      const tick = () => {
        const s = window.stairhop && window.stairhop.state;
        if (s && s.frames > 0) log.push({ frame: s.frames, slices: s.slices, settled: s.artSettled });
        if (log.length >= 150) return done(log);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }));
    const waited = seen.filter((f) => f.slices > 0);
    assert(waited.length >= 2, 'the work beside the frames did not wait for later frames: ' + JSON.stringify(seen.slice(0, 5)));
    const done = seen.find((f) => f.settled && f.slices === 0);
    assert(done && done.frame <= 120, 'the art was not all in by frame 120: ' + JSON.stringify(seen[seen.length - 1]));
    const cameBack = seen.filter((f) => f.frame >= done.frame && !(f.settled && f.slices === 0));
    assert(cameBack.length === 0, 'work came back after it was done at frame ' + done.frame + ': ' + JSON.stringify(cameBack.slice(0, 5)));
    return page;
  }],
  ['event rows waiting when the page is hidden are written and kept across a reload', async (browser, url) => {
    // Held from the start, so the start-up's events wait in the queue when the page goes.
    const page = await openPage(browser, url, { before: (p) => p.evaluateOnNewDocument(() => { window.stairhopSlicesHeld = true; }) });
    await started(page);
    const rows = () => page.evaluate(() => window.stairhop.ccall('stairhop_event_rows', 'number', [], []));
    await framesAfter(page, 10);
    const waiting = (await state(page)).eventsWaiting;
    assert(waiting > 0, 'no event waited to be written');
    assert((await rows()) === 0, 'rows were written while the slices were held');
    const syncs = await page.evaluate(() => window.stairhop.storage.syncs);
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await waitFor(page, (n) => document.hidden && window.stairhop.storage.syncs > n && !window.stairhop.storage.busy, syncs, 10000);
    assert((await rows()) === waiting, 'hiding the page wrote ' + (await rows()) + ' of ' + waiting + ' waiting rows');
    await other.close();
    await page.reload({ waitUntil: 'load' });
    await started(page);
    const kept = await rows();
    assert(kept === waiting, 'after the reload the log has ' + kept + ' rows, ' + waiting + ' before it');
    // Let go, the slices write this start's rows between frames.
    const again = (await state(page)).eventsWaiting;
    await page.evaluate(() => { window.stairhopSlicesHeld = false; });
    await waitFor(page, () => window.stairhop.state.eventsWaiting === 0);
    assert(again > 0 && (await rows()) === kept + again, 'the slices wrote ' + ((await rows()) - kept) + ' of ' + again + ' rows');
    return page;
  }],
];
// A character the cut-down fonts lack, shown in a toast: drawn from the fuller font once it
// has arrived, or as the missing-glyph box (said once in the log) when it cannot be fetched.
for (const c of [{ name: 'is drawn once the fuller font arrives', refuse: false },
                 { name: 'shows as a box when the fuller font cannot be fetched', refuse: true }]) {
  tests.push(['a character the shipped fonts lack ' + c.name, async (browser, url) => {
    const fetched = [], log = [];
    const page = await openPage(browser, url, { before: async (p) => {
      p.on('console', (m) => log.push(m.text()));
      // The page's own request, not its service worker's, is the one refused.
      if (!c.refuse) return p.on('request', (r) => fetched.push(r.url()));
      await p.setBypassServiceWorker(true);
      await p.setRequestInterception(true);
      p.on('request', (r) => {
        fetched.push(r.url());
        return r.url().includes('-full.ttf') ? r.respond({ status: 404, body: 'not found' }) : r.continue();
      });
    } });
    await started(page);
    await framesAfter(page, 30);
    const full = () => fetched.filter((u) => u.includes('-full.ttf')).length;
    assert(full() === 0, 'the fuller font was fetched before a text needed it');
    const zhe = 0x0416;  // Cyrillic, outside the cut-down fonts
    const ready = () => page.evaluate((cp) => window.stairhop.ccall('stairhop_glyph_ready', 'number', ['number'], [cp]), zhe);
    assert(!(await ready()), 'the character was drawn before it was shown');
    await page.evaluate(() => window.stairhop.ccall('stairhop_toast', null, ['string'], ['Жанна 1']));
    await waitFor(page, (cp) => window.stairhop.ccall('stairhop_glyph_ready', 'number', ['number'], [cp]) === 1, zhe, 15000);
    assert(full() === 1, 'the fuller font was fetched ' + full() + ' times');
    const told = log.filter((l) => /fuller font .* could not be fetched/.test(l)).length;
    assert(told === (c.refuse ? 1 : 0), 'the log told of a failed fetch ' + told + ' times');
    await framesAfter(page, 10);
    return page;
  }]);
}
tests.push(
  ['a reminder scheduled when the page is hidden is kept across a reload and shown when due', async (browser, url) => {
    const page = await openPage(browser, url, { before: (p) => p.browserContext().overridePermissions(url, ['notifications']) });
    await started(page);
    await startStage(page);
    await fail(page);  // a run's end queues the reminder, handed over when the player leaves
    const notes = () => page.evaluate(() => Object.assign({}, window.stairhop.notifications));
    assert((await notes()).pending.length === 0, 'a reminder was scheduled before the page was left');
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await waitFor(page, () => window.stairhop.notifications.pending.length === 1 && !window.stairhop.storage.busy &&
                              window.stairhop.storage.syncs > 0, null, 10000);
    const scheduled = (await notes()).pending[0];
    assert(/is waiting for you/.test(scheduled.text) && scheduled.due > Date.now() + 3600e3, 'scheduled: ' + JSON.stringify(scheduled));
    // Reloaded while still hidden: it draws no frames, but the page's side runs.
    await page.reload({ waitUntil: 'load' });
    await waitFor(page, () => window.stairhop.notifications && window.stairhop.calledRun, null, 15000);
    const kept = await notes();
    assert(kept.pending.length === 1 && kept.pending[0].text === scheduled.text, 'after the reload: ' + JSON.stringify(kept.pending));
    assert(kept.shown === 0, 'shown before it was due');
    await page.evaluate((ms) => { window.stairhopTimeAhead = ms; }, scheduled.due - Date.now() + 1000);
    await waitFor(page, () => window.stairhop.notifications.shown === 1 && window.stairhop.notifications.pending.length === 0, null, 10000);
    // Through the service worker's registration, which controls the page since the reload.
    const listed = await page.evaluate(async () => {
      if (!navigator.serviceWorker.controller) return 'no service worker';
      return (await (await navigator.serviceWorker.ready).getNotifications()).map((n) => n.body);
    });
    assert(Array.isArray(listed) && listed.includes(scheduled.text), 'the browser shows ' + JSON.stringify(listed));
    await other.close();
    return page;
  }],
  ['notifications are asked for only on a gesture after a reminder, and a refusal plays on', async (browser, url) => {
    const page = await openPage(browser, url, { before: (p) => p.evaluateOnNewDocument(() => {
      window.permissionAsked = 0;
      if (window.Notification) Notification.requestPermission = () => { ++window.permissionAsked; return Promise.resolve('denied'); };
    }) });
    await started(page);
    await startStage(page);
    await fail(page);
    assert((await page.evaluate(() => window.permissionAsked)) === 0, 'permission was asked before any reminder');
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await waitFor(page, () => window.stairhop.notifications.pending.length === 1, null, 10000);
    await page.bringToFront();
    await other.close();
    assert((await page.evaluate(() => window.permissionAsked)) === 0, 'permission was asked without a gesture');
    await tapHalf(page, false);
    await page.keyboard.press('Enter');
    await waitFor(page, () => window.permissionAsked === 1 && window.stairhop.notifications.off === 'denied', null, 10000);
    // Play goes on, and a reminder that falls due is only logged.
    await waitFor(page, () => !window.stairhop.state.paused, null, 10000);
    await framesAfter(page, 30);
    await page.evaluate(() => {
      window.stairhop.notifications.schedule('Stairhop', 'due now', 0, 'test');
      window.stairhopTimeAhead = 1000;
    });
    await waitFor(page, () => window.stairhop.notifications.pending.length === 0, null, 10000);
    const after = await page.evaluate(() => [window.permissionAsked, window.stairhop.notifications.shown]);
    assert(after[0] === 1 && after[1] === 0, 'asked ' + after[0] + ' times, shown ' + after[1]);
    await framesAfter(page, 10);
    return page;
  }],
);

// Fullscreen from the corner control: asked inside the tap, and a refusal leaves the game
// playing in the page with no message.
for (const c of [{ name: 'granted', refuse: false }, { name: 'refused', refuse: true }]) {
  tests.push(['fullscreen on a tap of the corner control, ' + c.name, async (browser, url) => {
    const page = await openPage(browser, url, { before: (p) => p.evaluateOnNewDocument((refuse) => {
      window.fullscreenAsks = [];
      const ask = Element.prototype.requestFullscreen;
      Element.prototype.requestFullscreen = function (...args) {
        window.fullscreenAsks.push(navigator.userActivation.isActive);
        return refuse ? Promise.reject(new TypeError('fullscreen is not allowed here')) : ask.apply(this, args);
      };
    }, c.refuse) });
    await started(page);
    const control = await page.evaluate(() => {
      const b = document.getElementById('fullscreen').getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2, shown: b.width > 0 };
    });
    assert(control.shown, 'the fullscreen control is not shown');
    const before = (await state(page)).frames;
    await page.touchscreen.tap(control.x, control.y);
    await waitFor(page, () => window.fullscreenAsks.length > 0, null, 5000);
    const asks = await page.evaluate(() => window.fullscreenAsks);
    assert(asks.length === 1 && asks[0] === true, 'fullscreen was not asked for once inside the tap: ' + JSON.stringify(asks));
    if (c.refuse) {
      await waitFor(page, () => !!window.stairhop.fullscreenRefused, null, 5000);
      await framesAfter(page, 20);
      const p = await page.evaluate(() => ({ problem: window.stairhopProblem || '', shown: getComputedStyle(document.getElementById('message')).display }));
      assert(!p.problem && p.shown === 'none', 'a refusal showed a message: ' + JSON.stringify(p));
      assert((await state(page)).frames > before, 'the game stopped drawing after the refusal');
      await startStage(page);
      await tapRoad(page);
      return page;
    }
    await waitFor(page, () => !!document.fullscreenElement, null, 5000);
    // The screen the page now fills (headless chromium keeps its window's size): the canvas follows.
    await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    await framesAfter(page, 5);
    const box = await canvasBox(page);
    assert(box.right - box.left === 412 && box.bottom - box.top === 915, 'the canvas does not fill the screen: ' + JSON.stringify(box));
    assertSharp(box, 'fullscreen');
    await page.keyboard.press('f');  // the key leaves it, and does not reach the game
    await waitFor(page, () => !document.fullscreenElement, null, 5000);
    assert((await page.evaluate(() => window.fullscreenAsks.length)) === 1, 'leaving asked for fullscreen again');
    return page;
  }]);
}

// Insets of a notch and a home bar (portrait), and of a notch beside the picture once the
// phone is turned; the second are given after the page has loaded.
const insetCases = [
  { name: 'portrait, before loading', viewport: phone, insets: { top: 47, bottom: 34, left: 0, right: 0 }, late: false },
  { name: 'landscape, given while playing', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    insets: { top: 0, bottom: 21, left: 47, right: 47 }, late: true },
];
for (const c of insetCases) {
  tests.push(['safe-area insets keep the canvas and its controls clear: ' + c.name, async (browser, url) => {
    const inset = async (p) => (await p.target().createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets: c.insets });
    const page = await openPage(browser, url, { viewport: c.viewport, before: c.late ? undefined : inset });
    await started(page);
    if (c.late) {
      await framesAfter(page, 5);
      await inset(page);
    }
    const { top, bottom, left, right } = c.insets;
    await waitFor(page, (t) => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return r.top === t;
    }, top, 5000);
    await framesAfter(page, 5);
    const box = await canvasBox(page);
    const want = { left, top, right: box.innerWidth - right, bottom: box.innerHeight - bottom };
    for (const side of ['left', 'top', 'right', 'bottom'])
      assert(box[side] === want[side], 'the canvas\'s ' + side + ' is at ' + box[side] + ', the safe area\'s at ' + want[side]);
    assertSharp(box, 'inset');
    const control = await page.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    assert(control.top >= top && control.right <= box.innerWidth - right, 'the fullscreen control is under the notch: ' + JSON.stringify(control));
    // A tap in an inset reaches the page's background, not the game.
    const under = await page.evaluate((x, y) => (document.elementFromPoint(x, y) || {}).id || '', Math.max(1, left / 2), box.innerHeight - Math.max(1, bottom / 2));
    assert(under !== 'canvas', 'the inset corner belongs to the canvas');
    await startStage(page);
    await tapRoad(page);
    await tapRoad(page);
    return page;
  }]);
}

tests.push(['a turned phone and a resized window redraw at once at the new size and taps keep their halves', async (browser, url) => {
  const page = await openPage(browser, url);
  await started(page);
  await startStage(page);
  await tapRoad(page);
  const views = [
    { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true },  // turned
    phone,                                                                                // and back
    { width: 700, height: 900, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true },  // a window dragged larger
  ];
  for (const v of views) {
    const what = v.width + 'x' + v.height + '@' + v.deviceScaleFactor;
    await page.setViewport(v);
    // The first frame the browser shows at the new size already has the canvas's new pixels.
    await nextFrame(page);
    assertSharp(await canvasBox(page), what);
    const lit = await litShare(page);
    assert(lit > 0.3, what + ': the picture after the change is blank (' + (lit * 100).toFixed(0) + '% lit)');
    await tapRoad(page);
    await tapRoad(page);
  }
  return page;
}]);

// A tab the browser froze or put to sleep for hours: it comes back paused, having stepped
// nothing for the time away, and a tap plays on with sound.
const away = [
  { name: 'its clock jumps by three hours', go: (page) => page.evaluate(() => { window.stairhopClockJump = 3 * 3600 * 1000; }) },
  // The page lifecycle's events, as the browser sends them around a freeze (its own freeze
  // through the protocol leaves headless chromium's page hidden for good). The clock runs on
  // as usual meanwhile, so the events alone must pause the game.
  { name: 'the browser says it froze and resumed it', go: (page) => page.evaluate(async () => {
      document.dispatchEvent(new Event('freeze'));
      await new Promise((ok) => setTimeout(ok, 200));
      document.dispatchEvent(new Event('resume'));
    }) },
];
for (const c of away) {
  tests.push(['a tab away for hours resumes paused and plays on after a tap: ' + c.name, async (browser, url) => {
    const page = await openPage(browser, url + '?clock=steps');
    await started(page);
    await startStage(page);
    await tapRoad(page);
    await tapRoad(page);
    await waitFor(page, () => window.stairhop.SDL2 && window.stairhop.SDL2.audioContext, null, 10000);
    const before = await state(page);
    await c.go(page);
    await waitFor(page, () => window.stairhop.state.paused, null, 5000);
    const paused = await state(page);
    await framesAfter(page, 0);
    await new Promise((ok) => setTimeout(ok, 300));
    const later = await state(page);
    assert(later.playing && !later.ended && later.floor === before.floor,
           'the time away was played: ' + JSON.stringify(before) + ' -> ' + JSON.stringify(later));
    assert(later.frames - paused.frames < 10, 'the paused game kept drawing (' + (later.frames - paused.frames) + ' frames in 300 ms)');
    // A frozen page's sound is stopped by the browser; the next tap brings it back.
    await page.evaluate(() => window.stairhop.SDL2.audioContext.suspend());
    assert((await audioState(page)) === 'suspended', 'the sound could not be stopped');
    await tapHalf(page, false);
    await waitFor(page, () => !window.stairhop.state.paused, null, 5000);
    await waitFor(page, () => window.stairhop.SDL2.audioContext.state === 'running', null, 5000);
    await tapRoad(page);
    return page;
  }]);
}

// Faults the page must explain instead of showing a blank canvas.
const faults = [
  { name: 'no WebGL 2', expect: /WebGL 2/, before: (page) => page.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
    }) },
  { name: 'the data file missing', expect: /could not load|stopped/, before: async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().includes('stairhop.data') ? r.respond({ status: 404, body: 'not found' }) : r.continue()));
    } },
  { name: 'the program missing', expect: /stairhop\.js is missing|could not load/, before: async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('stairhop.js') ? r.respond({ status: 404, body: 'not found' }) : r.continue()));
    } },
];
for (const f of faults) {
  tests.push(['the page explains: ' + f.name, async (browser, url) => {
    // The page's own requests, not its service worker's, are the ones refused here.
    const page = await openPage(browser, url, { before: async (p) => { await p.setBypassServiceWorker(true); await f.before(p); } });
    page.errorsExpected = true;
    await waitFor(page, (source) => new RegExp(source).test(window.stairhopProblem || ''), f.expect.source, 30000);
    const shown = await page.evaluate(() => getComputedStyle(document.getElementById('message')).display);
    assert(shown === 'block', 'the message is not shown');
    return page;
  }]);
}

(async () => {
  const only = process.env.WEB_TEST_FILTER ? new RegExp(process.env.WEB_TEST_FILTER) : null;
  const { server, url } = await startServer();
  let passed = 0, failed = 0;
  for (const [name, run] of tests) {
    if (only && !only.test(name)) continue;
    const t0 = Date.now();
    let page = null;
    // A browser per test: one whose contexts ran service workers can refuse to open more.
    const browser = await launch();
    try {
      page = await run(browser, url);
      if (page.problems.length && !page.errorsExpected) throw new Error('errors on the page: ' + page.problems.join('; '));
      ++passed;
      console.log('ok   ' + name + ' (' + (Date.now() - t0) + ' ms)');
    } catch (e) {
      ++failed;
      console.log('FAIL ' + name + ': ' + e.message.split('\n')[0]);
    } finally {
      if (page && page.closeAll) await page.closeAll().catch(() => {});
      await browser.close();
    }
  }
  server.removeAllListeners('exit');
  server.kill();
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log('web tests could not run: ' + e.message);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
