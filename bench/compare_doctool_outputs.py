#!/usr/bin/env python3
"""Runs two builds of doctool on every document of a folder and reports the documents whose output
differs: a change that must keep what the program reads or writes is checked on every real document
at hand, not only on the few the test suite pins.

    python3 bench/compare_doctool_outputs.py --before OLD/doctool --after build/tools/doctool
        [--task dump|html|txt|rtf|docx|...] [--ext docx,rtf] [--folder /work/shared/corpus] [--jobs 3]

--task dump compares `doctool dump DOC`; any other task compares the file `doctool convert DOC OUT.<task>`
writes (an HTML page's symbol pictures are named by the clock, so their names are made alike first).
A document that one build fails to read or convert must fail alike in the other (same exit status).
Exit status 0 when every document gives the same output.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile


def run(doctool, task, doc, work):
    if task == "dump":
        result = subprocess.run([doctool, "dump", doc], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                timeout=600)
        return result.returncode, result.stdout
    out = os.path.join(work, "out." + task)
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run([doctool, "convert", doc, out], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=600)
    data = b""
    if os.path.exists(out):
        with open(out, "rb") as f:
            data = f.read()
    if task in ("html", "htm"):
        data = re.sub(rb"symbol[0-9]+", b"symbol", data)
    return result.returncode, data


def compare(args, doc):
    with tempfile.TemporaryDirectory(prefix="velcmp-") as work:
        before = run(args.before, args.task, doc, work)
        after = run(args.after, args.task, doc, work)
    return doc, before == after, before[0], after[0], len(before[1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--task", default="dump")
    parser.add_argument("--ext", default="docx")
    parser.add_argument("--folder", default="/work/shared/corpus")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    exts = tuple("." + e.strip().lower() for e in args.ext.split(","))
    docs = sorted(os.path.join(root, name) for root, _, names in os.walk(args.folder)
                  for name in names if name.lower().endswith(exts))
    differing = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for doc, same, rc_before, rc_after, size in pool.map(lambda d: compare(args, d), docs):
            if not same:
                differing.append(doc)
                print("DIFFERS (exit %d / %d): %s" % (rc_before, rc_after, doc))
    print("%d of %d documents give the same %s output" % (len(docs) - len(differing), len(docs), args.task))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
