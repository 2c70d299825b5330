#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in a folder of their own (build-tsan) and runs the tests that
# start threads: the start-up read-ahead (fonts and the opening of a long DOCX beside the window),
# the toolbar images drawn ahead, the word list loaded in the background, saves finished on a helper,
# page pictures written beside the painting, the update check, spelling as the user types, printing
# and the program's own start (its reports come from the program the tests run, too).
# Reports go to build-tsan/tsan/ (one file per process that found a race); the script lists them and
# fails when there is one. Not part of CI's default run: the build alone takes most of an hour.
# Usage: scripts/tsan.sh [--no-build] [SUITE...]   (SUITE: a test program below, e.g. test_gui)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEL_BUILD_DIR:-$root/build-tsan}"
export VEL_BUILD_DIR="$build"

# Test program and the cases of it that start threads.
declare -A cases=(
  [test_platform]='Files.*'
  [test_containers]='ZipReaderTest.*:*ZipEntryEnds*'
  [test_fonts]='SystemFontTest.*'
  [test_proofing]='WordUsageTest.*'
  [test_commands]='ToolbarIconCache*'
  [test_formats]='BatchConvertTest.*:BatchTargets.*'
  [test_core]='*RenderCommand*:*RenderHyphen*'
  [test_gui]='MainWindowTest.*:ProgramRunTest.*:HelpAndNotificationsTest.*:HelpUpdateRoadTest.*:InstallToFormTest.*:PrintRoadTest.*:*TwoPrintStartsTest.*:PrintPreviewRoadTest.*:SpellingRoadTest.*:WordCompletion*:TypingRoadTest.*:StartupKeysRoadTest.*:*FirstStartOnDisplayTest.*:*StartBoxesRoadTest.*:TerminateRoadTest.*:QtInstancesTest.*'
)
order=(test_platform test_containers test_fonts test_proofing test_commands test_formats test_core test_gui)

build_first=1
suites=()
for argument in "$@"; do
  if [[ "$argument" == --no-build ]]; then build_first=0; else suites+=("$argument"); fi
done
[[ ${#suites[@]} -gt 0 ]] || suites=("${order[@]}")

if [[ $build_first == 1 ]]; then
  # The program and doctool too: the window tests start them.
  VEL_UNITY="${VEL_UNITY:-ON}" bash "$root/scripts/build.sh" -DVEL_TSAN=ON -DVEL_BUILD_BENCH=OFF \
    "${suites[@]}" $([[ " ${suites[*]} " == *" test_gui "* ]] && echo velmoria doctool)
fi

reports="$build/tsan"
rm -rf "$reports"
mkdir -p "$reports"
# Races inside the system's uninstrumented libraries are listed (each with its reason) in
# scripts/tsan.supp; the exit code stays the tests' own, the reports are counted below.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp log_path=$reports/report exitcode=0 second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
failed=0
cd "$build"
for suite in "${suites[@]}"; do
  filter="${cases[$suite]:-}"
  if [[ -z "$filter" ]]; then
    echo "tsan.sh: no cases listed for $suite" >&2
    exit 2
  fi
  echo "== $suite --gtest_filter=$filter"
  if ! "./tests/$suite" --gtest_brief=1 "--gtest_filter=$filter" >"$reports/$suite.log" 2>&1; then
    echo "   $suite: failing cases (log: $reports/$suite.log)"
    grep -E '^\[  FAILED  \]' "$reports/$suite.log" | sort -u | sed 's/^/   /' || true
    failed=1
  fi
done

found=$(find "$reports" -name 'report.*' | sort)
if [[ -n "$found" ]]; then
  echo "ThreadSanitizer reports:"
  for file in $found; do
    echo "-- $file"
    grep -E '^WARNING: ThreadSanitizer|^SUMMARY' "$file" | sed 's/^/   /'
  done
  exit 1
fi
echo "No ThreadSanitizer report."
exit $failed
