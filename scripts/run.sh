#!/usr/bin/env bash
# Installs what is missing, builds Velmoria and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${VEL_BUILD_DIR:-$root/build}/src/velmoria" "$@"
