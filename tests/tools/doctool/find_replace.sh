#!/bin/sh
# doctool find FILE PATTERN --replace TEXT OUT, run as a user runs it: every occurrence is replaced in
# OUT, in the format of its extension, and FILE stays as it was; a replace that cannot run exits
# non-zero with a message and writes no OUT.
# Usage: find_replace.sh DOCTOOL FIXTURE
set -u
doctool="$1"
fixture="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL $name: $*" >&2
  sed 's/^/  stderr: /' "$work/stderr" >&2
  failed=1
}
cp "$fixture" "$work/fox.rtf"
# name|options|replacement|out extension|exit status|a paragraph of OUT read back ("-": no OUT
# written)|how often OUT still holds "fox"
while IFS='|' read -r name options replacement ext status expected foxes; do
  out="$work/$name.$ext"
  # shellcheck disable=SC2086
  "$doctool" find "$work/fox.rtf" fox $options --replace "$replacement" "$out" >"$work/stdout" 2>"$work/stderr"
  rc=$?
  [ "$rc" = "$status" ] || fail "exit status $rc, expected $status"
  cmp -s "$fixture" "$work/fox.rtf" || fail "FILE was changed"
  if [ "$expected" = "-" ]; then
    [ ! -e "$out" ] || fail "OUT was written"
    [ -s "$work/stderr" ] || fail "no message on standard error"
  elif [ ! -f "$out" ]; then
    fail "OUT was not written"
  else
    "$doctool" find "$out" "$expected" --case >"$work/again" 2>/dev/null
    grep -qx 'matches: 1' "$work/again" || fail "OUT does not read \"$expected\""
    "$doctool" find "$out" fox >"$work/again" 2>/dev/null
    grep -qx "matches: $foxes" "$work/again" || fail "OUT holds \"fox\" other than $foxes times"
  fi
done <<'CASES'
rtf||wolf|rtf|0|The quick brown wolf jumps over the lazy wolf.|0
docx||wolf|docx|0|A wolf in bold.|0
text|--whole|wolf|txt|0|The quick brown wolf jumps over the lazy wolf.|0
found|--wildcards|<^&>|rtf|0|The quick brown <fox> jumps over the lazy <fox>.|3
missing-group|--wildcards|\3|rtf|2|-|0
CASES
exit $failed
