#!/usr/bin/env bash
# The browser test of the web build, for CTest and CI: plays the site in headless Chromium.
#
#   web/test/run.sh [SITE_DIR]        # default build-web/site (scripts/build-web.sh writes it)
#
# Exits 77 (skipped) when node or chromium is not installed; installs the test's own npm packages
# (playwright-core, from package-lock.json) on first use.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
site="${1:-$here/../../build-web/site}"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "browser test: skipped, node and npm are not installed"
    exit 77
fi
if ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null && [ -z "${CHROMIUM:-}" ]; then
    echo "browser test: skipped, chromium is not installed"
    exit 77
fi
if [ ! -f "$site/index.html" ]; then
    echo "browser test: no site in $site; build it with scripts/build-web.sh" >&2
    exit 1
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
cd "$here"
exec node browser_test.mjs "$site" "${@:2}"
