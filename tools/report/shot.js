// Screenshots one section of a balance report with the system's chromium, for reviewing a
// chart without opening a browser: node tools/report/shot.js DIR/index.html SECTION OUT.png
// (SECTION is a section id: win-rate, clear-time, floor, gold, player-gold, buff-win-change,
// buff-gold-change, seed, moved).
const puppeteer = require('puppeteer-core');
const path = require('path');

async function main() {
  const [page, section, out] = process.argv.slice(2);
  if (!page || !section || !out) {
    console.error('usage: node shot.js REPORT.html SECTION OUT.png');
    process.exit(2);
  }
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
    defaultViewport: { width: 1400, height: 900 },
  });
  try {
    const tab = await browser.newPage();
    await tab.goto('file://' + path.resolve(page));
    const element = await tab.$('#' + section);
    if (!element) throw new Error(`${page} has no section #${section}`);
    await element.screenshot({ path: out });
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`shot.js: ${e.message}`);
  process.exit(1);
});
