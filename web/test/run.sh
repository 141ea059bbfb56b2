#!/usr/bin/env bash
# The browser test of the web build, for CTest and CI: plays the site in headless Chromium.
#
#   web/test/run.sh [SITE_DIR]        # default build-web/site (scripts/build-web.sh writes it)
#
# Exits 77 (skipped, naming what is missing) when node, chromium or the test's node modules are not
# installed; scripts/install-deps.sh --web installs all three (the modules with npm ci, from
# package-lock.json). Nothing is installed here.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
site="${1:-$here/../../build-web/site}"

if ! command -v node >/dev/null; then
    echo "browser test: skipped, node is not installed (scripts/install-deps.sh --web)"
    exit 77
fi
if ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null && [ -z "${CHROMIUM:-}" ]; then
    echo "browser test: skipped, chromium is not installed (scripts/install-deps.sh --web)"
    exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
    echo "browser test: skipped, web/test's node modules (playwright-core) are not installed" \
         "(scripts/install-deps.sh --web, or npm ci in web/test)"
    exit 77
fi
if [ ! -f "$site/index.html" ]; then
    echo "browser test: no site in $site; build it with scripts/build-web.sh" >&2
    exit 1
fi
cd "$here"
exec node browser_test.mjs "$site" "${@:2}"
