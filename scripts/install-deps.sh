#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: apt skips what is there.
#
#   scripts/install-deps.sh          # the desktop build and its tests (packages.txt)
#   scripts/install-deps.sh --web    # also the browser build and its test (packages-web.txt), and the
#                                    # test's node modules (npm ci in web/test, from its lock file)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
web=0
for arg in "$@"; do
    case "$arg" in
        --web) web=1 ;;
        *) echo "install-deps: unknown option $arg (known: --web)" >&2; exit 2 ;;
    esac
done

# The browser test's node modules, once npm is there.
web_modules() {
    [ "$web" = 1 ] || return 0
    local test_dir="$here/../web/test"
    [ -d "$test_dir/node_modules/playwright-core" ] && return 0
    (cd "$test_dir" && npm ci --no-audit --no-fund --loglevel=error)
}

mapfile -t pkgs < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$web" = 1 ]; then
    while read -r tool package; do
        pkgs+=("$package")
        command -v "$tool" >/dev/null || missing+=("$package")
    done < <(grep -v -E '^\s*(#|$)' "$here/packages-web.txt")
fi
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#pkgs[@]} packages present"
    web_modules
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
web_modules
