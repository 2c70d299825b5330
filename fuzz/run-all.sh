#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (VEL_FUZZ=ON, see README "Fuzzing") for a given number of
# seconds each and reports what they found. Not part of CI: a run takes as long as it is told to.
#
#   fuzz/run-all.sh [-t SECONDS] [-j PARALLEL] [-b BUILD_DIR] [-o OUT_DIR] [TARGET...]
#
#   -t  seconds per target (default 60)
#   -j  targets run side by side (default 1; each uses one core)
#   -b  the fuzz build (default build-fuzz in the repository)
#   -o  where corpora, logs and findings go (default BUILD_DIR/fuzz-runs)
#   TARGET  names such as Rtf or Gif (default: every fuzz_* program of the build)
#
# Each target starts from its seeds (fuzz/corpus/<Name>/ and the shared folders named in
# fuzz/Seeds.txt), which are read, never written; new inputs go to OUT_DIR/<Name>/corpus. A crash,
# a leak, a timeout, running out of memory or undefined behaviour leaves a file in OUT_DIR/<Name>/;
# the report lists them, and the exit status is 1 when there is any. Copy a finding into
# fuzz/corpus/<Name>/ once it is fixed, so the ordinary test run replays it from then on.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=60
parallel=1
build="$root/build-fuzz"
out=""
while getopts "t:j:b:o:h" opt; do
    case "$opt" in
    t) seconds="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    b) build="$(cd "$OPTARG" && pwd)" ;;
    o) out="$OPTARG" ;;
    *)
        sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
out="${out:-$build/fuzz-runs}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/fuzz/fuzz_*; do
        [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
    done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz programs in $build/fuzz: build with -DVEL_FUZZ=ON first (README \"Fuzzing\")" >&2
    exit 2
fi

# The seed folders of one target: its own corpus and the shared folders Seeds.txt names for it.
seeds_of() {
    local name="$1"
    [ -d "$root/fuzz/corpus/$name" ] && echo "$root/fuzz/corpus/$name"
    sed -n "s|^$name:[[:space:]]*||p" "$root/fuzz/Seeds.txt" | while read -r rel; do
        [ -d "$root/../shared/$rel" ] && echo "$root/../shared/$rel"
    done
}

run_one() {
    local name="$1"
    local program="$build/fuzz/fuzz_$name"
    local dir="$out/$name"
    mkdir -p "$dir/corpus"
    rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*
    mapfile -t seeds < <(seeds_of "$name")
    ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
        "$program" "$dir/corpus" "${seeds[@]}" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -malloc_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/log.txt" 2>&1
    echo $? >"$dir/status"
}

echo "fuzzing ${#targets[@]} targets for $seconds s each, $parallel at a time; output in $out"
running=0
for name in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/fuzz_$name" ]; then
        echo "no program $build/fuzz/fuzz_$name" >&2
        exit 2
    fi
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

found=0
printf '%-20s %12s %10s  %s\n' target executions corpus findings
for name in "${targets[@]}"; do
    dir="$out/$name"
    runs="$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$dir/log.txt" | tail -1)"
    corpus="$(find "$dir/corpus" -type f | wc -l)"
    mapfile -t findings < <(find "$dir" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
    status="$(cat "$dir/status" 2>/dev/null || echo '?')"
    summary="none"
    if [ ${#findings[@]} -gt 0 ]; then
        summary="${#findings[@]}: ${findings[*]}"
        found=1
    elif [ "$status" != "0" ]; then
        summary="stopped with status $status, see $dir/log.txt"
        found=1
    fi
    printf '%-20s %12s %10s  %s\n' "$name" "${runs:-?}" "$corpus" "$summary"
    if [ ${#findings[@]} -gt 0 ] || [ "$status" != "0" ]; then
        grep -m 3 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:' \
            "$dir/log.txt" | sed 's/^/    /'
    fi
done
exit "$found"
