#!/usr/bin/env python3
"""How soon the program shows page 1 of a long document: from the process start to the first paint.

    python3 bench/first_paint.py [--program build/src/velmoria ...] [--pages 1000] [--runs 3] [--document DOC]
                                 [--fresh-profile] [--pause SECONDS] [--floor PROGRAM]

The program is started on a virtual display (Xvfb, started once for all runs) with the document on
its command line and with VELMORIA_TRACE naming a file. The program writes the line "first document
paint at tick T ms, ..." into that trace when its document window paints for the first time; T is
the monotonic clock's tick, the same clock this script reads just before it starts the process, so
the figure includes everything up to the first paint: the loader, the start-up, reading the file,
laying out what page 1 needs and painting it. The program writes that line once the event that
painted the document has been handled, when the whole window has painted and the frame has gone to
the display. An empty start (no document; the program paints no
document then, so its trace line "main window shown" is timed instead) is measured the same way for
comparison. The figures are medians of the runs; each run has its own settings folder: a copy of the
folders of one untimed first start that was then ended as a user ends the program (so that what a
first start writes, such as the default templates and the drawn toolbar images, is already there, as on
every later start of a user's), or with --fresh-profile empty folders (the first start after an
installation). LibreOffice is timed the same way by the other comparisons, with a profile that has run. Given
--program more than once (say an older build and a newer one), the runs of the programs alternate,
so that a change in the machine's load falls on all of them alike, and each gets its own medians.

Alongside runs a bare Qt main window of about the program's make-up (build/bench/bench_bare_window,
which writes the same trace lines; --floor names another, --floor "" leaves it out): the time the
toolkit, the loader and the display need for a window of that kind, the floor under any figure of
the program's.

Before each start the machine is left alone for a moment (--pause, default 1 s): the run before has
just been ended, and until the X server has freed its windows and images and the kernel its memory,
a new start waits on them (on this kind of machine 20-60 ms more for the program and the bare window
alike). A user's start does not follow the end of another program by a few milliseconds.

Each program's medians are also given as a multiple of the bare window's from the same run, and the
machine's load average during the runs is printed beside them.

Beside the wall-clock figure it reports the processor time (user and system, all threads) the process
had spent at the first paint, which the same trace line gives (for the empty start: read from /proc
as soon as its line is seen): on a machine busy with other work the wall clock mostly measures the
wait for a processor, the processor time does not. The page faults by then (the trace line's, or
/proc's as soon as the line is seen for a build that does not trace them) count the memory the
loader and the start-up map in, a figure the machine's load hardly changes.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "build", "bench", "bench_make_long_rtf")
FLOOR = os.path.join(HERE, "..", "build", "bench", "bench_bare_window")
FIRST_PAINT = re.compile(r"first document paint at tick (\d+) ms, (-?\d+) ms after the process start, (\d+) pages"
                         r"(?: laid out, (\d+) ms of processor time)?(?:, (-?\d+) page faults)?")


def start_display():
    """Starts Xvfb on a free display number; answers (process, display name)."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            sys.exit("Xvfb did not start (package xvfb)")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def wait_for(trace, pattern, timeout):
    """Waits until a line of the trace file matches; answers the match or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(trace, encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    found = pattern.search(line)
                    if found:
                        return found
        except FileNotFoundError:
            pass
        time.sleep(0.005)
    return None


def cpu_ms(pid):
    """User and system time of a running process so far, in ms (None when it cannot be read)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def page_faults(pid):
    """Minor and major page faults of a running process so far (None when they cannot be read)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[7]) + int(fields[9])
    except (OSError, IndexError, ValueError):
        return None


def run_once(program, display, work, index, document, profile=None, settle=0.0, graceful=False, pause=0.0):
    """One start; answers (ms to the first paint by the caller's clock, ms by the kernel's record,
    pages laid out at the first paint, processor ms spent by then, page faults by then) or None when
    the program did not paint in time. `profile`: a folder whose settings and data the run starts
    with."""
    home = os.path.join(work, index if isinstance(index, str) else "run%d" % index)
    if profile:
        for sub in ("config", "data", "cache"):
            shutil.copytree(os.path.join(profile, sub), os.path.join(home, sub), symlinks=True)
    for sub in ("config", "data", "cache", "runtime", "tmp"):
        os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
    # A program that has run before: no first-run greeting in the way.
    os.makedirs(os.path.join(home, "config", "velmoria"), exist_ok=True)
    with open(os.path.join(home, "config", "velmoria", "Velmoria.ini"), "w") as ini:
        ini.write("[General]\nRunCount=1\n")
    trace = os.path.join(home, "trace.txt")
    env = dict(os.environ, DISPLAY=display, VELMORIA_TRACE=trace, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"), TMPDIR=os.path.join(home, "tmp"),
               QT_QPA_PLATFORM="xcb")
    argv = [program] + ([document] if document else [])
    time.sleep(pause)
    started = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if document:
            found = wait_for(trace, FIRST_PAINT, 60)
            if not found:
                return None
            cpu = float(found.group(4)) if found.group(4) else cpu_ms(process.pid)
            faults = int(found.group(5)) if found.group(5) else page_faults(process.pid)
            time.sleep(settle)
            return int(found.group(1)) - started * 1000, int(found.group(2)), int(found.group(3)), cpu, faults
        found = wait_for(trace, re.compile(r"main window shown"), 60)
        return None if not found else ((time.monotonic() - started) * 1000, -1, 0, cpu_ms(process.pid),
                                       page_faults(process.pid))
    finally:
        if graceful:
            # Ended as a user ends it: the program writes what it keeps for later starts.
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
        process.send_signal(signal.SIGKILL)
        process.wait()


def used_profile(program, display, work, name, document):
    """The settings, data and cache folders of a program that has run once on the document and was
    then ended (the files a first start writes, such as the default templates and the drawn toolbar
    images, are there), for runs that start as a user's later starts do."""
    run_once(program, display, work, name, document, settle=1.0, graceful=True)
    return os.path.join(work, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", action="append",
                        help="the program to start (default build/src/velmoria); more than once: alternated")
    parser.add_argument("--generator", default=GENERATOR)
    parser.add_argument("--document", help="the document to open (default: generate the long RTF)")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--fresh-profile", action="store_true",
                        help="start each run with empty settings, data and cache folders (the first start after "
                             "an installation) instead of those of a program that has run once")
    parser.add_argument("--used-profile", action="store_true",
                        help="the default: start each run with the settings and data of a program that has run "
                             "once (a user's later start)")
    parser.add_argument("--pause", type=float, default=1.0,
                        help="seconds the machine is left alone before each start, so that the end of the run "
                             "before (the display server and the kernel freeing what it held) does not fall into "
                             "it (default 1)")
    parser.add_argument("--floor", default=FLOOR if os.access(FLOOR, os.X_OK) else "",
                        help="a bare Qt window timed alongside as the toolkit's floor (default: "
                             "build/bench/bench_bare_window when built; \"\" leaves it out)")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in (args.program or [os.path.join(HERE, "..", "build", "src", "velmoria")])]
    floor = os.path.abspath(args.floor) if args.floor else None
    if floor and floor not in programs:
        programs.append(floor)
    for program in programs:
        if not os.access(program, os.X_OK):
            sys.exit("%s is not built (bash scripts/build.sh)" % program)
    work = tempfile.mkdtemp(prefix="velfirstpaint-")
    os.chmod(work, 0o700)
    xvfb, display = start_display()
    try:
        document = args.document
        if not document:
            document = os.path.join(work, "long.rtf")
            if subprocess.run([os.path.abspath(args.generator), document, str(args.pages)]).returncode != 0:
                sys.exit("the benchmark document could not be written (build bench_make_long_rtf)")
        document = os.path.abspath(document)
        print("document: %s (%d bytes)" % (document, os.path.getsize(document)))
        loads = [os.getloadavg()[0]]
        empty = {p: [] for p in programs}
        painted = {p: [] for p in programs}
        profiles = {p: None for p in programs}
        if not args.fresh_profile:
            for number, program in enumerate(programs):
                profiles[program] = used_profile(program, display, work, "profile%d" % number, document)
        start = 0
        for index in range(args.runs):
            for program in programs:
                result = run_once(program, display, work, start, None, profiles[program], pause=args.pause)
                if result:
                    empty[program].append(result)
                result = run_once(program, display, work, start + 1, document, profiles[program],
                                  pause=args.pause)
                start += 2
                if not result:
                    sys.exit("run %d of %s: no first paint within 60 s" % (index + 1, program))
                painted[program].append(result)
                loads.append(os.getloadavg()[0])
                print("run %d%s: first paint %.0f ms after the start (kernel's record %d ms), %d pages laid out, "
                      "%s ms of processor time, %s page faults"
                      % (index + 1, "" if len(programs) == 1 else " of " + program, result[0], result[1],
                         result[2], "?" if result[3] is None else "%.0f" % result[3],
                         "?" if result[4] is None else result[4]))

        def median(values):
            values = [v for v in values if v is not None]
            return "%.0f" % statistics.median(values) if values else "?"

        def times_floor(results, field):
            """The program's median over the bare window's, for the wall clock (field 0) or the processor
            time (field 3): ratios taken in the same run hold up better on a busy machine than times."""
            mine = [r[field] for r in results if r[field] is not None]
            bare = [r[field] for r in painted[floor] if r[field] is not None] if floor else []
            if not mine or not bare or not statistics.median(bare):
                return ""
            return " (%.2fx the bare window's)" % (statistics.median(mine) / statistics.median(bare))

        # The machine's load beside the figures: a busy machine stretches the wall clock of every start,
        # and stretches a larger program's more than the bare window's.
        print("machine load (1-minute average) during the runs: %.1f to %.1f, median %.1f, %d processors"
              % (min(loads), max(loads), statistics.median(loads), os.cpu_count() or 0))
        for program in programs:
            if program == floor:
                print("bare Qt window (%s, the toolkit's own floor): first paint median %s ms, processor %s ms, "
                      "%s page faults" % (program, median(r[0] for r in painted[program]),
                                          median(r[3] for r in painted[program]), median(r[4] for r in painted[program])))
                continue
            if len(programs) > 1:
                print("%s:" % program)
            if empty[program]:
                print("empty start (main window shown): median %s ms, processor %s ms, %s page faults"
                      % (median(r[0] for r in empty[program]), median(r[3] for r in empty[program]),
                         median(r[4] for r in empty[program])))
            print("first paint of the document: median %s ms%s, processor %s ms%s, %s page faults (target: under 150 ms)"
                  % (median(r[0] for r in painted[program]), times_floor(painted[program], 0),
                     median(r[3] for r in painted[program]), times_floor(painted[program], 3),
                     median(r[4] for r in painted[program])))
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
