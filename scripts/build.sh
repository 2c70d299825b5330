#!/usr/bin/env bash
# Configures and builds Velmoria with Ninja (and ccache when present) into build/.
# Usage: scripts/build.sh [extra cmake -D options...] [targets...]
# Arguments that start with "-" are options of the configure step; the others name the targets to
# build (everything when none is named; scripts/run.sh names only "velprogram", the program and its
# data). A build folder that is configured already is configured again only when options are given:
# Ninja re-runs CMake by itself when a CMake file changed, so a build with nothing to do starts the
# program at once.
# A CI build (CI set) and the first build in a new folder (no build.ninja yet, as after a fresh clone)
# compile in batches (VEL_UNITY), the tests' own code at -Og and link with lld (when installed; CI
# requires it): about a third of the compile time of a clean build. VEL_UNITY=ON|OFF in the
# environment chooses for any build (VEL_UNITY=OFF configures a new folder to compile file by file,
# as a developer who edits and rebuilds often wants); otherwise a build folder keeps what it was
# configured with.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEL_BUILD_DIR:-$root/build}"
# Let ccache share results between clones in different folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="${VEL_JOBS:-$(nproc)}"
options=()
targets=()
for argument in "$@"; do
  if [[ "$argument" == -* ]]; then options+=("$argument"); else targets+=("$argument"); fi
done
batched=()
unity="${VEL_UNITY:-}"
if [[ -z "$unity" && ( -n "${CI:-}" || ! -f "$build/build.ninja" ) ]]; then unity=ON; fi
if [[ "$unity" == ON ]]; then
  lld=ON
  if [[ -z "${CI:-}" ]] && ! command -v ld.lld >/dev/null; then lld=OFF; fi
  batched=(-DVEL_UNITY=ON -DVEL_TEST_OPTIMIZE=-Og -DVEL_USE_LLD=$lld)
elif [[ -n "$unity" ]]; then
  batched=(-DVEL_UNITY=OFF -DVEL_TEST_OPTIMIZE= -DVEL_USE_LLD=OFF)
fi
if [[ ! -f "$build/build.ninja" || ${#options[@]} -gt 0 || ${#batched[@]} -gt 0 || -n "${VEL_BUILD_TYPE:-}" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VEL_BUILD_TYPE:-Release}" "${batched[@]}" \
    "${options[@]}" >/dev/null
fi
if [[ ${#targets[@]} -gt 0 ]]; then
  cmake --build "$build" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build" -j "$jobs"
fi
