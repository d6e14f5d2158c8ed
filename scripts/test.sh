#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configuration and runs every test.
# Headless: offscreen video and a dummy audio device, so no display or sound card is needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLAZE_SANITIZE=ON
cmake --build "$root/build/asan"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Mesa's GL driver leaks by design; the leak checker would only report those.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$root/build/asan" --output-on-failure -j "$(nproc)" "$@"
# A short pass of every fuzz target from its seeds, so a regression the seeds reach fails.
"$root/scripts/fuzz.sh" --ci
