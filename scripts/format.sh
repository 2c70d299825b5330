#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format, or with --check lists the files that differ
# and fails. The clang-format version is pinned (the one scripts/deps.txt installs) because versions
# disagree on details and a check must give the same answer on every machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
tool="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$tool" >/dev/null; then
    echo "format: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [[ "${1:-}" == "--check" ]]; then
    # One process per batch keeps the check to a few seconds.
    bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$tool" --dry-run 2>&1 \
        | grep -oE '^[^:]+\.(cpp|h|cc|hpp):[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | sort -u || true)
    if [[ -n "$bad" ]]; then
        echo "These files differ from .clang-format (run scripts/format.sh to fix them):" >&2
        echo "$bad" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files formatted"
else
    printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$tool" -i
fi
