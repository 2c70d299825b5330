#!/bin/sh
# Every verb of doctool leaves the temp folder as it found it: besides the user's private base folder
# (shared by every run), nothing of a run stays behind, whether the run saved a package, an e-book or
# a PDF, or read a document with an embedded object.
set -eu
doctool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/out" "$work/batch-in" "$work/batch-out"
printf '%s' '{\rtf1\ansi Before {\object\objemb{\*\objclass Paint}{\*\objdata 01050000}{\result shown}} after.\par Second paragraph.\par}' >"$work/object.rtf"
cp "$work/object.rtf" "$work/batch-in/one.rtf"
TMPDIR="$work/tmp"
export TMPDIR

left_behind() {
    # Anything deeper than the base folder, or beside it, was left by a run.
    find "$TMPDIR" -mindepth 1 \( -mindepth 2 -o ! -name 'velmoria-*' \)
}

status=0
check() {
    "$doctool" "$@" >/dev/null 2>&1 || true
    if [ -n "$(left_behind)" ]; then
        echo "doctool $* left behind:"
        left_behind
        status=1
        rm -rf "$TMPDIR"/* "$TMPDIR"/.[!.]* 2>/dev/null || true
    fi
}

check dump "$work/object.rtf"
check stats "$work/object.rtf"
for ext in docx epub doc rtf txt pdf; do
    check convert "$work/object.rtf" "$work/out/object.$ext"
done
check convert "$work/out/object.docx" "$work/out/again.rtf"
check render "$work/object.rtf" "$work/out"
check find "$work/object.rtf" after
check spell "$work/object.rtf"
check batch "$work/batch-in" "$work/batch-out" DOCX
exit $status
