#!/usr/bin/env bash
# Builds the game and starts it in a desktop window. Extra arguments go to the game (e.g. --size 1080x1920).
# Only the window and its assets are built, so the window opens without waiting for the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target cat-salon game_assets
exec "$root/build/bin/cat-salon" --assets "$root/build/assets" "$@"
