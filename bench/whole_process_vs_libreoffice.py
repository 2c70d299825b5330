#!/usr/bin/env python3
"""Whole-process times and peak memories of doctool against LibreOffice on one long document.

Run by hand after a build (LibreOffice takes a few minutes on a 1,000-page document):

    python3 bench/whole_process_vs_libreoffice.py [--document DOC.rtf] [--runs 3] [--only dump,pdf]
        [--doctool build/tests/doctool] [--soffice soffice] [--keep]

Without --document it writes the long benchmark document (1,000 pages) with the benchmarks' own
generator (build/bench/bench_make_long_rtf, the document the in-process reading benchmark reads).

In one run, for the same file, it times as whole processes:

    doctool dump DOC                  beside  soffice --convert-to odt   (reading and writing it out)
                                      and     soffice --convert-to rtf
    doctool convert DOC OUT.rtf       beside  soffice --convert-to rtf
    doctool convert DOC OUT.pdf       beside  soffice --convert-to pdf
    doctool render DOC OUTDIR         beside  soffice --convert-to pdf   (every page as a picture;
                                              LibreOffice's nearest whole-document counterpart)
    doctool dump DOC.odt              beside  soffice --convert-to txt DOC.odt   (the same document
                                              saved once as ODT by LibreOffice before the runs)

With --as-doc the document is first saved as DOC by LibreOffice, and the DOC is what both programs
read; doctool dump then also stands beside soffice --convert-to txt.

Each command runs --runs times, the two programs in turn (ours, theirs, ours, theirs ...), so that
a machine whose speed drifts during the run slows both alike. Times are wall-clock seconds, user
and system CPU from the kernel's accounting of the finished process (os.wait4), and the peak
memory is the largest resident set of the process or any process it waited for (LibreOffice's
launcher waits for its office process). The medians are printed with the ratios theirs/ours for
time (above 1: we are faster) and ours/theirs for memory (below 1: we use less).

LibreOffice starts with a private profile made by one warm-up conversion first, so the profile's
creation is not counted.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The generator of the long benchmark document: the same document (headings, styled runs, lists,
# tables and notes) that the in-process reading benchmark reads, built with the benchmarks.
GENERATOR = os.path.join(HERE, "..", "build", "bench", "bench_make_long_rtf")


def run_measured(argv, stdout_path):
    """Runs argv to the end; answers (wall seconds, user+sys seconds, peak KiB, exit status)."""
    with open(stdout_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, process.returncode


def write_document(generator, target, pages):
    """Writes the benchmark document; answers a line saying which generator made it.

    Only the benchmarks' own generator makes it: figures measured on another document could not be
    set beside those of the in-process benchmarks."""
    if not os.access(generator, os.X_OK):
        sys.exit("%s is not built (cmake --build build --target bench_make_long_rtf)" % generator)
    if subprocess.run([generator, target, str(pages)]).returncode != 0 or not os.path.exists(target):
        sys.exit("%s could not write %s" % (generator, target))
    return "%d pages from %s" % (pages, os.path.basename(generator))


class Command:
    """One whole-process command with the figures of every run."""

    def __init__(self, name, argv):
        self.name, self.argv = name, argv
        self.runs = []
        self.failures = []

    def run_once(self, work, index):
        log = os.path.join(work, "%s-%d.log" % (self.name.replace(" ", "_").replace("/", "_"), index))
        wall, cpu, peak, status = run_measured(self.argv(), log)
        self.runs.append((wall, cpu, peak))
        if status != 0:
            self.failures.append("run %d of %s exited with %d (see %s)" % (index + 1, self.name, status, log))

    def medians(self):
        return tuple(statistics.median(r[i] for r in self.runs) for i in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doctool", default=os.path.join(HERE, "..", "build", "tests", "doctool"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--document", help="the RTF document to use (default: generate one)")
    parser.add_argument("--generator", default=GENERATOR, help="the long-document generator (bench_make_long_rtf)")
    parser.add_argument("--pages", type=int, default=1000, help="pages of the generated document")
    parser.add_argument("--runs", type=int, default=3, help="runs of each command (the median is printed)")
    parser.add_argument("--only", help="comma-separated task names to run (dump,rtf,pdf,render,odtdump)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder and print its path")
    parser.add_argument("--as-doc", action="store_true",
                        help="save the document as DOC with LibreOffice first and time reading that "
                             "(doctool dump beside soffice --convert-to txt)")
    args = parser.parse_args()
    doctool = os.path.abspath(args.doctool)
    if not os.access(doctool, os.X_OK):
        sys.exit("doctool not found at %s: build first (bash scripts/build.sh)" % doctool)
    if not shutil.which(args.soffice) and not os.access(args.soffice, os.X_OK):
        sys.exit("LibreOffice (soffice) not found: install libreoffice-writer-nogui or give --soffice")

    work = tempfile.mkdtemp(prefix="velwholebench-")
    os.chmod(work, 0o700)
    if args.document:
        doc = os.path.abspath(args.document)
        origin = "given"
    else:
        doc = os.path.join(work, "long.rtf")
        origin = write_document(os.path.abspath(args.generator), doc, args.pages)
    profile = "file://" + os.path.join(work, "lo-profile")
    lo_out = os.path.join(work, "lo")
    os.mkdir(lo_out)
    if args.as_doc:
        # LibreOffice saves the document as DOC (this also makes its profile, so it is not counted).
        subprocess.call([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "doc",
                         "--outdir", work, doc], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        doc = os.path.join(work, os.path.splitext(os.path.basename(doc))[0] + ".doc")
        if not os.path.exists(doc):
            sys.exit("LibreOffice could not save the document as DOC")
        origin += ", saved as DOC by LibreOffice"

    def soffice(fmt, source=None):
        return lambda: [args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", fmt,
                        "--outdir", lo_out, source or doc]

    # The document as LibreOffice saves it as ODT, made once before the runs when a task reads it.
    odt_folder = os.path.join(work, "odt")
    odt_doc = os.path.join(odt_folder, os.path.splitext(os.path.basename(doc))[0] + ".odt")

    def render():
        folder = os.path.join(work, "pages")
        shutil.rmtree(folder, ignore_errors=True)
        return [doctool, "render", doc, folder]

    ours = {
        "dump": Command("doctool dump", lambda: [doctool, "dump", doc]),
        "rtf": Command("doctool convert rtf", lambda: [doctool, "convert", doc, os.path.join(work, "ours.rtf")]),
        "pdf": Command("doctool convert pdf", lambda: [doctool, "convert", doc, os.path.join(work, "ours.pdf")]),
        "render": Command("doctool render", render),
        "odtdump": Command("doctool dump odt", lambda: [doctool, "dump", odt_doc]),
    }
    theirs = {
        "odt": Command("soffice odt", soffice("odt")),
        "rtf": Command("soffice rtf", soffice("rtf")),
        "pdf": Command("soffice pdf", soffice("pdf")),
        "txt": Command("soffice txt", soffice("txt")),
        "odttxt": Command("soffice txt of odt", soffice("txt:Text (encoded):UTF8", odt_doc)),
    }
    # Each of ours beside LibreOffice's counterparts: dump reads the whole document and writes its
    # text out, as a conversion to ODT or RTF does; LibreOffice has no picture of every page, so
    # render stands beside its PDF export.
    pairs = [("dump", "odt"), ("dump", "rtf"), ("rtf", "rtf"), ("pdf", "pdf"), ("render", "pdf"),
             ("odtdump", "odttxt")]
    if args.as_doc:
        pairs = [("dump", "txt")] + pairs
    if args.only:
        wanted = set(args.only.split(","))
        pairs = [p for p in pairs if p[0] in wanted]
    order = []
    for a, b in pairs:
        for command in (ours[a], theirs[b]):
            if command not in order:
                order.append(command)

    # LibreOffice makes its profile on the first start; that start is not counted.
    warm = os.path.join(work, "warm.rtf")
    with open(warm, "w") as f:
        f.write(r"{\rtf1 warm-up\par}")
    subprocess.call([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                     "--outdir", lo_out, warm], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    if any(a == "odtdump" for a, _ in pairs):
        os.mkdir(odt_folder)
        subprocess.call([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "odt",
                         "--outdir", odt_folder, doc], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not os.path.exists(odt_doc):
            sys.exit("LibreOffice did not save %s as ODT" % doc)

    # Ours and theirs take turns, so that a drift in the machine's speed slows both alike.
    for index in range(args.runs):
        for command in order:
            command.run_once(work, index)

    print("document: %s (%.1f MB, %s)" % (doc, os.path.getsize(doc) / 1e6, origin))
    print("medians of %d run(s) each, whole process; LibreOffice: %s" % (args.runs, args.soffice))
    print("%-20s %10s %10s %10s" % ("command", "wall s", "cpu s", "peak MiB"))
    for command in order:
        wall, cpu, peak = command.medians()
        print("%-20s %10.3f %10.3f %10.1f" % (command.name, wall, cpu, peak / 1024))
    print()
    print("%-42s %10s %10s %10s" % ("ours beside LibreOffice", "speed x", "cpu x", "memory"))
    for a, b in pairs:
        mine, other = ours[a].medians(), theirs[b].medians()
        speed = other[0] / mine[0] if mine[0] > 0 else float("nan")
        cpu = other[1] / mine[1] if mine[1] > 0 else float("nan")
        memory = mine[2] / other[2] if other[2] > 0 else float("nan")
        print("%-42s %10.1f %10.1f %10.3f" % ("%s / %s" % (ours[a].name, theirs[b].name), speed, cpu, memory))
    print("speed x: LibreOffice's wall time / ours; cpu x: the same for user+system CPU time (steadier on a")
    print("busy machine); memory: our peak / LibreOffice's")
    pages = os.path.join(work, "pages")
    if os.path.isdir(pages):
        print("doctool render wrote %d page pictures" % len([n for n in os.listdir(pages) if n.endswith(".png")]))
    failures = [f for c in order for f in c.failures]
    for failure in failures:
        print("FAILED:", failure)
    if args.keep or failures:
        print("work folder kept:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
