#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release"
exec "$root/build/release/src/glazeworks" --content-dir "$root/content" "$@"
