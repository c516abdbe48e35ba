#!/usr/bin/env bash
# Builds the web version (scripts/web.sh --no-serve) and plays it in Debian's chromium through
# puppeteer-core (tests/web/run.js); its last line reads "N passed, N failed".
# Environment: as scripts/web.sh; UPDATE_GOLDENS=1 redraws tests/golden/web/ for review.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --no-serve
# The lockfile pins puppeteer-core; the browser is Debian's, none is downloaded.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
node tests/web/run.js "${WEB_BUILD_DIR:-build-web}"
