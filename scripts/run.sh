#!/usr/bin/env bash
# Installs what is missing, builds the program and its data (not the tests) and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" velprogram
exec "${VEL_BUILD_DIR:-$root/build}/src/velmoria" "$@"
