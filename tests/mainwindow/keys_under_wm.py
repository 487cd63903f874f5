#!/usr/bin/env python3
"""Keyboard entry under a real desktop: the program runs on its own X server with a window
manager (openbox), and keys reach it through the X server as a keyboard's do (xdotool, XTest),
at a typist's pace and with no pause at all. What was typed is then read back from the
catalog's data and memo files.

Events sent straight to widgets (the form tests) go where they are sent; only here do the
window manager's activation of windows and the X server's routing of keys take part.

usage: keys_under_wm.py ZEL ZEL_SAMPLE ZEL_BENCH
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MEMO_RECORD = 1420
MAIN_TITLE = "ZELNORA"
KEY_NAMES = {"Return", "Tab", "Escape", "F5"}


class Failure(Exception):
    pass


def wait_for(condition, timeout, what):
    """Polls condition until it answers something true; fails naming what was awaited."""
    end = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.03)


class Desktop:
    """An X server of its own (Xvfb, display number chosen by the server) with openbox."""

    def __init__(self):
        self.procs = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                c = pipe.read(1)
                if not c:
                    raise Failure("Xvfb did not start")
                number += c
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("XAUTHORITY", None)
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, start_new_session=True))
        # The window manager is up once it answers for the desktops it manages.
        wait_for(lambda: self.xdotool("get_desktop", check=False) is not None, 20, "the window manager")

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if r.returncode != 0:
            if check:
                raise Failure("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
            return None
        return r.stdout.strip()

    def active_window(self):
        return self.xdotool("getactivewindow", check=False) or ""

    def window_name(self, window):
        return (self.xdotool("getwindowname", window, check=False) or "") if window else ""

    def active_name(self):
        return self.window_name(self.active_window())

    def close(self):
        for p in reversed(self.procs):
            stop(p)


def stop(process):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            process.kill()
        process.wait(5)


class Catalog:
    """The catalog's files as zel-bench reads them (data file) and as they lie (memo file)."""

    def __init__(self, bench, home, name):
        self.bench, self.home, self.name = bench, home, name

    def entries(self):
        r = subprocess.run([self.bench, "dump", self.home, self.name], capture_output=True)
        if r.returncode != 0:
            raise Failure("zel-bench dump failed: " + r.stderr.decode(errors="replace").strip())
        lines = r.stdout.decode("cp1252").splitlines()
        count = int(lines[0].split()[0].split("=")[1])
        entries = {}
        for line in lines[1:]:
            parts = line.split("|")
            entries[int(parts[0])] = {"memo": int(parts[4]), "fields": parts[5:]}
        return count, entries

    def count(self):
        return self.entries()[0]

    def entry(self, number):
        return self.entries()[1][number]

    def memo(self, record):
        with open(os.path.join(self.home, self.name + ".MEM"), "rb") as f:
            f.seek((record - 1) * MEMO_RECORD)
            return f.read(MEMO_RECORD).decode("cp1252").rstrip(" ")


class Program:
    """The program on the desktop, started on the catalog named by home's ZEL.INI."""

    def __init__(self, zel, desktop, home, log):
        self.desktop = desktop
        env = dict(desktop.env, ZEL_HOME=home, QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([zel], env=env, stdout=log, stderr=log, start_new_session=True)
        # The splash window shows first and closes on a key it receives.
        splash = wait_for(self.own_active_window, 60, "the splash window")
        if not self.desktop.window_name(splash).startswith(MAIN_TITLE):
            self.key("Escape")
        self.wait_active(MAIN_TITLE)

    def own_active_window(self):
        self.alive()
        w = self.desktop.active_window()
        pid = self.desktop.xdotool("getwindowpid", w, check=False) if w else None
        return w if pid == str(self.process.pid) else None

    def alive(self):
        if self.process.poll() is not None:
            raise Failure("the program ended (status %d)" % self.process.returncode)

    def wait_active(self, title, timeout=30):
        """Waits for the window whose title begins with title to be the active one."""
        def active():
            self.alive()
            w = self.desktop.active_window()
            return w if self.desktop.window_name(w).startswith(title) else None
        try:
            return wait_for(active, timeout, "")
        except Failure:
            raise Failure("the window '%s' did not become active (active: '%s')" % (title, self.desktop.active_name()))

    def key(self, *keys):
        self.alive()
        self.desktop.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self.alive()
        self.desktop.xdotool("type", "--delay", "40", text)

    def at_once(self, *keys):
        """Presses keys (chords such as "alt+o", names in KEY_NAMES, or texts of letters and
        digits, one key each) in one burst with no pause at all, as a macro player does."""
        self.alive()
        names = []
        for k in keys:
            names += [k] if "+" in k or k in KEY_NAMES else list(k)
        self.desktop.xdotool("key", "--delay", "0", *names)

    def exit(self):
        self.wait_active(MAIN_TITLE)
        self.key("alt+f", "x")
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after File > Exit")

    def close(self):
        stop(self.process)


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def fields(entry, n=6):
    return entry["fields"][:n]


def saved_entries(program, catalog, failures):
    """Entries typed field by field with Enter, saved with F5, one after another."""
    rng = random.Random(35)
    first = catalog.count() + 1
    typed = []
    # At a typist's pace: the next entry begins 0.3 to 2 seconds after F5.
    for i in range(16):
        title, artist = "Tune%dq" % i, "Band%dz" % i
        program.type(title)
        program.key("Return")
        program.type(artist)
        program.key("F5")
        typed.append((title, artist))
        time.sleep(rng.uniform(0.3, 2.0))
    # And with no pause at all, four entries in one burst.
    burst = []
    for i in range(16, 20):
        title, artist = "Tune%dq" % i, "Band%dz" % i
        burst += [title, "Return", artist, "F5"]
        typed.append((title, artist))
    program.at_once(*burst)
    expected = first - 1 + len(typed)
    wait_for(lambda: catalog.count() >= expected, 60, "%d entries in the data file" % expected)
    count, entries = catalog.entries()
    check(count == expected, "after %d saves the catalog holds %d entries, not %d" % (len(typed), count, expected),
          failures)
    for n, (title, artist) in enumerate(typed, first):
        got = fields(entries[n]) if n in entries else None
        want = [title, artist, "", "", "", ""]
        check(got == want, "entry %d was typed as %s and stored as %s" % (n, want, got), failures)


def keys_after_dialogs(program, catalog, failures):
    """Keys typed at once after a dialog's Alt+O go where the focus goes next."""
    # Edit > Memo on the new-entry screen; the keys after Alt+O belong to the Title box.
    number = catalog.count() + 1
    program.type("MemoEntry")
    program.key("alt+e", "m")
    program.wait_active("Edit Memo")
    program.type("memo words")
    program.at_once("alt+o", "ZQ9")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the memo's entry to be saved")
    entry = catalog.entry(number)
    check(fields(entry, 2) == ["MemoEntryZQ9", ""],
          "keys typed after the memo's Alt+O: the entry holds %s, not Title 'MemoEntryZQ9'" % fields(entry, 2), failures)
    memo = catalog.memo(entry["memo"]) if entry["memo"] > 0 else None
    check(memo == "memo words", "the memo file holds %r, not 'memo words'" % memo, failures)

    # List Range 3 to 9 to the quick-view grid; the keys after its Alt+O belong to the main
    # window's new-entry screen, not to the grid's cell (entry 3's Title).
    before = catalog.entry(3)
    number = catalog.count() + 1
    program.key("alt+v", "r")
    program.wait_active("List Range")
    program.type("3")
    program.key("Tab")
    program.type("9")
    program.key("alt+r")
    program.wait_active("Report Setup")
    program.key("alt+q", "alt+o")
    program.wait_active("List Range")
    program.key("alt+o")
    program.wait_active("Quick View")
    program.at_once("alt+o", "QX")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the quick view to be saved")
    check(catalog.entry(3) == before, "entry 3 changed after the quick view: %s" % fields(catalog.entry(3)), failures)
    check(fields(catalog.entry(number), 2) == ["QX", ""],
          "keys typed after the quick view's Alt+O: the new entry holds %s" % fields(catalog.entry(number), 2), failures)

    # Global Search "Folk" to the main window finds entry 1; the keys after Alt+O go into
    # its Title box, where the caret stands at the start.
    program.key("alt+v", "g")
    program.wait_active("Global Search")
    program.key("alt+r")
    program.wait_active("Report Setup")
    program.key("alt+m", "alt+o")
    program.wait_active("Global Search")
    program.type("Folk")
    program.at_once("alt+o", "zz")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    expect_field(catalog, 1, 0, "zzAmber Lanterns", "keys typed after Global Search's Alt+O", failures)


def focus_after_commands(program, catalog, failures):
    """After a search, a list to the main window and a sort, a field box has the keyboard."""
    # View > Search: the first criteria box (Title) takes "Harbour"; entry 12 is found.
    program.key("alt+v", "s")
    program.wait_active("Search")
    program.type("Harbour")
    program.at_once("alt+o", "qq")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    expect_field(catalog, 12, 0, "qqHarbour Bell", "View > Search for 'Harbour', then keys", failures)

    # The caret into Artist; List Range 5 to 6 to the main window shows entry 5, and the
    # keys go to Artist, the field that last had the focus.
    program.key("Return")
    program.key("alt+v", "r")
    program.wait_active("List Range")
    program.key("ctrl+a")
    program.type("5")
    program.key("Tab")
    program.type("6")
    program.at_once("alt+o", "lr")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    expect_field(catalog, 5, 1, "lrJosiah Wren", "List Range 5 to 6 to the main window, then keys", failures)

    # Save put the caret into Title; Enter takes it to Artist again. Sort by Title erases the
    # screen for a new entry, and the keys go to Artist.
    number = catalog.count() + 1
    program.key("Return")
    program.key("alt+u", "s")
    program.wait_active("Sort Setup")
    program.key("alt+a")
    program.at_once("alt+o", "ST")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the sort to be saved")
    check(fields(catalog.entry(number), 2) == ["", "ST"],
          "keys typed after Sort: the new entry holds %s, not Artist 'ST'" % fields(catalog.entry(number), 2), failures)


def expect_field(catalog, number, field, text, what, failures, timeout=20):
    try:
        wait_for(lambda: catalog.entry(number)["fields"][field] == text, timeout, "")
    except Failure:
        failures.append("%s: entry %d holds %s, field %d should be %r" % (what, number, fields(catalog.entry(number)),
                                                                            field, text))


def caret_after_button_dialogs(program, catalog, failures):
    """A button clicked to open a dialog takes the focus; once the dialog has closed, the
    keys typed go to the field that last had the caret, not to the button."""
    desktop = program.desktop
    previous, alpha = 0, 5  # of the eight buttons along the top of the main window

    def click_button(index):
        """Clicks a button of the main window, found on the window's own pixels: the
        buttons' light faces are the first light rows at the window's left edge, and along
        them the eight faces lie side by side, between their dark outlines."""
        window = program.wait_active(MAIN_TITLE)
        shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=desktop.env,
                              capture_output=True)
        if shot.returncode != 0:
            raise Failure("import could not read the main window: " + shot.stderr.decode(errors="replace"))
        data, header, at = shot.stdout, [], 0
        while len(header) < 4:  # P6, width, height, the largest value; one blank, then the pixels
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while end < len(data) and not data[end:end + 1].isspace():
                end += 1
            header.append(data[at:end])
            at = end
        if header[0] != b"P6" or header[3] != b"255":
            raise Failure("import gave no 8-bit PPM picture of the main window")
        width, height = int(header[1]), int(header[2])
        pixels = data[at + 1:]

        def light(x, y):
            return min(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) > 220

        rows = [y for y in range(height // 4) if light(2, y)]
        if not rows:
            raise Failure("no button row at the top of the main window")
        top = rows[0]
        bottom = next((y for y in range(top, height) if not light(2, y)), height) - 1
        faces, start = [], None
        for x in range(width + 1):
            if x < width and light(x, top + 2):
                start = x if start is None else start
            elif start is not None:
                if x - start > 20:
                    faces.append((start, x - 1))
                start = None
        if len(faces) != 8:
            raise Failure("the main window shows %d buttons along its top, not 8" % len(faces))
        left, right = faces[index]
        desktop.xdotool("mousemove", "--window", window, str((left + right) // 2), str((top + bottom) // 2),
                        "click", "1")

    # Alpha with "abc" typed in Artist; Escape in Search; the keys after it go to Artist.
    number = catalog.count() + 1
    program.key("Return")  # Save left the caret in Title
    program.type("abc")
    click_button(alpha)
    program.wait_active("Search")
    program.key("Escape")
    program.wait_active(MAIN_TITLE)
    program.type("xyz")
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed around Search to be saved")
    check(fields(catalog.entry(number), 2) == ["", "abcxyz"],
          "keys typed after Alpha and Escape: the new entry holds %s, not Artist 'abcxyz'"
          % fields(catalog.entry(number), 2), failures)

    # Select Number 1 with the caret in Artist; Previous answers "Start of List", taken with
    # Enter; the keys after it go to entry 1's Artist.
    artist = catalog.entry(1)["fields"][1]
    program.key("Return")
    program.key("alt+v", "n")
    program.wait_active("Select Number")
    program.type("1")
    program.key("Return")
    program.wait_active(MAIN_TITLE)
    click_button(previous)
    wait_for(lambda: desktop.active_name() == "ZEL", 20, "the box 'Start of List'")
    program.key("Return")
    program.wait_active(MAIN_TITLE)
    program.type("xy")
    program.key("F5")
    expect_field(catalog, 1, 1, "xy" + artist, "keys typed after Previous and Enter at 'Start of List'", failures)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    zel, sample, bench = sys.argv[1:]
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            print("keys_under_wm: %s is missing; tools/install-deps installs it" % tool, file=sys.stderr)
            return 1
    failures = []
    work = tempfile.mkdtemp(prefix="zel-keys-")
    desktop = program = None
    log = open(os.path.join(work, "program.log"), "w")
    try:
        desktop = Desktop()
        home = os.path.join(work, "home")
        subprocess.run([sample, home], check=True, stdout=subprocess.DEVNULL)
        catalog = Catalog(bench, home, "SONGS")
        program = Program(zel, desktop, home, log)
        saved_entries(program, catalog, failures)
        keys_after_dialogs(program, catalog, failures)
        focus_after_commands(program, catalog, failures)
        caret_after_button_dialogs(program, catalog, failures)
        program.exit()
    except Failure as e:
        failures.append(str(e))
    finally:
        signal.alarm(0)
        if program:
            program.close()
        if desktop:
            desktop.close()
        log.close()
    if failures:
        print("keys_under_wm: %d failure(s)" % len(failures))
        for f in failures:
            print("  - " + f)
        with open(os.path.join(work, "program.log"), errors="replace") as f:
            output = f.read().strip()
        if output:
            print("program output:\n" + output[-4000:])
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def give_up(*_):
    raise Failure("the test ran out of time")


if __name__ == "__main__":
    # Ended from outside, or out of time well before CTest's limit, the script still stops
    # the desktop and the program it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(240)
    sys.exit(main())
