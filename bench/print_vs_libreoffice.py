#!/usr/bin/env python3
"""Printing a generated 1,000-page document to a CUPS queue, whole process, against LibreOffice.

Run by hand after a build (it takes a few minutes; needs cups-daemon, cups-client, xvfb):

    python3 bench/print_vs_libreoffice.py [--program build/src/velmoria] [--pages 1000]

It writes the document of pdf_export_vs_libreoffice.py, starts a print server of its own (cupsd on a
free local port, its own configuration and folders, one raw queue whose backend keeps each job),
then times `velmoria -pt DOC QUEUE` (the program prints the document to the queue without a dialog
and quits; on a virtual display) and `soffice --headless --pt QUEUE DOC` under /usr/bin/time -v, both
pointed at that server through CUPS_SERVER. It prints both wall times (until the job is handed over
and the program has ended), peak memories, the ratios, and the page counts of the two kept jobs.
The goal: about the PDF export's lead over LibreOffice (some 10 times faster), the sheets streamed
(memory far below LibreOffice's).
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import libreoffice_profile
from pdf_export_vs_libreoffice import make_rtf, pages_of, timed

QUEUE = "VelBenchQueue"
BACKEND = """#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#keep:}"
if [ -n "$6" ]; then cat "$6" > "$out/job-$1.part"; else cat > "$out/job-$1.part"; fi
mv "$out/job-$1.part" "$out/job-$1.pdf"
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
        f.write("Listen 127.0.0.1:%d\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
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


def job_pages(job):
    """Pages of a kept job: a PDF's by pdfinfo, a PostScript job's by its page comments."""
    pages = pages_of(job)
    if pages >= 0:
        return pages
    with open(job, "rb") as f:
        return sum(1 for line in f if line.startswith(b"%%Page:"))


def wait_for_jobs(folder, count, seconds=120):
    deadline = time.time() + seconds
    while time.time() < deadline:
        jobs = sorted(f for f in os.listdir(folder) if f.endswith(".pdf"))
        if len(jobs) >= count:
            return [os.path.join(folder, j) for j in jobs]
        time.sleep(0.2)
    return []


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "src", "velmoria"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--pages", type=int, default=1000)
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

        ours = timed([args.program, "-pt", doc, QUEUE], os.path.join(work, "ours.log"))
        ours_job = wait_for_jobs(jobs, 1)
        theirs = timed([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--pt", QUEUE, doc],
                       os.path.join(work, "lo.log"))
        all_jobs = wait_for_jobs(jobs, 2)
        print("document: %s (%.1f MB RTF)" % (doc, os.path.getsize(doc) / 1e6))
        print("%-12s %10s %12s %8s" % ("", "seconds", "peak MiB", "pages"))
        results = (("velmoria", ours, ours_job[0] if ours_job else None),
                   ("libreoffice", theirs, all_jobs[1] if len(all_jobs) > 1 else None))
        for name, (sec, kib, status), job in results:
            print("%-12s %10.2f %12.1f %8d%s" % (name, sec, kib / 1024, job_pages(job) if job else -1,
                                                 "" if status == 0 else "  (exit %d)" % status))
        if ours[0] > 0 and ours[1] > 0 and theirs[1] > 0:
            print("speed: %.1f x LibreOffice's; memory: %.2f of LibreOffice's peak"
                  % (theirs[0] / ours[0], ours[1] / theirs[1]))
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
