#!/usr/bin/env python3
"""PDF export of a generated 1,000-page document, whole process, against LibreOffice in the same run.

Run by hand after a build (it takes a minute or two):

    python3 bench/pdf_export_vs_libreoffice.py [--doctool build/tests/doctool] [--pages 1000]

It writes an RTF document of about the asked number of letter pages (paragraphs of plain, bold,
italic and coloured text, a heading every 24 paragraphs, a small table every 60 and the same JPEG
picture every 120), then times `doctool convert DOC.rtf OURS.pdf` and
`soffice --headless --convert-to pdf` (with a private profile that has recorded LibreOffice's version,
as a user's installed copy has, so that no start reruns its graphics self-test; see
libreoffice_profile.py) under /usr/bin/time -v, and prints both wall times, both peak
memories (maximum resident set size), the ratios, and the page counts pdfinfo reads from both files.
The goal: the export at least 10 times faster than LibreOffice with at most half its memory.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

import libreoffice_profile

WORDS = ("the quick brown fox jumps over a lazy dog while letters and paragraphs of ordinary prose "
         "fill the page caf\\'e9 na\\'efve Stra\\'dfe with numbers 1234 and more words to wrap").split()

# A 16 x 8 JPEG (a colour gradient), stored once however often it is placed.
JPEG_HEX = None


def jpeg_hex():
    """A tiny baseline JPEG made by LibreOffice's own tools is not at hand; the corpus has one."""
    here = os.path.dirname(os.path.abspath(__file__))
    corpus = os.path.join(here, "..", "..", "shared", "corpus", "libreoffice", "rtf", "image.rtf")
    with open(corpus, "r", encoding="latin-1") as f:
        text = f.read()
    m = re.search(r"\\jpegblip[^ ]* ?([0-9a-fA-F\s]+)\}", text)
    return re.sub(r"\s", "", m.group(1)) if m else None


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def make_rtf(pages):
    rng = random.Random(20261214)
    paragraphs = pages * 11  # about eleven four-line paragraphs fill a letter page at 11 points
    picture = jpeg_hex()
    out = [r"{\rtf1\ansi\deff0{\fonttbl{\f0\froman Liberation Serif;}{\f1\fswiss Liberation Sans;}}",
           r"{\colortbl;\red0\green0\blue0;\red192\green0\blue0;}",
           r"{\info{\title Generated benchmark document}{\author Velmoria bench}}",
           r"\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440\fs22"]
    for p in range(paragraphs):
        if p % 24 == 0:
            out.append(r"\pard\outlinelevel0\sb240\sa120\f1\fs32\b Chapter %d\b0\fs22\f0\par" % (p // 24 + 1))
        if p % 60 == 30:
            for row in range(3):
                out.append(r"\trowd\trgaph108\cellx3000\cellx6000\cellx9000")
                for cell in range(3):
                    out.append(r"\pard\intbl %s\cell" % sentence(rng, 3))
                out.append(r"\row")
        if picture and p % 120 == 60:
            out.append(r"\pard {\pict\jpegblip\picwgoal2880\pichgoal1440 %s}\par" % picture)
        runs = [sentence(rng, 18), r"{\b %s}" % sentence(rng, 4), sentence(rng, 14),
                r"{\i %s}" % sentence(rng, 5), r"{\cf2 %s}" % sentence(rng, 3), sentence(rng, 16)]
        out.append(r"\pard\sa120 " + " ".join(runs) + r"\par")
    out.append("}")
    return "\n".join(out)


def timed(argv, log):
    """Runs argv under /usr/bin/time -v; answers (seconds, peak KiB, exit status)."""
    with open(log, "w") as f:
        status = subprocess.call(["/usr/bin/time", "-v"] + argv, stdout=f, stderr=subprocess.STDOUT)
    text = open(log).read()
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)", text)
    seconds = (int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))) if wall else -1
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    return seconds, int(peak.group(1)) if peak else -1, status


def pages_of(pdf):
    try:
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        m = re.search(r"Pages:\s+(\d+)", info)
        return int(m.group(1)) if m else -1
    except OSError:
        return -1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doctool", default=os.path.join(here, "..", "build", "tests", "doctool"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--keep", action="store_true", help="keep the work folder and print its path")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velpdfbench-")
    os.chmod(work, 0o700)
    doc = os.path.join(work, "bench.rtf")
    with open(doc, "w", encoding="latin-1") as f:
        f.write(make_rtf(args.pages))
    profile = libreoffice_profile.profile_url(os.path.join(work, "lo-profile"))
    lo_out = os.path.join(work, "lo")
    os.mkdir(lo_out)

    # LibreOffice runs as a user's installed copy runs: its profile has recorded the product version,
    # so no start reruns the graphics self-test (checked by timing a one-line conversion).
    print(libreoffice_profile.prepare(args.soffice, os.path.join(work, "lo-profile"), work))

    ours_pdf = os.path.join(work, "ours.pdf")
    ours = timed([args.doctool, "convert", doc, ours_pdf], os.path.join(work, "ours.log"))
    theirs = timed([args.soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf",
                    "--outdir", lo_out, doc], os.path.join(work, "lo.log"))
    lo_pdf = os.path.join(lo_out, "bench.pdf")

    print("document: %s (%.1f MB RTF)" % (doc, os.path.getsize(doc) / 1e6))
    print("%-12s %10s %12s %8s %10s" % ("", "seconds", "peak MiB", "pages", "PDF MB"))
    for name, (sec, kib, status), pdf in (("velmoria", ours, ours_pdf), ("libreoffice", theirs, lo_pdf)):
        size = os.path.getsize(pdf) / 1e6 if os.path.exists(pdf) else float("nan")
        print("%-12s %10.2f %12.1f %8d %10.2f%s" % (name, sec, kib / 1024, pages_of(pdf), size,
                                                     "" if status == 0 else "  (exit %d)" % status))
    if ours[0] > 0 and ours[1] > 0:
        speed = theirs[0] / ours[0]
        memory = ours[1] / theirs[1]
        print("speed: %.1f x LibreOffice's; memory: %.2f of LibreOffice's peak" % (speed, memory))
        print("goal (10 x faster, at most half the memory): %s" % ("met" if speed >= 10 and memory <= 0.5 else "not met"))
    if args.keep:
        print("work folder kept:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ours[2] == 0 and theirs[2] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
