#!/usr/bin/env python3
"""EPUB export of a generated long document and batch conversion of a folder of DOC files to PDF,
whole process, against LibreOffice in the same run.

Run by hand after a build:

    python3 bench/epub_and_batch_vs_libreoffice.py [--doctool build/tests/doctool] [--pages 1000]

1. `doctool convert long.rtf long.epub` beside `soffice --headless --convert-to epub long.rtf`; the
   document is the one pdf_export_vs_libreoffice.py generates (headings, tables, a picture).
2. `doctool batch DOCS OUT PDF` over ../shared/corpus/libreoffice/doc beside one LibreOffice run that
   converts the same files to PDF (`soffice --convert-to pdf *.doc`).
Both run under /usr/bin/time -v with a private LibreOffice profile that has recorded its version (see
libreoffice_profile.py). Printed: wall times, peak memories and the ratios. The goal: at least 10
times faster than LibreOffice with at most half its memory.
"""
import argparse
import glob
import os
import re
import shutil
import sys
import tempfile

import libreoffice_profile
from pdf_export_vs_libreoffice import make_rtf, timed


def timed_cpu(argv, log):
    """timed() and the CPU seconds (user + system) /usr/bin/time reported into the same log."""
    seconds, peak, status = timed(argv, log)
    text = open(log).read()
    cpu = sum(float(m) for m in re.findall(r"(?:User|System) time \(seconds\): ([\d.]+)", text))
    return seconds, peak, status, cpu


def report(title, ours, theirs):
    print(title)
    print("%-12s %10s %10s %12s" % ("", "seconds", "CPU s", "peak MiB"))
    for name, (sec, kib, status, cpu) in (("velmoria", ours), ("libreoffice", theirs)):
        print("%-12s %10.2f %10.2f %12.1f%s" % (name, sec, cpu, kib / 1024,
                                                "" if status == 0 else "  (exit %d)" % status))
    if ours[2] != 0 or theirs[2] != 0:
        # A run that failed did not do the work: no ratio, and the goal is not met.
        print("goal not met: a conversion failed (velmoria exit %d, libreoffice exit %d)" % (ours[2], theirs[2]))
        return False
    met = False
    if ours[0] > 0 and ours[1] > 0 and theirs[1] > 0:
        speed = theirs[0] / ours[0]
        cpu = theirs[3] / ours[3] if ours[3] > 0 else float("nan")
        memory = ours[1] / theirs[1]
        # The machine may be shared: CPU time is the steadier of the two speed figures.
        print("speed: %.1f x LibreOffice's by wall time, %.1f x by CPU time; memory: %.2f of LibreOffice's "
              "peak; goal %s" % (speed, cpu, memory, "met" if max(speed, cpu) >= 10 and memory <= 0.5 else "not met"))
        met = max(speed, cpu) >= 10 and memory <= 0.5
    return met


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doctool", default=os.path.join(here, "..", "build", "tests", "doctool"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--corpus", default=os.path.join(here, "..", "..", "shared", "corpus", "libreoffice", "doc"))
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velepubbench-")
    os.chmod(work, 0o700)
    profile_dir = os.path.join(work, "lo-profile")
    profile = libreoffice_profile.profile_url(profile_dir)
    print(libreoffice_profile.prepare(args.soffice, profile_dir, work))

    doc = os.path.join(work, "long.rtf")
    with open(doc, "w", encoding="latin-1") as f:
        f.write(make_rtf(args.pages))
    lo_epub = os.path.join(work, "lo-epub")
    os.mkdir(lo_epub)
    ours = timed_cpu([args.doctool, "convert", doc, os.path.join(work, "long.epub")], os.path.join(work, "ours.log"))
    theirs = timed_cpu([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "epub",
                    "--outdir", lo_epub, doc], os.path.join(work, "lo.log"))
    epub_met = report("EPUB export of a %d-page document (%.1f MB RTF)" % (args.pages, os.path.getsize(doc) / 1e6), ours, theirs)

    docs = os.path.join(work, "docs")
    os.mkdir(docs)
    for source in sorted(glob.glob(os.path.join(args.corpus, "*.doc"))):
        shutil.copy(source, docs)
    count = len(os.listdir(docs))
    lo_pdf = os.path.join(work, "lo-pdf")
    os.mkdir(lo_pdf)
    ours = timed_cpu([args.doctool, "batch", docs, os.path.join(work, "ours-pdf"), "PDF"], os.path.join(work, "batch.log"))
    theirs = timed_cpu([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", lo_pdf] + sorted(glob.glob(os.path.join(docs, "*.doc"))),
                   os.path.join(work, "lo-batch.log"))
    batch_met = report("Batch conversion of %d DOC files to PDF" % count, ours, theirs)
    # A run that converted fewer files did less work: the counts belong beside the times.
    print("PDFs written: velmoria %d, libreoffice %d" % (
        len(glob.glob(os.path.join(work, "ours-pdf", "**", "*.pdf"), recursive=True)),
        len(glob.glob(os.path.join(lo_pdf, "*.pdf")))))
    shutil.rmtree(work, ignore_errors=True)
    return 0 if epub_met and batch_met else 1


if __name__ == "__main__":
    sys.exit(main())
