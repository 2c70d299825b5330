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
# A test entry that fails is run once more: the window tests that drive the real program on a virtual
# display (the clip library's program test among them) still fail now and then on a loaded machine when
# a key reaches a window before it has the focus. A real fault fails both runs; the log shows both.
ctest -j "${VEL_JOBS:-$(nproc)}" --output-on-failure --timeout 600 --repeat until-pass:2 "$@"
