#!/usr/bin/env python3
"""Splits the sources of one target into compile batches (cmake/VelUnity.cmake) in which no two files
clash by the rules of check_unity_names.py.

The files are taken in the order given (by path, so that the files of one folder, which share the most
headers, stay together); each goes into the first batch of fewer than SIZE files that it joins without a
clash (at its end, or else at its front), or starts a new one. A clash never needs a rename: the two files just land in different batches.

The scans of the files are kept in the folder CACHE (by path, size and modification time), so that the
configure step, which calls this once per target, reads each file once.

Usage: plan_unity_batches.py --root DIR --size N --cache FOLDER INPUT OUTPUT
INPUT has one source path (from the top of the tree) a line; OUTPUT gets "batch-number<TAB>path" lines.
"""
import argparse
import os
import pickle
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_unity_names as cun  # noqa: E402


class ScanCache:
    """Scans kept in a folder, one file for each source and one for the functions of all headers."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        # A scan kept by another version of the reader is read again.
        st = os.stat(cun.__file__)
        self.version = (st.st_size, st.st_mtime_ns)

    def _load(self, name, key):
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                stored_key, value = pickle.load(f)
            if stored_key == key:
                return value
        except (OSError, EOFError, pickle.UnpicklingError, AttributeError, ValueError):
            pass
        return None

    def _store(self, name, key, value):
        path = os.path.join(self.folder, name)
        with open(path + ".tmp", "wb") as f:
            pickle.dump((key, value), f)
        os.replace(path + ".tmp", path)

    def scan(self, root, rel):
        st = os.stat(os.path.join(root, rel))
        key = (st.st_size, st.st_mtime_ns, self.version)
        name = rel.replace("/", "%") + ".scan"
        info = self._load(name, key)
        if info is None:
            info = cun.scan(os.path.join(root, rel))
            self._store(name, key, info)
        return info

    def header_functions(self, root):
        headers = []
        folders = ["src", "tests"]
        while folders:
            folder = folders.pop()
            with os.scandir(os.path.join(root, folder)) as entries:
                for entry in entries:
                    rel = folder + "/" + entry.name
                    if entry.is_dir(follow_symlinks=False):
                        folders.append(rel)
                    elif entry.name.endswith(".h"):
                        st = entry.stat()
                        headers.append((rel, st.st_size, st.st_mtime_ns))
        headers.sort()
        headers.append(self.version)
        index = self._load("headers.scan", headers)
        if index is None:
            index = cun.HeaderIndex()
            for rel, _, _ in headers[:-1]:
                index.add(rel, cun.scan(os.path.join(root, rel)))
            self._store("headers.scan", headers, index)
        return index


def plan(files, size, infos, headers):
    """Batches (lists of paths) for FILES in order, none with a clash."""
    def fits(batch):
        return not cun.batch_problems("", [infos[f] for f in batch], headers)

    batches = []
    for rel in files:
        for batch in batches:
            if len(batch) >= size:
                continue
            # At the end, or else at the front: a file without a `using namespace` may come before
            # the files that have one, not after them.
            if fits(batch + [rel]):
                batch.append(rel)
                break
            if fits([rel] + batch):
                batch.insert(0, rel)
                break
        else:
            batches.append([rel])
    return batches


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", required=True)
    ap.add_argument("--size", type=int, required=True)
    ap.add_argument("--cache", required=True, help="folder of the kept scans")
    ap.add_argument("input")
    ap.add_argument("output")
    args = ap.parse_args()
    with open(args.input, encoding="utf-8") as f:
        files = [line.strip() for line in f if line.strip()]
    cache = ScanCache(args.cache)
    infos = {rel: cache.scan(args.root, rel) for rel in files}
    batches = plan(files, max(1, args.size), infos, cache.header_functions(args.root))
    with open(args.output, "w", encoding="utf-8") as f:
        for index, batch in enumerate(batches):
            for rel in batch:
                f.write(f"{index}\t{rel}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
