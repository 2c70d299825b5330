#!/usr/bin/env python3
"""Splits the sources of one target into compile batches (cmake/VelUnity.cmake) in which no two files
clash by the rules of check_unity_names.py.

The files are taken in the order given (by path, so that the files of one folder, which share the most
headers, stay together); each goes into the first batch of fewer than SIZE files that it joins without a
clash, or starts a new one. A clash never needs a rename: the two files just land in different batches.

The scans of the files are kept in CACHE (by path, size and modification time), so that the configure
step, which calls this once per target, reads the tree once.

Usage: plan_unity_batches.py --root DIR --size N --cache FILE INPUT OUTPUT
INPUT has one source path (from the top of the tree) a line; OUTPUT gets "batch-number<TAB>path" lines.
"""
import argparse
import os
import pickle
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_unity_names as cun  # noqa: E402


class ScanCache:
    def __init__(self, path):
        self.path = path
        self.entries = {}
        self.dirty = False
        try:
            with open(path, "rb") as f:
                self.entries = pickle.load(f)
        except (OSError, EOFError, pickle.UnpicklingError, AttributeError):
            self.entries = {}

    def scan(self, root, rel):
        full = os.path.join(root, rel)
        st = os.stat(full)
        key = (st.st_size, st.st_mtime_ns)
        hit = self.entries.get(rel)
        if hit and hit[0] == key:
            return hit[1]
        info = cun.scan(full)
        self.entries[rel] = (key, info)
        self.dirty = True
        return info

    def save(self):
        if self.dirty:
            tmp = self.path + ".tmp"
            with open(tmp, "wb") as f:
                pickle.dump(self.entries, f)
            os.replace(tmp, self.path)


def header_functions(root, cache):
    declared_in = {}
    for top in ("src", "tests"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(".h"):
                    rel = os.path.relpath(os.path.join(folder, name), root)
                    for func in cache.scan(root, rel).funcs:
                        declared_in.setdefault(func, []).append(rel)
    return declared_in


def plan(files, size, infos, declared_in):
    """Batches (lists of paths) for FILES in order, none with a clash."""
    batches = []
    for rel in files:
        for batch in batches:
            if len(batch) < size and not cun.batch_problems("", [infos[f] for f in batch + [rel]], declared_in):
                batch.append(rel)
                break
        else:
            batches.append([rel])
    return batches


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", required=True)
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("input")
    ap.add_argument("output")
    args = ap.parse_args()
    with open(args.input, encoding="utf-8") as f:
        files = [line.strip() for line in f if line.strip()]
    cache = ScanCache(args.cache)
    infos = {rel: cache.scan(args.root, rel) for rel in files}
    declared_in = header_functions(args.root, cache)
    batches = plan(files, max(1, args.size), infos, declared_in)
    cache.save()
    with open(args.output, "w", encoding="utf-8") as f:
        for index, batch in enumerate(batches):
            for rel in batch:
                f.write(f"{index}\t{rel}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
