// Figures of the web build, as medians with ranges: the download per part (gzip, as the
// server sends it), navigation to the first lobby frame cold and from the service worker's
// cache, a stage frame's step and collection in the wasm (the probe bench/ times natively),
// and the heap in steady play. Run on two cores: taskset -c 0,1 node tests/web/bench.js
'use strict';
const { spawn } = require('child_process');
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

let server = null;
(async () => {
  let total = 0;
  for (const f of ['stairhop.wasm', 'stairhop.js', 'stairhop.data', 'index.html']) {
    const raw = fs.readFileSync(path.join(buildDir, f));
    const gz = zlib.gzipSync(raw, { level: 6 }).length;
    total += gz;
    console.log('size ' + f + ': ' + (raw.length / 1024).toFixed(0) + ' KiB, ' + (gz / 1024).toFixed(0) + ' KiB gzip');
  }
  console.log('size total (gzip): ' + (total / 1048576).toFixed(2) + ' MiB');

  server = spawn('python3', [path.join(root, 'web/serve.py'), buildDir], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((ok) => server.stdout.once('data', (d) => ok(String(d).trim())));
  const launch = () => puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
  let browser = await launch();
  const firstFrame = (page) => page.waitForFunction(() => window.stairhop && window.stairhop.state && window.stairhop.state.firstFrameMs,
    { polling: 10, timeout: 30000 }).then((h) => h.jsonValue());

  const cold = [], cached = [];
  for (let i = 0; i < runs; ++i) {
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
  console.log('first lobby frame, cold: ' + figure(cold, 'ms', 0));
  console.log('first lobby frame, from the service worker: ' + figure(cached, 'ms', 0));

  // A browser per page from here: closing contexts that ran service workers can leave one
  // unable to open more.
  await browser.close();
  for (const stage of [1, 9]) {
    const medians = [];
    for (let i = 0; i < runs; ++i) {
      browser = await launch();
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(url + '?measure=' + stage, { waitUntil: 'load' });
      const ms = await page.waitForFunction(() => window.stairhop.measured, { polling: 50, timeout: 120000 }).then((h) => h.jsonValue());
      medians.push(ms * 1000);
      await browser.close();
    }
    console.log('stage ' + stage + ' frame step and collection in the wasm (mean of 600 frames a run): ' + figure(medians, 'µs'));
  }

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
