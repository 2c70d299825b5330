#!/usr/bin/env python3
"""Whole-process times and peak memories of doctool against LibreOffice, RTF and DOCX, 100 to 5,000 pages.

Run by hand after a build (LibreOffice takes minutes on the 5,000-page document):

    python3 bench/whole_process_vs_libreoffice.py [--pages 100,1000,5000] [--formats rtf,docx]
        [--runs 3] [--only open,roundtrip,todoc,pdf,render,text,epub,html] [--document DOC] [--lo-profile DIR]
        [--doctool build/tests/doctool] [--baseline OLD/doctool] [--soffice soffice] [--keep]
        [--inputs DIR] [--lo-figures FILE [--libreoffice-only]]

For each page count it writes the long benchmark document with the benchmarks' own generator
(build/bench/bench_make_long_rtf, the document the in-process reading benchmark reads) and has
LibreOffice save it as DOCX once (the DOCX input is LibreOffice's DOCX of it). --document times one
given file instead (RTF, DOCX, DOC or ODT, by its extension). For each input it times, as whole
processes:

    open       doctool dump DOC                beside  soffice --convert-to txt  (reading the whole
                                                       document, writing out only its text)
    roundtrip  doctool convert DOC OUT.<same>  beside  soffice --convert-to <same format>
    todoc      doctool convert DOC OUT.doc     beside  soffice --convert-to doc  (any input saved as
                                                       a Word 97-2003 binary document)
    pdf        doctool convert DOC OUT.pdf     beside  soffice --convert-to pdf
    render     doctool render DOC OUTDIR       beside  soffice --convert-to pdf  (every page as a
                                                       picture; LibreOffice's nearest counterpart)

and, when --only names them, the exports that need no pages:

    text       doctool convert DOC OUT.txt     beside  soffice --convert-to txt
    epub       doctool convert DOC OUT.epub    beside  soffice --convert-to epub
    html       doctool convert DOC OUT.html    beside  soffice --convert-to html

LibreOffice's runs take most of the time (minutes per command at 5,000 pages) and do not change from
one build of ours to the next: --lo-figures keeps them in a JSON file, by input (label and size) and
command, and a later run with the same file times only our commands where the file already holds
--runs runs of LibreOffice's; --libreoffice-only times LibreOffice's commands alone into that file.

LibreOffice runs as a user's installed copy runs: in a private profile that has recorded the product
version, so that it does not rerun its graphics self-test on every start (see libreoffice_profile.py);
the profile is checked by timing a one-line conversion first, and that line is printed.

Each command runs --runs times, the two programs in turn (ours, theirs, ours, theirs ...), so that a
machine whose speed drifts during the run slows both alike. Times are wall-clock seconds, user and
system CPU from the kernel's accounting of the finished process (os.wait4), and the peak memory is the
largest resident set of the process or any process it waited for (LibreOffice's launcher waits for its
office process). The medians are printed, with the fastest run of each program and the machine's load
average as the runs started, with the ratios theirs/ours for time (above 1: we are faster)
and ours/theirs for memory (below 1: we use less), the peak memory per byte of input for both, and,
when more than one page count ran, how our time and memory grow from one count to the next.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import libreoffice_profile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "build", "bench", "bench_make_long_rtf")
TASKS = ("open", "roundtrip", "todoc", "pdf", "render", "text", "epub", "html")
# The tasks run when --only names none.
DEFAULT_TASKS = ("open", "roundtrip", "todoc", "pdf", "render")
# The formats doctool writes back: a round trip is timed only for these.
WRITABLE = ("rtf", "docx", "doc")


def run_measured(argv, stdout_path):
    """Runs argv to the end; answers (wall seconds, user+sys seconds, peak KiB, exit status)."""
    with open(stdout_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


class Command:
    """One whole-process command with the figures of every run."""

    def __init__(self, name, argv, work, theirs=False):
        self.name, self.argv, self.work, self.theirs = name, argv, work, theirs
        self.runs = []
        self.loads = []  # the machine's one-minute load average as each run started
        self.failures = []
        self.kept = False  # figures taken from the LibreOffice figures file, not run here

    def run_once(self, index):
        log = os.path.join(self.work, "%s-%d.log" % (self.name.replace(" ", "_").replace("/", "_"), index))
        self.loads.append(os.getloadavg()[0])
        wall, cpu, peak, status = run_measured(self.argv(), log)
        self.runs.append((wall, cpu, peak))
        if status != 0:
            self.failures.append("run %d of %s exited with %d (see %s)" % (index + 1, self.name, status, log))

    def medians(self):
        return tuple(statistics.median(r[i] for r in self.runs) for i in range(3))

    def fastest(self):
        return min(r[0] for r in self.runs)


class Input:
    """One input document and the pairs of commands timed on it."""

    def __init__(self, label, doc, pages, args, doctools, profile, work):
        self.label, self.doc, self.pages = label, doc, pages
        self.size = os.path.getsize(doc)
        self.fmt = os.path.splitext(doc)[1].lstrip(".").lower()
        folder = os.path.join(work, label.replace(" ", "-"))
        os.makedirs(folder, exist_ok=True)
        lo_out = os.path.join(folder, "lo")
        os.makedirs(lo_out, exist_ok=True)

        def soffice(target):
            return lambda: [args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                            target, "--outdir", lo_out, doc]

        def cmd(name, argv, theirs=False):
            return Command("%s %s" % (label, name), argv, folder, theirs)

        def ours(tag, doctool):
            """Our command of each task for one doctool (tag: "" for the one measured, "before" for
            a baseline build)."""
            def render():
                pages_folder = os.path.join(folder, "pages" + tag)
                shutil.rmtree(pages_folder, ignore_errors=True)
                return [doctool, "render", doc, pages_folder]
            out = os.path.join(folder, "ours%s." % tag)
            name = "doctool%s " % ((" " + tag) if tag else "")
            return {"open": cmd(name + "dump", lambda: [doctool, "dump", doc]),
                    "roundtrip": cmd(name + "convert " + self.fmt, lambda: [doctool, "convert", doc, out + self.fmt]),
                    "todoc": cmd(name + "convert doc", lambda: [doctool, "convert", doc, out + "doc"]),
                    "pdf": cmd(name + "convert pdf", lambda: [doctool, "convert", doc, out + "pdf"]),
                    "render": cmd(name + "render", render),
                    "text": cmd(name + "convert txt", lambda: [doctool, "convert", doc, out + "txt"]),
                    "epub": cmd(name + "convert epub", lambda: [doctool, "convert", doc, out + "epub"]),
                    "html": cmd(name + "convert html", lambda: [doctool, "convert", doc, out + "html"])}

        lo_pdf = cmd("soffice pdf", soffice("pdf"), True)
        lo_txt = cmd("soffice txt", soffice("txt:Text (encoded):UTF8"), True)
        theirs = {"open": lo_txt, "roundtrip": cmd("soffice " + self.fmt, soffice(self.fmt), True),
                  "todoc": cmd("soffice doc", soffice("doc"), True), "pdf": lo_pdf, "render": lo_pdf,
                  "text": lo_txt, "epub": cmd("soffice epub", soffice("epub"), True),
                  "html": cmd("soffice html", soffice("html"), True)}
        commands = [ours(tag, tool) for tag, tool in doctools]
        wanted = set(args.only.split(",")) if args.only else set(DEFAULT_TASKS)
        # pairs: (task, our command, LibreOffice's, our baseline command or None)
        self.pairs = []
        for task in TASKS:
            if task in wanted and (task != "roundtrip" or self.fmt in WRITABLE) and (task != "todoc" or self.fmt != "doc"):
                self.pairs.append((task, commands[0][task], theirs[task],
                                   commands[1][task] if len(commands) > 1 else None))
        self.order = []
        for pair in self.pairs:
            for command in pair[1:]:
                if command is not None and command not in self.order \
                        and not (args.libreoffice_only and not command.theirs):
                    self.order.append(command)

    def figure_key(self, command):
        return "%s|%d|%s" % (self.label, self.size, command.name)


class Figures:
    """LibreOffice's runs kept in a JSON file between runs of this script (see --lo-figures)."""

    def __init__(self, path):
        self.path = path
        self.data = {}
        if path and os.path.exists(path):
            with open(path) as f:
                self.data = json.load(f)

    def take(self, inp, runs):
        """Gives LibreOffice's commands of the input the kept runs, when the file has enough."""
        for command in inp.order:
            kept = self.data.get(inp.figure_key(command), [])
            if command.theirs and len(kept) >= runs:
                command.runs = [tuple(r) for r in kept[:runs]]
                command.kept = True

    def keep(self, inp):
        if not self.path:
            return
        for command in inp.order:
            if command.theirs and not command.kept and command.runs and not command.failures:
                self.data[inp.figure_key(command)] = [list(r) for r in command.runs]
        with open(self.path + ".new", "w") as f:
            json.dump(self.data, f, indent=1, sort_keys=True)
        os.replace(self.path + ".new", self.path)


def lo_convert(soffice, profile, source, target, folder):
    """Has LibreOffice save `source` as `target` into `folder` (not timed); answers the new file."""
    subprocess.call([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", target,
                     "--outdir", folder, source], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    made = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + "." + target)
    if not os.path.exists(made):
        sys.exit("LibreOffice could not save %s as %s" % (source, target.upper()))
    return made


def print_header():
    print("%-28s %8s %8s %7s %7s %8s %8s %7s %8s %8s %8s %8s %6s" % (
        "input / task", "ours s", "LO s", "time x", "cpu x", "ours MiB", "LO MiB", "memory",
        "ours B/B", "LO B/B", "ours min", "LO min", "load"))


def print_rows(inp, libreoffice_only=False):
    if libreoffice_only:
        done = []
        for task, _, theirs, _ in inp.pairs:
            if theirs not in done:
                done.append(theirs)
                other = theirs.medians()
                print("%-28s %8s %8.3f %7s %7s %8s %8.1f %7s %8s %8.1f" % (
                    "%s / %s" % (inp.label, task), "-", other[0], "-", "-", "-", other[2] / 1024, "-", "-",
                    other[2] * 1024 / inp.size))
        return
    for task, ours, theirs, before in inp.pairs:
        for command, tag in ((before, " (before)"), (ours, "")):
            if command is None:
                continue
            mine, other = command.medians(), theirs.medians()
            speed = other[0] / mine[0] if mine[0] > 0 else float("nan")
            cpu = other[1] / mine[1] if mine[1] > 0 else float("nan")
            memory = mine[2] / other[2] if other[2] > 0 else float("nan")
            loads = command.loads + theirs.loads
            print("%-28s %8.3f %8.3f %7.1f %7.1f %8.1f %8.1f %7.3f %8.1f %8.1f %8.3f %8.3f %6.1f" % (
                "%s / %s%s" % (inp.label, task, tag), mine[0], other[0], speed, cpu, mine[2] / 1024,
                other[2] / 1024, memory, mine[2] * 1024 / inp.size, other[2] * 1024 / inp.size,
                command.fastest(), theirs.fastest(), statistics.median(loads) if loads else float("nan")))


def print_footer():
    print("time x, cpu x: LibreOffice's wall (CPU) time / ours; memory: our peak / LibreOffice's;")
    print("B/B: peak resident bytes per byte of the input file; min: the fastest run (wall);")
    print("load: the machine's one-minute load average as the row's runs started (median)")


def print_growth(inputs):
    """How our times and memories grow from one page count to the next of the same format."""
    by_format = {}
    for inp in inputs:
        if inp.pages:
            by_format.setdefault(inp.fmt, []).append(inp)
    lines = []
    for fmt, group in by_format.items():
        group.sort(key=lambda i: i.pages)
        for small, large in zip(group, group[1:]):
            pages = large.pages / small.pages
            for (task, ours_small, _, _), (_, ours_large, _, _) in zip(small.pairs, large.pairs):
                a, b = ours_small.medians(), ours_large.medians()
                lines.append("%-5s %-10s %5d -> %5d pages (x%.1f): time x%.2f, memory x%.2f" % (
                    fmt, task, small.pages, large.pages, pages, b[0] / a[0] if a[0] else float("nan"),
                    b[2] / a[2] if a[2] else float("nan")))
    if lines:
        print()
        print("growth of ours (linear: about the page ratio or less)")
        for line in lines:
            print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doctool", default=os.path.join(HERE, "..", "build", "tests", "doctool"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--document", help="one document to time (default: generate them)")
    parser.add_argument("--generator", default=GENERATOR, help="the long-document generator (bench_make_long_rtf)")
    parser.add_argument("--pages", default="100,1000,5000", help="page counts of the generated documents")
    parser.add_argument("--formats", default="rtf,docx",
                        help="inputs per page count: rtf, and LibreOffice's docx, doc or odt of it")
    parser.add_argument("--runs", type=int, default=3, help="runs of each command (the median is printed)")
    parser.add_argument("--only", help="comma-separated tasks to run (%s)" % ",".join(TASKS))
    parser.add_argument("--lo-profile", help="LibreOffice profile folder to make or reuse (default: a new "
                                             "one in the work folder)")
    parser.add_argument("--baseline", help="another doctool (an earlier build) timed beside, its rows "
                                           "marked (before)")
    parser.add_argument("--inputs", help="folder that keeps the generated documents and LibreOffice's "
                                         "conversions of them, reused when already there")
    parser.add_argument("--lo-figures", help="JSON file keeping LibreOffice's runs: taken from it when it "
                                             "holds enough of them, written to it when measured")
    parser.add_argument("--libreoffice-only", action="store_true",
                        help="time LibreOffice's commands alone (into --lo-figures)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder and print its path")
    args = parser.parse_args()
    doctools = [("", os.path.abspath(args.doctool))]
    if args.baseline:
        doctools.append(("before", os.path.abspath(args.baseline)))
    if args.libreoffice_only and not args.lo_figures:
        sys.exit("--libreoffice-only keeps its figures in the file --lo-figures names")
    for _, doctool in doctools:
        if not args.libreoffice_only and not os.access(doctool, os.X_OK):
            sys.exit("doctool not found at %s: build first (bash scripts/build.sh)" % doctool)
    if not shutil.which(args.soffice) and not os.access(args.soffice, os.X_OK):
        sys.exit("LibreOffice (soffice) not found: install libreoffice-writer-nogui or give --soffice")

    work = tempfile.mkdtemp(prefix="velwholebench-")
    os.chmod(work, 0o700)
    profile_folder = os.path.abspath(args.lo_profile or os.path.join(work, "lo-profile"))
    profile = libreoffice_profile.profile_url(profile_folder)
    check = libreoffice_profile.prepare(args.soffice, profile_folder, work)

    figures = Figures(args.lo_figures and os.path.abspath(args.lo_figures))

    print(check)
    print("medians of %d run(s) each, whole processes" % args.runs)
    if args.lo_figures:
        print("LibreOffice's runs kept in", os.path.abspath(args.lo_figures))
    print()
    print_header()
    sys.stdout.flush()

    def measure(inp):
        """Times one input (ours and theirs in turn, so that a drift in the machine's speed slows both
        alike) and prints its rows at once: a long run shows its figures as they come."""
        figures.take(inp, args.runs)
        for index in range(args.runs):
            for command in inp.order:
                if not command.kept:
                    command.run_once(index)
        figures.keep(inp)
        print_rows(inp, args.libreoffice_only)
        sys.stdout.flush()
        inputs.append(inp)

    inputs = []
    if args.document:
        measure(Input(os.path.basename(args.document), os.path.abspath(args.document), 0, args, doctools,
                      profile, work))
    else:
        generator = os.path.abspath(args.generator)
        if not os.access(generator, os.X_OK):
            sys.exit("%s is not built (cmake --build build --target bench_make_long_rtf)" % generator)
        for pages in [int(p) for p in args.pages.split(",")]:
            folder = os.path.join(os.path.abspath(args.inputs) if args.inputs else work, "doc-%d" % pages)
            os.makedirs(folder, exist_ok=True)
            rtf = os.path.join(folder, "long%d.rtf" % pages)
            if not os.path.exists(rtf) and (
                    subprocess.run([generator, rtf, str(pages)], stdout=subprocess.DEVNULL).returncode != 0
                    or not os.path.exists(rtf)):
                sys.exit("%s could not write %s" % (generator, rtf))
            for fmt in args.formats.split(","):
                kept = os.path.join(folder, "long%d.%s" % (pages, fmt))
                doc = rtf if fmt == "rtf" else kept if os.path.exists(kept) \
                    else lo_convert(args.soffice, profile, rtf, fmt, folder)
                measure(Input("%s %d" % (fmt, pages), doc, pages, args, doctools, profile, work))

    print_footer()
    for inp in inputs:
        print("input %-12s %s (%.1f MB)" % (inp.label, inp.doc, inp.size / 1e6))
    if not args.libreoffice_only:
        print_growth(inputs)
    failures = [f for inp in inputs for c in inp.order for f in c.failures]
    for failure in failures:
        print("FAILED:", failure)
    if args.keep or failures:
        print("work folder kept:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
