#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
# Arguments go to the game (--kiosk, --headless, --screenshot PATH --frames N, ...).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
# The game, its tools and its generated sounds; the tests and benchmarks are
# built by scripts/test.sh in their own folders.
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGLAZE_BUILD_TESTS=OFF -DGLAZE_BUILD_BENCH=OFF
cmake --build "$root/build/release"
exec "$root/build/release/src/glazeworks" --content-dir "$root/content" "$@"
