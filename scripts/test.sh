#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (unit, gui, fuzz replays, benchmark smoke).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEL_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if command -v ccache >/dev/null; then ccache -s | grep -E 'Hits|Misses' | head -3 || true; fi
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Every entry runs once: a test that fails on a slow or busy machine is a fault to find, not to retry.
ctest -j "${VEL_JOBS:-$(nproc)}" --output-on-failure --timeout 600 "$@"
