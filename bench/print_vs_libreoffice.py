#!/usr/bin/env python3
"""Printing a generated 1,000-page document to a CUPS queue, whole process, against LibreOffice.

Run by hand after a build (it takes a few minutes; needs cups-daemon, cups-client, xvfb):

    python3 bench/print_vs_libreoffice.py [--program build/src/velmoria] [--pages 1000] [--runs 3]

It writes the document of pdf_export_vs_libreoffice.py, starts a print server of its own (cupsd on a
free local port, its own configuration and folders, one raw queue whose backend keeps each job),
then times `velmoria -pt DOC QUEUE` (the program prints the document to the queue without a dialog
and quits; off screen) and `soffice --headless --pt QUEUE DOC` under /usr/bin/time -v, both
pointed at that server through CUPS_SERVER. It prints for each: wall time until the program ended,
CPU time (user + system), peak memory, when its job reached the queue's backend (seconds from the
program's start), the job's kind (PDF or PostScript) and page count: the medians of --runs runs that
alternate between the two programs, then the ratios. LibreOffice finds the queue through CUPS_SERVER
alone (the queue is the server's default too) and sends its job as PDF.
The goal: about the PDF export's lead over LibreOffice (some 10 times faster), the sheets streamed
(memory far below LibreOffice's).

LibreOffice needs its printing build (Debian's libreoffice-core, not libreoffice-core-nogui). One
built without CUPS knows no printers at all:
its --pt loads and lays out the document and ends without a job, and its print-to-file writes
nothing. The script then says so, and its time is not a printing time; point --soffice at a
LibreOffice with printing to compare the whole road.
"""
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import libreoffice_profile
from pdf_export_vs_libreoffice import make_rtf, pages_of

QUEUE = "VelBenchQueue"
# Keeps each job as job-N.prn (whatever its kind) with the time it reached the backend in job-N.time.
BACKEND = """#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#keep:}"
date +%s.%N > "$out/job-$1.time"
if [ -n "$6" ]; then cat "$6" > "$out/job-$1.part"; else cat > "$out/job-$1.part"; fi
mv "$out/job-$1.part" "$out/job-$1.prn"
exit 0
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_cupsd(root):
    """A private cupsd; answers (process, server address)."""
    for sub in ("etc", "bin/backend", "bin/filter", "cache", "state", "spool", "tmp", "log", "jobs"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    os.chmod(root, 0o755)
    os.symlink("/usr/lib/cups/daemon", os.path.join(root, "bin", "daemon"))
    backend = os.path.join(root, "bin", "backend", "keep")
    with open(backend, "w") as f:
        f.write(BACKEND)
    os.chmod(backend, 0o700)
    port = free_port()
    with open(os.path.join(root, "etc", "cupsd.conf"), "w") as f:
        f.write("Listen 127.0.0.1:%d\nLogLevel warn\nAccessLogLevel all\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n" % port)
    with open(os.path.join(root, "etc", "cups-files.conf"), "w") as f:
        f.write("".join("%s %s/%s\n" % (k, root, v) for k, v in (
            ("ServerRoot", "etc"), ("ServerBin", "bin"), ("CacheDir", "cache"), ("StateDir", "state"),
            ("RequestRoot", "spool"), ("TempDir", "tmp"), ("AccessLog", "log/access_log"),
            ("ErrorLog", "log/error_log"), ("PageLog", "log/page_log"))) + "User lp\nGroup lp\nSystemGroup root\n")
    cupsd = subprocess.Popen(["cupsd", "-f", "-c", os.path.join(root, "etc", "cupsd.conf"),
                              "-s", os.path.join(root, "etc", "cups-files.conf")])
    server = "127.0.0.1:%d" % port
    for _ in range(50):
        if subprocess.call(["lpadmin", "-h", server, "-p", QUEUE, "-E", "-v", "keep:" + os.path.join(root, "jobs")],
                           stderr=subprocess.DEVNULL) == 0:
            subprocess.check_call(["lpadmin", "-h", server, "-d", QUEUE])
            return cupsd, server
        time.sleep(0.2)
    cupsd.terminate()
    raise SystemExit("cupsd did not start")


def timed(argv, log):
    """Runs argv under /usr/bin/time -v; answers (start time, wall seconds, CPU seconds, peak KiB,
    exit status)."""
    start = time.time()
    with open(log, "w") as f:
        status = subprocess.call(["/usr/bin/time", "-v"] + argv, stdout=f, stderr=subprocess.STDOUT)
    text = open(log, errors="replace").read()

    def number(label):
        m = re.search(label + r": ([\d.]+)", text)
        return float(m.group(1)) if m else -1

    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", text)
    seconds = (int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))) if wall else -1
    return (start, seconds, number(r"User time \(seconds\)") + number(r"System time \(seconds\)"),
            int(number(r"Maximum resident set size \(kbytes\)")), status)


def job_kind_and_pages(job):
    """("PDF" or "PostScript", pages) of a kept job: a PDF's pages by pdfinfo, PostScript's by its
    page comments."""
    with open(job, "rb") as f:
        head = f.read(8)
    if head.startswith(b"%PDF"):
        return "PDF", pages_of(job)
    if head.startswith(b"%!"):
        with open(job, "rb") as f:
            return "PostScript", sum(1 for line in f if line.startswith(b"%%Page:"))
    return "other", -1


def kept_jobs(folder):
    """The kept jobs, by job number: (path, time it reached the backend)."""
    jobs = []
    for name in os.listdir(folder):
        m = re.fullmatch(r"job-(\d+)\.prn", name)
        if m:
            with open(os.path.join(folder, "job-%s.time" % m.group(1))) as f:
                jobs.append((int(m.group(1)), os.path.join(folder, name), float(f.read())))
    return [(path, arrived) for _, path, arrived in sorted(jobs)]


def wait_for_jobs(folder, count, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        jobs = kept_jobs(folder)
        if len(jobs) >= count:
            return jobs
        time.sleep(0.2)
    return kept_jobs(folder)


def requests_since(access_log, offset):
    """The IPP operations the server logged after `offset` bytes of its access log."""
    with open(access_log, errors="replace") as f:
        f.seek(offset)
        return re.findall(r'" \d+ \d+ ([\w-]+) ', f.read())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "src", "velmoria"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3, help="runs of each program, alternating (medians are printed)")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velprintbench-")
    doc = os.path.join(work, "bench.rtf")
    with open(doc, "w", encoding="latin-1") as f:
        f.write(make_rtf(args.pages))
    cupsd, server = start_cupsd(os.path.join(work, "cups"))
    try:
        os.environ["CUPS_SERVER"] = server
        for sub in ("config", "data", "run", "tmp"):
            os.makedirs(os.path.join(work, "home", sub), mode=0o700)
        # A program that has run before, as a user's is: the first run's greeting would wait at quit.
        os.makedirs(os.path.join(work, "home", "config", "velmoria"))
        with open(os.path.join(work, "home", "config", "velmoria", "Velmoria.ini"), "w") as f:
            f.write("[General]\nRunCount=1\n")
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "home", "config"),
                   XDG_DATA_HOME=os.path.join(work, "home", "data"), XDG_RUNTIME_DIR=os.path.join(work, "home", "run"),
                   TMPDIR=os.path.join(work, "home", "tmp"), QT_QPA_PLATFORM="offscreen")
        os.environ.update(env)
        profile = libreoffice_profile.profile_url(os.path.join(work, "lo-profile"))
        print(libreoffice_profile.prepare(args.soffice, os.path.join(work, "lo-profile"), work))
        jobs = os.path.join(work, "cups", "jobs")

        access_log = os.path.join(work, "cups", "log", "access_log")
        # The runs alternate between the two programs, so a change in the machine's load falls on both.
        rows = {"velmoria": [], "libreoffice": []}
        lo_sent_nothing = False
        for run in range(args.runs):
            before = len(kept_jobs(jobs))
            ours = timed([args.program, "-pt", doc, QUEUE], os.path.join(work, "ours-%d.log" % run))
            got = wait_for_jobs(jobs, before + 1, 120)
            rows["velmoria"].append((ours, got[before] if len(got) > before else None))
            logged = os.path.getsize(access_log)
            before = len(got)
            theirs = timed([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--pt", QUEUE, doc],
                           os.path.join(work, "lo-%d.log" % run))
            # LibreOffice hands its job over before it ends; the server may still be taking it in.
            got = wait_for_jobs(jobs, before + 1, 30)
            rows["libreoffice"].append((theirs, got[before] if len(got) > before else None))
            if len(got) <= before:
                lo_sent_nothing = True
                lo_requests = requests_since(access_log, logged)
        print("document: %s (%.1f MB RTF); medians of %d runs" % (doc, os.path.getsize(doc) / 1e6, args.runs))
        print("%-12s %9s %9s %9s %10s %11s %6s" % ("", "wall s", "CPU s", "peak MiB", "job at s", "job", "pages"))
        medians = {}
        for name, runs in rows.items():
            wall, cpu, kib = (statistics.median(r[0][i] for r in runs) for i in (1, 2, 3))
            arrived = [job[1] - start for (start, *_), job in runs if job]
            failed = [r[0][4] for r in runs if r[0][4] != 0]
            last_job = next((job for _, job in reversed(runs) if job), None)
            kind, pages = job_kind_and_pages(last_job[0]) if last_job else ("none", -1)
            medians[name] = (wall, cpu, kib)
            print("%-12s %9.2f %9.2f %9.1f %10s %11s %6d%s" % (
                name, wall, cpu, kib / 1024, "%.2f" % statistics.median(arrived) if arrived else "-", kind, pages,
                "  (exit %s)" % failed if failed else ""))
            print("%-12s %s" % ("", "  wall per run: " + " ".join("%.2f" % r[0][1] for r in runs)
                                + "; CPU per run: " + " ".join("%.2f" % r[0][2] for r in runs)))
        if lo_sent_nothing:
            asked = sorted(set(lo_requests))
            print("LibreOffice sent no job to the print server in at least one run (it asked the server for: %s). "
                  "A LibreOffice built without CUPS knows no printers: its --pt only loads and lays out the "
                  "document, so its time is not a printing time. Give --soffice a LibreOffice with printing."
                  % (", ".join(asked) if asked else "nothing"))
        ours, theirs = medians["velmoria"], medians["libreoffice"]
        if min(ours) > 0 and theirs[2] > 0:
            print("speed: %.1f x LibreOffice's wall time, %.1f x its CPU time; memory: %.2f of LibreOffice's peak"
                  % (theirs[0] / ours[0], theirs[1] / ours[1], ours[2] / theirs[2]))
    finally:
        cupsd.terminate()
        cupsd.wait()
        if os.environ.get("VEL_KEEP_BENCH"):
            print("work folder kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
