#!/usr/bin/env bash
# Rebuilds vendor/report-charts.min.js, the plotting library the balance report embeds, from
# the packages pinned in package-lock.json, and vendor/LICENSES.txt, the licence of every
# package the bundle contains. Both files are committed, so building the game needs no npm;
# run this after changing package.json or src/charts.js.
set -euo pipefail
cd "$(dirname "$0")"
npm ci --no-audit --no-fund
mkdir -p vendor
npx esbuild src/charts.js --bundle --minify --format=iife --legal-comments=none \
  --metafile=vendor/.meta.json --outfile=vendor/report-charts.body.js
node - <<'JS'
const fs = require('fs');
const meta = JSON.parse(fs.readFileSync('vendor/.meta.json', 'utf8'));
const names = new Set();
for (const input of Object.keys(meta.inputs)) {
  const m = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)/);
  if (m) names.add(m[1]);
}
const sorted = [...names].sort();
const packages = sorted.map((name) => {
  const dir = `node_modules/${name}`;
  const pkg = JSON.parse(fs.readFileSync(`${dir}/package.json`, 'utf8'));
  const licenceFile = fs.readdirSync(dir).find((f) => /^licen[sc]e/i.test(f));
  if (!licenceFile) throw new Error(`${name} ships no licence file`);
  return { name, version: pkg.version, license: pkg.license, text: fs.readFileSync(`${dir}/${licenceFile}`, 'utf8') };
});
const banner = '/*! Bundled for the Stairhop balance report by tools/report/build.sh: ' +
  packages.map((p) => `${p.name} ${p.version} (${p.license})`).join(', ') +
  '. Licence texts: tools/report/vendor/LICENSES.txt */\n';
fs.writeFileSync('vendor/report-charts.min.js', banner + fs.readFileSync('vendor/report-charts.body.js', 'utf8'));
fs.writeFileSync('vendor/LICENSES.txt',
  packages.map((p) => `${p.name} ${p.version} (${p.license})\n\n${p.text.trim()}\n`).join('\n' + '-'.repeat(72) + '\n\n'));
JS
rm -f vendor/report-charts.body.js vendor/.meta.json
echo "report charts: $(wc -c < vendor/report-charts.min.js) bytes"
