#!/usr/bin/env python3
"""Replace All of a common word over a generated 1,000-page document, whole process, against
LibreOffice's own replace.

Run by hand after a build (a few minutes):

    python3 bench/replace_vs_libreoffice.py [--doctool build/tests/doctool] [--pages 1000] [--runs 3]

The document is the one pdf_export_vs_libreoffice.py generates (headings, tables, runs of bold, italic
and colour); "fox" is one of its commonest words (about 22 a page) and becomes "wolf". Both sides
open the RTF, replace every occurrence and save the result as RTF:

- ours: `doctool find DOC fox --replace wolf OUT.rtf` (the program's search and replace road, no window);
- LibreOffice: `soffice --headless` running a Basic macro put in its private profile: it opens the
  document hidden, calls replaceAll with a replace descriptor, stores the document as RTF and closes
  it. The macro writes down the milliseconds of its load, its replace alone and its save.

Each run is timed under /usr/bin/time -v (wall, CPU = user + system of the whole process tree, peak
memory); the runs alternate between the two programs and the medians are printed, with each side's
count of replacements (they must agree) and the ratios. Our Replace All alone is timed by velbench
(`--benchmark_filter=BM_ReplaceAllCommonWord`, goal under 0.5 s over 1,000 pages); LibreOffice's alone
is the macro's replace_ms.
"""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import sys
import tempfile
from xml.sax.saxutils import escape

import libreoffice_profile
from pdf_export_vs_libreoffice import make_rtf
from print_vs_libreoffice import timed

MACRO = """Sub ReplaceBench
  Dim hidden(0) As New com.sun.star.beans.PropertyValue
  hidden(0).Name = "Hidden"
  hidden(0).Value = True
  t0 = GetSystemTicks()
  doc = StarDesktop.loadComponentFromURL("{source}", "_blank", 0, hidden())
  t1 = GetSystemTicks()
  descriptor = doc.createReplaceDescriptor()
  descriptor.SearchString = "{word}"
  descriptor.ReplaceString = "{replacement}"
  replaced = doc.replaceAll(descriptor)
  t2 = GetSystemTicks()
  Dim filter(0) As New com.sun.star.beans.PropertyValue
  filter(0).Name = "FilterName"
  filter(0).Value = "Rich Text Format"
  doc.storeToURL("{target}", filter())
  t3 = GetSystemTicks()
  doc.close(True)
  f = FreeFile()
  Open "{times}" For Output As #f
  Print #f, "replaced " & replaced & " load_ms " & (t1 - t0) & " replace_ms " & (t2 - t1) & " save_ms " & (t3 - t2)
  Close #f
End Sub
"""

MODULE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="VelBench" script:language="StarBasic">%s</script:module>
"""

LIBRARY = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false">
%s</library:library>
"""


def basic_string(text):
    """A Basic string literal's inside: quotes doubled."""
    return text.replace('"', '""')


def install_macro(profile_dir, source, target, times, word, replacement):
    """Puts the macro into the profile's Standard library as module VelBench (beside what is there)."""
    library = os.path.join(profile_dir, "user", "basic", "Standard")
    if not os.path.isdir(library):
        raise SystemExit("the LibreOffice profile has no Standard Basic library: %s" % library)
    code = MACRO.format(source=basic_string(pathlib.Path(source).as_uri()),
                        target=basic_string(pathlib.Path(target).as_uri()), times=basic_string(times),
                        word=basic_string(word), replacement=basic_string(replacement))
    with open(os.path.join(library, "VelBench.xba"), "w", encoding="utf-8") as f:
        f.write(MODULE % escape(code))
    index = os.path.join(library, "script.xlb")
    names = []
    if os.path.exists(index):
        with open(index, encoding="utf-8") as f:
            names = re.findall(r'library:element library:name="([^"]+)"', f.read())
    if "VelBench" not in names:
        names.append("VelBench")
    with open(index, "w", encoding="utf-8") as f:
        f.write(LIBRARY % "".join(' <library:element library:name="%s"/>\n' % n for n in names))


def count_of(pattern, text):
    m = re.search(pattern, text)
    return int(m.group(1)) if m else -1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    title, _, rest = __doc__.partition("\n\n")
    parser = argparse.ArgumentParser(description=" ".join(title.split()), epilog=rest,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--doctool", default=os.path.join(here, "..", "build", "tests", "doctool"))
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3, help="runs of each program (medians are printed)")
    parser.add_argument("--word", default="fox")
    parser.add_argument("--replacement", default="wolf")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velreplacebench-")
    os.chmod(work, 0o700)
    try:
        profile_dir = os.path.join(work, "lo-profile")
        print(libreoffice_profile.prepare(args.soffice, profile_dir, work))
        doc = os.path.join(work, "bench.rtf")
        with open(doc, "w", encoding="latin-1") as f:
            f.write(make_rtf(args.pages))
        times = os.path.join(work, "lo-times.txt")
        lo_out = os.path.join(work, "lo-out.rtf")
        install_macro(profile_dir, doc, lo_out, times, args.word, args.replacement)
        macro = "vnd.sun.star.script:Standard.VelBench.ReplaceBench?language=Basic&location=application"

        ours_runs, lo_runs, inside = [], [], []
        ours_count = lo_count = -1
        for run in range(args.runs):
            log = os.path.join(work, "ours-%d.log" % run)
            _, wall, cpu, kib, status = timed([args.doctool, "find", doc, args.word, "--replace", args.replacement,
                                               os.path.join(work, "ours-out.rtf")], log)
            ours_runs.append((wall, cpu, kib, status))
            ours_count = count_of(r"replaced: (\d+)", open(log, errors="replace").read())

            if os.path.exists(times):
                os.remove(times)
            _, wall, cpu, kib, status = timed([args.soffice, "-env:UserInstallation=" + libreoffice_profile.profile_url(
                profile_dir), "--headless", macro], os.path.join(work, "lo-%d.log" % run))
            lo_runs.append((wall, cpu, kib, status))
            if os.path.exists(times):
                text = open(times).read()
                lo_count = count_of(r"replaced (\d+)", text)
                inside.append(tuple(count_of(r"%s_ms (\d+)" % k, text) for k in ("load", "replace", "save")))
            else:
                print("LibreOffice run %d wrote no times (the macro did not run to its end)" % (run + 1))

        def med(rows, i):
            return statistics.median(r[i] for r in rows)

        print("document: %s (%.1f MB RTF, %d pages); %r -> %r; medians of %d runs"
              % (doc, os.path.getsize(doc) / 1e6, args.pages, args.word, args.replacement, args.runs))
        print("%-12s %9s %9s %10s %9s" % ("", "wall s", "CPU s", "peak MiB", "replaced"))
        for name, rows, count in (("velmoria", ours_runs, ours_count), ("libreoffice", lo_runs, lo_count)):
            failed = [r[3] for r in rows if r[3] != 0]
            print("%-12s %9.2f %9.2f %10.1f %9d%s" % (name, med(rows, 0), med(rows, 1), med(rows, 2) / 1024, count,
                                                     "  (exit %s)" % failed if failed else ""))
        if inside:
            print("LibreOffice inside its macro (ms): load %d, replace alone %d, save %d"
                  % tuple(statistics.median(r[i] for r in inside) for i in range(3)))
        if ours_count != lo_count:
            print("the counts of replacements differ: the two runs did not do the same work")
        if med(ours_runs, 0) > 0 and med(ours_runs, 1) > 0:
            print("whole process: %.1f x LibreOffice's wall time, %.1f x its CPU time; memory %.2f of its peak"
                  % (med(lo_runs, 0) / med(ours_runs, 0), med(lo_runs, 1) / med(ours_runs, 1),
                     med(ours_runs, 2) / med(lo_runs, 2)))
    finally:
        if args.keep:
            print("work folder kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
