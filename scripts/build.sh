#!/usr/bin/env bash
# Configures and builds Velmoria with Ninja (and ccache when present) into build/.
# Usage: scripts/build.sh [extra cmake -D options...]
# A CI build (CI set) compiles in batches (VEL_UNITY), the tests' own code at -Og and links with lld:
# about a third of the compile time of a clean build. VEL_UNITY=ON|OFF in the environment chooses for
# any build; otherwise a build folder keeps what it was configured with.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEL_BUILD_DIR:-$root/build}"
# Let ccache share results between clones in different folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="${VEL_JOBS:-$(nproc)}"
batched=()
unity="${VEL_UNITY:-}"
if [[ -z "$unity" && -n "${CI:-}" ]]; then unity=ON; fi
if [[ "$unity" == ON ]]; then
  batched=(-DVEL_UNITY=ON -DVEL_TEST_OPTIMIZE=-Og -DVEL_USE_LLD=ON)
elif [[ -n "$unity" ]]; then
  batched=(-DVEL_UNITY=OFF -DVEL_TEST_OPTIMIZE= -DVEL_USE_LLD=OFF)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VEL_BUILD_TYPE:-Release}" "${batched[@]}" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
