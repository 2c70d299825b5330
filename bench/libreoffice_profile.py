"""A LibreOffice profile that starts as a user's installed copy starts, for timing LibreOffice.

A profile made by one headless conversion never records the product version
(`ooSetupLastVersion` in user/registrymodifications.xcu): the version is written when a window
first comes up. Without it every start counts as the first after an upgrade and reruns the
graphics self-test (user/GraphicsRenderTests.log), which costs a one-line conversion seconds and
about 90 MiB more than a user's copy pays. So the profile is made by one conversion, the version
is recorded as a windowed start would record it, and one more one-line conversion is timed to
show that the self-test is gone.
"""
import os
import re
import subprocess
import time

SETUP_ITEM = ('<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" '
              'oor:op="fuse"><value>%s</value></prop></item>\n')


def product_version(soffice):
    """LibreOffice's major.minor version ("7.4"), or None when it does not say."""
    try:
        text = subprocess.run([soffice, "--version"], capture_output=True, text=True, timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    m = re.search(r"(\d+)\.(\d+)\.\d+", text)
    return "%s.%s" % (m.group(1), m.group(2)) if m else None


def profile_url(folder):
    return "file://" + os.path.abspath(folder)


def one_line_conversion(soffice, folder, work):
    """Converts a one-line RTF to PDF in the profile; answers (wall seconds, peak KiB, exit status)."""
    source = os.path.join(work, "one-line.rtf")
    with open(source, "w") as f:
        f.write(r"{\rtf1 one line\par}")
    out = os.path.join(work, "one-line-out")
    os.makedirs(out, exist_ok=True)
    start = time.monotonic()
    process = subprocess.Popen([soffice, "-env:UserInstallation=" + profile_url(folder), "--headless",
                                "--convert-to", "pdf", "--outdir", out, source],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def record_version(folder, version):
    """Writes the product version into the profile's registry; answers whether it is there."""
    registry = os.path.join(folder, "user", "registrymodifications.xcu")
    try:
        with open(registry, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return False
    if 'oor:name="ooSetupLastVersion"' in text:
        return True
    end = text.rfind("</oor:items>")
    if end < 0:
        return False
    text = text[:end] + SETUP_ITEM % version + text[end:]
    with open(registry, "w", encoding="utf-8") as f:
        f.write(text)
    return True


def prepare(soffice, folder, work):
    """Makes (or reuses) the profile in `folder` and checks it; answers a line that says how a one-line
    conversion runs in it. Exits when the self-test still runs on every start."""
    version = product_version(soffice)
    if not version:
        raise SystemExit("could not read LibreOffice's version from %s --version" % soffice)
    registry = os.path.join(folder, "user", "registrymodifications.xcu")
    if not os.path.exists(registry):
        one_line_conversion(soffice, folder, work)  # makes the profile (and runs the self-test once)
    if not record_version(folder, version):
        raise SystemExit("LibreOffice made no profile registry in %s" % folder)
    log = os.path.join(folder, "user", "GraphicsRenderTests.log")
    before = os.path.getmtime(log) if os.path.exists(log) else None
    wall, peak, status = one_line_conversion(soffice, folder, work)
    after = os.path.getmtime(log) if os.path.exists(log) else None
    if status != 0:
        raise SystemExit("LibreOffice failed the one-line check conversion (exit %d)" % status)
    if after is not None and after != before:
        raise SystemExit("LibreOffice still ran its graphics self-test in %s; its timings would be "
                         "overstated" % folder)
    return ("LibreOffice %s, profile %s (version recorded, no self-test per start): one-line RTF to PDF "
            "%.2f s, %.0f MiB" % (version, folder, wall, peak / 1024))
