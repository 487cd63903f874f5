#!/usr/bin/env python3
"""Keyboard entry under a real desktop: the program runs on an X server of its own (Xvfb)
under the window manager named on the command line, or under none, and keys reach it
through the X server as a keyboard's do (xdotool, XTest): at a typist's pace, at 12 ms a
key, and with no pause at all. What was typed is then read back from the catalog's data
and memo files.

Events sent straight to widgets (the form tests) go where they are sent; only here do the
window manager's activation of windows and the X server's routing of keys take part. The
helper xwitness reports what the X server shows: the window manager once it runs, the
window that has the X input focus (where the keys go), the window the window manager made
active, the program's windows as they come (the window each stands over, whether it asks
for the keyboard), its drop-down lists and menus, and, as another program on the desktop,
the keys that program receives.

Every wait is for a state: a window with the keyboard, a line of xwitness, the catalog's
files. A time limit only bounds a failure.

usage: keys_under_wm.py [--wm NAME] [--cases LIST] [--time-limit S]
                        ZEL ZEL_SAMPLE ZEL_BENCH XWITNESS

  --wm NAME       the window manager: openbox (the default), metacity, kwin_x11, xfwm4,
                  icewm, or none
  --cases LIST    only the cases named (comma-separated), for a run by hand; the long burst
                  alone, for example, is long_burst_at_no_pause,long_burst_at_12_ms
  --time-limit S  the whole run's limit in seconds (600)
"""

import argparse
import contextlib
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

MEMO_RECORD = 1420
MAIN_TITLE = "ZELNORA"
MESSAGE_TITLE = "ZEL"
KEY_NAMES = {"Return", "Tab", "Escape", "F5", "F7", "Down", "space"}
ACTIVE_ENTRY = 5
# The sample catalog grows to this many entries: the progress gauge shows from 150 on.
GAUGE_CATALOG = 256
# Entries of the catalog the long burst is typed into.
BURST_CATALOG = 3000
# Entries of the catalog for a long command that shows one gauge after another.
LONG_CATALOG = 200000
OTHER_TITLE = "Another Program"
# Where the pointer rests between clicks: over no window. With no window manager the X
# server gives keys that have no window to go to, to the window under the pointer; resting
# there, the pointer hands the program no keys.
POINTER_REST = ("1279", "1023")

# How each window manager is started on a bare X server, and the program it needs.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "metacity": ["metacity", "--replace", "--sm-disable", "--no-composite"],
    # Without compositing, which would draw every window through OpenGL in software.
    "kwin_x11": ["env", "KWIN_COMPOSE=N", "QT_QPA_PLATFORM=xcb", "kwin_x11", "--replace"],
    # It reads its settings from a settings service, which it reaches over a session bus.
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off", "--sm-client-disable"],
    "icewm": ["icewm", "--replace"],
    "none": [],
}


class Failure(Exception):
    pass


def wait_for(condition, timeout, what, every=0.03):
    """Polls condition until it answers something true; fails naming what was awaited."""
    end = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(every)


class Witness:
    """An xwitness process and the lines it has reported so far, each split into words."""

    def __init__(self, xwitness, env, *args):
        self.process = subprocess.Popen([xwitness, *args], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self._lines = []
        self._times = []
        self._latest = {}
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            words = line.split()
            if not words:
                continue
            with self._lock:
                self._lines.append(words)
                self._times.append(time.monotonic())
                self._latest[words[0]] = words

    def lines(self, since=0):
        with self._lock:
            return self._lines[since:]

    def count(self):
        with self._lock:
            return len(self._lines)

    def latest(self, kind):
        """The last line of that kind (its first word), or None."""
        with self._lock:
            return self._latest.get(kind)

    def wait(self, match, timeout, what, since=0):
        """Waits for a line that match answers true for; answers that line."""
        return self.lines(self.wait_index(match, timeout, what, since))[0]

    def wait_index(self, match, timeout, what, since=0):
        """Waits for a line that match answers true for; answers its number."""
        def found():
            at = next((i for i, l in enumerate(self.lines(since)) if match(l)), None)
            return None if at is None else (since + at,)
        return wait_for(found, timeout, what)[0]

    def ask(self, line):
        """Writes a line to the process's input."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def story(self, since, start):
        """Its lines from line since on, each with its time in seconds from start."""
        with self._lock:
            return ["%8.3f %s" % (t - start, " ".join(l)) for t, l in zip(self._times[since:], self._lines[since:])]

    def close(self):
        stop(self.process)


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


class Desktop:
    """An X server of its own (Xvfb, display number chosen by the server), xwitness watching
    it, and the window manager wm, or none when wm is "none". The programs on it get a home
    folder and settings folders of their own."""

    def __init__(self, xwitness, wm, work, log):
        self.wm = wm
        self.xwitness = xwitness
        self.procs = []
        self.synced = 0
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
        user = os.path.join(work, "user")
        runtime = os.path.join(work, "runtime")
        os.makedirs(user)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(), HOME=user, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(user, ".config"), XDG_CACHE_HOME=os.path.join(user, ".cache"),
                        XDG_DATA_HOME=os.path.join(user, ".local", "share"))
        for name in ("XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_QPA_PLATFORM",
                     "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION"):
            self.env.pop(name, None)
        self.witness = Witness(xwitness, self.env, "watch")
        self.procs.append(self.witness.process)
        self.witness.wait(lambda l: l == ["watching"], 30, "xwitness to watch the desktop")
        if self.has_wm():
            self.procs.append(subprocess.Popen(WINDOW_MANAGERS[wm], env=self.env, stdout=log, stderr=log,
                                               start_new_session=True))
            self.witness.wait(lambda l: l[0] == "wm", 60, "the window manager %s to run" % wm)
        self.xdotool("mousemove", *POINTER_REST)

    def has_wm(self):
        return self.wm != "none"

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if r.returncode != 0:
            if check:
                raise Failure("xdotool %s failed: %s" % (" ".join(args), r.stderr.strip()))
            return None
        return r.stdout.strip()

    def click(self, window, x, y):
        """The user clicks at x, y in window, then rests the pointer over no window."""
        self.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "1", "mousemove", *POINTER_REST)

    def keyboard(self):
        """The window that has the X input focus, where typed keys go, and its name: (0, "")
        for none, (1, "") for the window under the pointer."""
        l = self.witness.latest("focus")
        return (int(l[1]), " ".join(l[2:])) if l else (0, "")

    def keyboard_name(self):
        return self.keyboard()[1]

    def actives(self, since):
        """The windows the window manager made active since line since of the witness."""
        return [int(l[1]) for l in self.witness.lines(since) if l[0] == "active"]

    def managed(self, since, pid, until=None):
        """The windows of process pid the window manager took in (or, with none, that were
        shown) from line since of the witness (up to line until), each as {"id", "transient",
        "input", "name"} (a value it could not read is None)."""
        found = []
        for l in self.witness.lines(since)[:None if until is None else until - since]:
            if l[0] != "managed":
                continue
            props = dict(word.split("=", 1) for word in l[2:5])
            if props["pid"] != str(pid):
                continue
            found.append({"id": int(l[1]), "transient": None if props["transient"] == "?" else int(props["transient"]),
                          "input": None if props["input"] == "?" else props["input"] == "1",
                          "name": " ".join(l[5:])[len("name="):]})
        return found

    def sync(self):
        """Waits until the witness has reported everything the X server did so far."""
        self.synced += 1
        since = self.witness.count()
        self.witness.ask("sync %d" % self.synced)
        self.witness.wait(lambda l: l == ["synced", str(self.synced)], 30, "xwitness to catch up", since)

    def made(self, since, until, window):
        """The top-level windows that the program which made window made from line since of
        the witness up to line until: the X server gives each program a range of ids of its
        own, the same top bits (above the lowest 21)."""
        return [int(l[1]) for l in self.witness.lines(since)[:until - since]
                if l[0] == "new" and int(l[1]) >> 21 == window >> 21]

    def gone(self, window, since):
        """True when the window was withdrawn or destroyed since line since of the witness."""
        return any(l[0] in ("unmanaged", "gone") and l[1] == str(window) for l in self.witness.lines(since))

    def close(self):
        for p in reversed(self.procs):
            stop(p)


class OtherProgram:
    """Another program on the desktop: an xwitness window, which reports the keys it gets and
    its gains and losses of the keyboard."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.witness = Witness(desktop.xwitness, desktop.env, "window", OTHER_TITLE)
        desktop.procs.append(self.witness.process)
        self.window = self.witness.wait(lambda l: l[0] == "window", 30, "the other program's window")[1]

    def keys(self, since=0):
        """The letters it got since line since of its witness. xdotool may type a letter on a
        spare key that it maps for the moment, which xwitness can read back as another letter:
        what counts is how many arrive."""
        return "".join(chr(int(l[1])) for l in self.witness.lines(since) if l[0] == "key" and 32 < int(l[1]) < 127)

    def click(self):
        """The user clicks into it: the window manager gives it the keyboard. Answers the line
        of its witness from which on what it gets counts."""
        self.desktop.click(self.window, 40, 40)
        wait_for(lambda: self.desktop.keyboard()[0] == int(self.window) and
                 self.witness.latest("focus") == ["focus", "in"], 30, "the other program to get the keyboard")
        return self.witness.count()

    def lost_keyboard(self, since):
        return any(l == ["focus", "out"] for l in self.witness.lines(since))

    def type_into(self, text):
        """The user types text into it, at 12 ms a key; answers the letters it got of them."""
        since = self.witness.count()
        self.desktop.xdotool("type", "--delay", "12", text)
        try:
            wait_for(lambda: len(self.keys(since)) >= len(text), 30, "")
        except Failure:
            pass
        return self.keys(since)


def mbf(raw):
    """A 4-byte Microsoft Binary Format single as a number: three bytes of mantissa (low
    first, the sign in the top bit of the third, whose place holds the hidden 1), then the
    exponent, 128 + the power of two; an exponent of 0 is zero."""
    if raw[3] == 0:
        return 0.0
    mantissa = ((raw[2] | 0x80) << 16) | (raw[1] << 8) | raw[0]
    value = mantissa * 2.0 ** (raw[3] - 152)
    return -value if raw[2] & 0x80 else value


class Catalog:
    """The catalog's files, read as they lie, never written: the data file (slot 0 the
    header: the entry count, the 21 field lengths and the record length; entry n at n times
    the record length: status, the texts of the fields in use, the next and previous sorted
    entries and the memo record) and the memo file. The program may be writing them
    meanwhile: it writes an entry before the count that takes it in."""

    def __init__(self, home, name):
        self.home, self.name = home, name

    def path(self, extension):
        return os.path.join(self.home, self.name + extension)

    def header(self):
        """The entry count, the 21 field lengths and the record length."""
        with open(self.path(".DAT"), "rb") as f:
            raw = f.read(48)
        if len(raw) != 48:
            raise Failure("the data file of %s has no whole header" % self.name)
        values = struct.unpack("<22h", raw[4:48])
        return int(mbf(raw[:4])), list(values[:21]), values[21]

    def entries(self):
        count, lengths, record = self.header()
        with open(self.path(".DAT"), "rb") as f:
            f.seek(record)
            data = f.read(count * record)
        if len(data) != count * record:
            raise Failure("the data file of %s is shorter than its %d entries" % (self.name, count))
        entries = {}
        for n in range(1, count + 1):
            rec = data[(n - 1) * record:n * record]
            at, texts = 4, []
            for length in lengths:
                texts.append(rec[at:at + max(length, 0)].decode("cp1252", errors="replace").rstrip(" "))
                at += max(length, 0)
            entries[n] = {"status": int(mbf(rec[:4])), "memo": int(mbf(rec[at + 8:at + 12])), "fields": texts}
        return count, entries

    def count(self):
        return self.header()[0]

    def entry(self, number):
        return self.entries()[1][number]

    def memo(self, record):
        with open(self.path(".MEM"), "rb") as f:
            f.seek((record - 1) * MEMO_RECORD)
            return f.read(MEMO_RECORD).decode("cp1252", errors="replace").rstrip(" ")

    def memo_records(self):
        """The number of records in the memo file (0 while there is none)."""
        try:
            return os.path.getsize(self.path(".MEM")) // MEMO_RECORD
        except FileNotFoundError:
            return 0

    def field_lengths(self):
        return self.header()[1]

    def sorted(self):
        """True when the settings file marks the catalog sorted (at byte 400)."""
        with open(self.path(".SET"), "rb") as f:
            f.seek(400)
            raw = f.read(4)
        return len(raw) == 4 and mbf(raw) != 0


class Program:
    """The program on the desktop, started on the catalog named by home's ZEL.INI."""

    def __init__(self, zel, desktop, home, log):
        self.desktop = desktop
        # No print queue: the program prints to a PDF file in its home folder.
        env = dict(desktop.env, ZEL_HOME=home, QT_QPA_PLATFORM="xcb",
                   CUPS_SERVER=os.path.join(desktop.env["HOME"], "no-print-server"))
        self.process = subprocess.Popen([zel], env=env, stdout=log, stderr=log, start_new_session=True)
        desktop.procs.append(self.process)
        # The splash window shows first and closes on a key it receives.
        wait_for(self.own_keyboard, 60, "a window of the program to get the keyboard")
        if not self.desktop.keyboard_name().startswith(MAIN_TITLE):
            self.key("Escape")
        self.main = self.wait_active(MAIN_TITLE)

    def windows(self):
        """The program's windows that were shown so far."""
        return {w["id"] for w in self.desktop.managed(0, self.process.pid)}

    def own_keyboard(self):
        """True when a window of the program has the keyboard."""
        self.alive()
        return self.desktop.keyboard()[0] in self.windows()

    def alive(self):
        if self.process.poll() is not None:
            raise Failure("the program ended (status %d)" % self.process.returncode)

    def wait_active(self, title, timeout=60):
        """Waits for the window whose title begins with title to have the keyboard; answers
        its id."""
        def active():
            self.alive()
            window, name = self.desktop.keyboard()
            return window if name.startswith(title) else None
        try:
            return wait_for(active, timeout, "")
        except Failure:
            raise Failure("the window '%s' did not get the keyboard (it is with '%s')"
                          % (title, self.desktop.keyboard_name()))

    def wait_titled(self, title, timeout=60):
        """Waits for the window named exactly title to have the keyboard; answers its id."""
        def active():
            self.alive()
            window, name = self.desktop.keyboard()
            return window if name == title else None
        try:
            return wait_for(active, timeout, "")
        except Failure:
            raise Failure("no window named '%s' got the keyboard (it is with '%s')"
                          % (title, self.desktop.keyboard_name()))

    def key(self, *keys):
        self.alive()
        self.desktop.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self.alive()
        self.desktop.xdotool("type", "--delay", "40", text)

    def at_once(self, *keys):
        """Presses keys (chords such as "alt+o", names in KEY_NAMES, or texts of letters and
        digits, one key each) in one burst with no pause at all, as a macro player does."""
        self.press(0, *keys)

    def press(self, pace, *keys):
        """Presses keys as at_once does, pace milliseconds apart."""
        self.alive()
        self.desktop.xdotool("key", "--delay", str(pace), *key_names(keys))

    @contextlib.contextmanager
    def held_still(self):
        """While the program is held still, what the user does meanwhile all comes before the
        program acts on any of it: input faster than the program works."""
        self.alive()
        os.kill(self.process.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.process.pid, signal.SIGCONT)

    def typed_ahead(self, *keys, meanwhile=None):
        """Presses keys as at_once does while the program is held still, so that every one of
        them is typed before the program acts on the first. meanwhile runs before the program
        goes on (the user clicks into another program)."""
        with self.held_still():
            self.desktop.xdotool("key", "--delay", "0", *key_names(keys))
            if meanwhile:
                meanwhile()

    def activate(self):
        """The user brings the main window back (while a modal window of the program is up,
        the window manager may give the keyboard to none of them: it is asked again)."""
        def active():
            self.alive()
            if self.desktop.keyboard()[0] == self.main:
                return True
            self.desktop.xdotool("windowactivate", str(self.main), check=False)
            return False
        wait_for(active, 60, "the main window to have the keyboard again", every=0.3)

    def exit(self):
        self.wait_active(MAIN_TITLE)
        self.key("alt+f", "x")
        try:
            self.process.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after File > Exit")

    def close(self):
        stop(self.process)


def key_names(keys):
    """The xdotool key names of keys: a chord or a named key stands as it is, a text gives
    one key per character (a blank is the space bar)."""
    names = []
    for k in keys:
        names += [k] if "+" in k or k in KEY_NAMES else ["space" if c == " " else c for c in k]
    return names
def grow(bench, home, catalog, size):
    """Appends generated entries to the catalog until it holds size entries."""
    subprocess.run([bench, "make", home, "FILL", str(size - catalog.count())], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([bench, "copy", home, "FILL", catalog.name], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def fields(entry, n=6):
    return entry["fields"][:n]


def saved_entries(s):
    """Entries typed field by field with Enter, saved with F5, one after another; the
    "Saving..." box neither takes the keyboard nor asks for it."""
    program, catalog, failures = s.program, s.catalog, s.failures
    since = s.desktop.witness.count()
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
    keyboard_stayed(s.desktop, program, since, "while entries were saved", failures)


def global_search(program, text, destination):
    """Global Search filled in for text, its results going where Report Setup's access key
    destination says (alt+m the main window, alt+q the quick view); Alt+O not yet pressed."""
    program.key("alt+v", "g")
    program.wait_active("Global Search")
    program.key("alt+r")
    program.wait_active("Report Setup")
    program.key(destination, "alt+o")
    program.wait_active("Global Search")
    program.type(text)


def list_range(program, first, last, destination=None):
    """List Range filled in for entries first to last, its results going where Report
    Setup's access key destination says (alt+m the main window, alt+q the quick view, alt+p
    the printer; none: where the last list went); Alt+O not yet pressed."""
    program.key("alt+v", "r")
    program.wait_titled("List Range")
    program.key("ctrl+a")
    program.type(str(first))
    program.key("Tab")
    program.type(str(last))
    if destination:
        program.key("alt+r")
        program.wait_titled("Report Setup")
        program.key(destination, "alt+o")
        program.wait_titled("List Range")


def keys_after_dialogs(s):
    """Keys typed at once after a dialog's Alt+O go where the focus goes next."""
    program, catalog, failures = s.program, s.catalog, s.failures
    # Edit > Memo on the new-entry screen; the keys after Alt+O belong to the Title box.
    number = catalog.count() + 1
    program.type("MemoEntry")
    program.key("alt+e", "m")
    program.wait_active("Edit Memo")
    program.type("memo words")
    program.typed_ahead("alt+o", "ZQ9")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the memo's entry to be saved")
    entry = catalog.entry(number)
    check(fields(entry, 2) == ["MemoEntryZQ9", ""],
          "keys typed after the memo's Alt+O: the entry holds %s, not Title 'MemoEntryZQ9'" % fields(entry, 2), failures)
    memo = catalog.memo(entry["memo"]) if entry["memo"] > 0 else None
    check(memo == "memo words", "the memo file holds %r, not 'memo words'" % memo, failures)

    # List Range 3 to 9 to the quick-view grid; the keys after its Alt+O belong to the main
    # window's new-entry screen, not to the grid's cell (entry 3's Title).
    before = catalog.entry(3)
    number = catalog.count() + 1
    list_range(program, 3, 9, "alt+q")
    program.key("alt+o")
    program.wait_active("Quick View")
    program.typed_ahead("alt+o", "QX")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the entry typed after the quick view to be saved")
    check(catalog.entry(3) == before, "entry 3 changed after the quick view: %s" % fields(catalog.entry(3)), failures)
    check(fields(catalog.entry(number), 2) == ["QX", ""],
          "keys typed after the quick view's Alt+O: the new entry holds %s" % fields(catalog.entry(number), 2), failures)

    # Global Search "Folk" to the main window finds entry 1; the keys after Alt+O go into
    # its Title box, where the caret stands at the start.
    global_search(program, "Folk", "alt+m")
    program.typed_ahead("alt+o", "zz")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    expect_field(catalog, 1, 0, "zzAmber Lanterns", "keys typed after Global Search's Alt+O", failures)


def focus_after_commands(s):
    """After a search, a list to the main window and a sort, a field box has the keyboard.
    The search and the sort run with the progress gauge up (the catalog has more than 150
    entries): the keys typed right after the dialog's Alt+O wait until it has gone."""
    program, catalog, failures = s.program, s.catalog, s.failures
    # View > Search: the first criteria box (Title) takes "Harbour"; entry 12 is found.
    program.key("alt+v", "s")
    program.wait_active("Search")
    program.type("Harbour")
    program.typed_ahead("alt+o", "qq")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    expect_field(catalog, 12, 0, "qqHarbour Bell", "View > Search for 'Harbour', then keys", failures)

    # The caret into Artist; List Range 5 to 6 to the main window shows entry 5, and the
    # keys go to Artist, the field that last had the focus.
    program.key("Return")
    list_range(program, 5, 6)
    program.typed_ahead("alt+o", "lr")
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
    program.typed_ahead("alt+o", "ST")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the entry typed after the sort to be saved")
    check(fields(catalog.entry(number), 2) == ["", "ST"],
          "keys typed after Sort: the new entry holds %s, not Artist 'ST'" % fields(catalog.entry(number), 2), failures)


def keyboard_stayed(desktop, program, since, what, failures):
    """No window but the main window became active since line since of the desktop's witness:
    the program's windows that came and went meanwhile (the "Saving..." box) neither took the
    keyboard nor asked the window manager for it."""
    others = [w for w in desktop.actives(since) if w != program.main]
    check(not others, "%s, the window manager made window(s) %s active, not only the main window %d"
          % (what, others, program.main), failures)
    shown = desktop.managed(since, program.process.pid)
    check(shown and all(w["input"] is False for w in shown if w["input"] is not None),
          "%s, the program showed %s, which ask for the keyboard" % (what, shown), failures)


def select_entry(program, number):
    program.key("alt+v", "n")
    program.wait_active("Select Number")
    program.type(str(number))
    program.key("Return")
    program.wait_active(MAIN_TITLE)


def changes(before, after):
    """The entries that differ between two reads of the catalog: {number: (before, after)}."""
    return {n: (before.get(n), e) for n, e in after.items() if before.get(n) != e}


def menu_access_keys(s):
    """Letters typed right after a menu's access key (at once, or faster than the program
    works): the menu that closed acts on none of them."""
    program, catalog, failures = s.program, s.catalog, s.failures
    # Edit > Memo and "dog" on entry 7: the memo editor that opened takes the letters (the
    # closed Edit menu would take the 'd' for Delete Entry).
    def memo():
        entry = catalog.entry(7)
        return entry["status"], catalog.memo(entry["memo"]) if entry["memo"] > 0 else None

    select_entry(program, 7)
    for i in range(1, 5):
        burst = ("alt+e", "m", "dog")
        program.at_once(*burst) if i % 2 else program.typed_ahead(*burst)
        program.wait_active("Edit Memo")
        program.key("alt+o")
        program.wait_active(MAIN_TITLE)
        program.key("F5")
        want = (ACTIVE_ENTRY, "dog" * i)
        try:
            wait_for(lambda: memo() == want, 60, "")
        except Failure:
            failures.append("Edit > Memo with 'dog' at once, try %d: entry 7 (status %d) has the memo %r, not %r"
                            % ((i,) + memo() + want[1:]))

    # The Edit menu opened and left with Escape twice, then "sad": the letters go into the
    # field (in the closed menu, 'a' would open Copy Any Previous and 'd' delete the entry).
    program.key("F7")  # a new entry, the caret in Title
    for i in range(1, 5):
        number = catalog.count() + 1
        burst = ("alt+e", "Escape", "Escape", "sad")
        program.at_once(*burst) if i % 2 else program.typed_ahead(*burst)
        program.key("Return")
        program.type("x%d" % i)
        program.key("F5")
        wait_for(lambda: catalog.count() >= number, 60, "the entry typed after the Edit menu to be saved")
        check(catalog.count() == number and fields(catalog.entry(number), 2) == ["sad", "x%d" % i],
              "Edit menu left with Escape, then 'sad' at once, try %d: entry %d holds %s" %
              (i, number, fields(catalog.entry(number), 2)), failures)


def through_two_dialogs(s):
    """Keys typed on through Report Setup and List Range without waiting for either: those
    after Report Setup's Alt+O go to List Range under it, those after List Range's to the
    main window. The same keys typed slowly, then at once, store the same."""
    program, catalog, failures = s.program, s.catalog, s.failures
    keys = ["alt+m", "alt+o", "shift+Tab", "7", "alt+o"]
    reference = None
    for i, letters in enumerate(["jv", "kw", "mx", "py"]):
        program.key("alt+v", "r")
        program.wait_active("List Range")
        program.key("ctrl+a")
        program.type("3")
        program.key("Tab")
        program.type("9")
        program.key("alt+r")
        program.wait_active("Report Setup")
        before = catalog.entries()[1]
        if i == 0:
            program.key("alt+m", "alt+o")
            program.wait_active("List Range")
            program.key("shift+Tab", "7", "alt+o")
            program.wait_active(MAIN_TITLE)
            program.type(letters)
        else:
            program.typed_ahead(*keys, letters)
        program.wait_active(MAIN_TITLE)
        program.key("F5")
        # List Range 7 to 9 shows entry 7, and the letters go into the field with the caret.
        try:
            wait_for(lambda: changes(before, catalog.entries()[1]), 60, "")
        except Failure:
            failures.append("keys through Report Setup and List Range%s: nothing was stored" %
                            (" (typed slowly)" if i == 0 else ""))
            continue
        changed = changes(before, catalog.entries()[1])
        found = [(n, f) for n, (b, a) in changed.items() for f in range(6)
                 if b and a["fields"][f] == letters + b["fields"][f] and a["fields"][:f] + a["fields"][f + 1:] ==
                 b["fields"][:f] + b["fields"][f + 1:]]
        if i == 0:
            reference = found[0] if len(changed) == 1 and found else None
            check(reference is not None and reference[0] == 7,
                  "keys typed slowly through Report Setup and List Range 7 to 9 changed %s" % changed, failures)
        else:
            check(len(changed) == 1 and found == [reference],
                  "keys typed at once through Report Setup and List Range, try %d: changed %s, as typed slowly %s"
                  % (i, changed, reference), failures)


def quick_view_at_once(s):
    """List Range to the quick view, then the keys for the grid and for the main window after
    it in one go: each key goes to the window that has the keyboard when its turn comes, and
    the catalog holds what the same keys typed slowly store."""
    program, catalog, failures = s.program, s.catalog, s.failures
    for i, letter in enumerate("bdfh"):
        program.key("F7")  # a new entry on the main window, the caret in Title
        list_range(program, 20, 24, "alt+q")
        before = catalog.entries()[1]
        number = max(before) + 1
        # Entry 20's Title and Artist in the grid, then a new entry on the main window.
        if i == 0:
            program.key("alt+o")
            program.wait_active("Quick View")
            program.type("z" + letter)
            program.key("Tab")
            program.type("y" + letter)
            program.key("alt+o")
            program.wait_active(MAIN_TITLE)
            program.type("T" + letter)
            program.key("Return")
            program.type("A" + letter)
            program.key("F5")
        else:
            program.typed_ahead("alt+o", "z" + letter, "Tab", "y" + letter, "alt+o", "T" + letter, "Return",
                                "A" + letter, "F5")
        how = "typed slowly" if i == 0 else "typed at once, try %d" % i
        try:
            wait_for(lambda: catalog.count() >= number, 60, "")
        except Failure:
            failures.append("the quick view's keys %s: no new entry was stored" % how)
            program.wait_active(MAIN_TITLE)
            continue
        after = catalog.entries()[1]
        got = {n: fields(a, 2) for n, (b, a) in changes(before, after).items()}
        want = {20: ["z" + letter, "y" + letter], number: ["T" + letter, "A" + letter]}
        check(got == want and fields(after[20])[2:] == fields(before[20])[2:],
              "the quick view's keys %s: changed %s, not %s" % (how, got, want), failures)


def keys_after_a_click(s):
    """Keys typed right after a click on a dialog's OK button, before the program has acted on
    the click, go into the field under the dialog (Qt hands them to the dialog that closed)."""
    program, catalog, failures = s.program, s.catalog, s.failures
    number = catalog.count() + 1
    program.type("Clicked")
    program.key("alt+e", "m")
    memo = program.wait_active("Edit Memo")
    program.type("note")
    with program.held_still():
        # Edit Memo's OK button: 1800 twips from the left, 5640 from the top, 972 by 372 (15
        # twips to a pixel on this X server).
        program.desktop.click(memo, 150, 388)
        # Lower-case letters: the first key, which Qt hands to the dialog that has closed, is
        # then a letter that must still reach the field (a lost Shift would not show).
        program.desktop.xdotool("key", "--delay", "0", "x", "y")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the entry typed after the click to be saved")
    entry = catalog.entry(number)
    memo = catalog.memo(entry["memo"]) if entry["memo"] > 0 else None
    check(fields(entry, 2) == ["Clickedxy", ""] and memo == "note",
          "keys typed after a click on Edit Memo's OK: the entry holds %s and the memo %r, not 'Clickedxy' and 'note'"
          % (fields(entry, 2), memo), failures)


def keys_sent_by_another_program(s):
    """Keys that another program sends to the main window (as a macro tool does, past the
    keyboard) are typed keys like any other: sent while keys typed before them still wait,
    they go after them."""
    program, catalog, failures = s.program, s.catalog, s.failures
    number = catalog.count() + 1
    program.key("F7")  # a new entry, the caret in Title
    program.key("alt+e", "m")
    program.wait_active("Edit Memo")
    with program.held_still():
        program.desktop.xdotool("key", "--delay", "0", "Escape", "a", "b", "c")
        program.desktop.xdotool("type", "--delay", "0", "--window", str(program.main), "xyz")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the entry typed after Edit Memo to be saved")
    check(fields(catalog.entry(number), 2) == ["abcxyz", ""],
          "keys sent by another program after keys typed at a closing dialog: the entry holds %s, not Title 'abcxyz'"
          % fields(catalog.entry(number), 2), failures)


def add_sort_levels(program, count):
    """Sort Setup: the first count fields of the list as sort levels."""
    program.key("alt+u", "s")
    program.wait_active("Sort Setup")
    program.key("alt+e", "alt+a", *["Down", "alt+a"] * (count - 1))  # Clear All first


def stopped_and_said_so(program, what, failures):
    """The command a key stopped tells so in a message box, which Return closes."""
    try:
        program.wait_titled(MESSAGE_TITLE)
    except Failure:
        failures.append("%s did not stop the command" % what)
        program.wait_active(MAIN_TITLE, 60)
        return
    program.key("Return")
    program.wait_active(MAIN_TITLE)


def escape_before_the_gauge(s):
    """Escape typed right after Sort Setup's Alt+O, before the sort's gauge came up, is the
    gauge's when its turn comes: it presses Cancel, though the gauge takes no keyboard."""
    program, failures = s.program, s.failures
    add_sort_levels(program, 6)
    program.typed_ahead("alt+o", "Escape")
    stopped_and_said_so(program, "Escape typed before the sort's gauge came up", failures)  # "Sorting aborted. ..."


def escape_while_the_gauge_is_up(s):
    """Escape typed while the one gauge of a ReIndex is up presses its Cancel (the program is
    held still meanwhile, so that the gauge is surely still up)."""
    program, desktop, failures = s.program, s.desktop, s.failures
    since = desktop.witness.count()
    pid = program.process.pid
    program.key("alt+u", "r")
    desktop.witness.wait(lambda l: l[0] == "managed" and "pid=%d" % pid in l, 30, "the ReIndex gauge", since)
    program.typed_ahead("Escape")
    stopped_and_said_so(program, "Escape typed while ReIndex's gauge was up", failures)  # "Indexing aborted. ..."


def quick_view_while_away(program, desktop, other, failures):
    """A Global Search to the quick view, which the user leaves for another program as soon as
    it starts. The view that comes up at its end does not take the keyboard from that program:
    the letters typed on go to it. Answers the view's window."""
    global_search(program, "Zephyr", "alt+q")
    start = desktop.witness.count()
    pid = program.process.pid
    taken = []
    program.typed_ahead("alt+o", meanwhile=lambda: taken.append(other.click()))
    view = desktop.witness.wait(lambda l: l[0] == "managed" and "pid=%d" % pid in l and "name=Quick" in l, 60,
                                "the quick view", start)[1]
    typed = "elsewhere"
    desktop.xdotool("type", "--delay", "12", typed)
    try:
        wait_for(lambda: len(other.keys(taken[0])) >= len(typed), 60, "")
    except Failure:
        pass
    check(len(other.keys(taken[0])) == len(typed) and not other.lost_keyboard(taken[0]),
          "the quick view came up and the other program got %r of %r typed to it (keyboard lost: %s)"
          % (other.keys(taken[0]), typed, other.lost_keyboard(taken[0])), failures)
    actives = [w for w in desktop.actives(start) if w not in (int(other.window), 0)]
    check(not actives, "while the other program had the keyboard, the window manager made %s active" % actives,
          failures)
    return view


def quick_view_when_the_user_comes_back(s):
    """The quick view shown while the user was in another program asks for the keyboard once
    the user comes back: by a click into it, or to the main window, which it stands over. A
    window of the program that closes while it has the keyboard hands it to the window it
    returns to: after the click, the view that goes with Escape gives it to the main window,
    not back to the other program."""
    program, desktop, other, failures = s.program, s.desktop, s.other, s.failures
    view = quick_view_while_away(program, desktop, other, failures)
    desktop.click(view, 60, 60)
    program.wait_active("Quick View")
    since = desktop.witness.count()
    program.key("Escape")
    back = desktop.witness.wait(lambda l: l[0] == "focus" and l[1] in (str(program.main), other.window), 60,
                                "the keyboard to go to the main window or to the other program", since)[1]
    check(back == str(program.main), "after the quick view closed, the keyboard went to window %s, not to the main "
          "window %d" % (back, program.main), failures)
    program.activate()

    quick_view_while_away(program, desktop, other, failures)
    desktop.xdotool("windowactivate", str(program.main))
    program.wait_active("Quick View")
    program.key("Escape")
    program.wait_active(MAIN_TITLE)


def other_program_during_a_sort(s):
    """While a sort shows one gauge after another, the user clicks into another program and
    types there: every key reaches it and none the catalog; no window of the program takes
    the keyboard, to the sort's end, each gauge stands over the main window and asks for no
    keyboard. The letters typed to the program before the click wait for the user to come
    back."""
    program, catalog, desktop, other, failures = s.program, s.catalog, s.desktop, s.other, s.failures
    add_sort_levels(program, 6)
    number = catalog.count() + 1
    start = desktop.witness.count()
    taken = []
    program.typed_ahead("alt+o", "Held", meanwhile=lambda: taken.append(other.click()))
    typed = "".join(random.Random(38).choice("abcdefghijklmnopqrstuvwxyz") for _ in range(78))
    desktop.xdotool("type", "--delay", "12", typed)
    try:
        wait_for(lambda: len(other.keys(taken[0])) >= len(typed), 60, "")
    except Failure:
        pass
    # The sort's last act marks the catalog sorted (Sort Setup's Clear All marked it
    # unsorted). Then back to the program: F5 stores the letters typed to it before the click.
    wait_for(catalog.sorted, 300, "the sort to end")
    returned = desktop.witness.count()
    program.activate()
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 60, "the letters typed before the click to be stored after the sort")
    check(len(other.keys(taken[0])) == len(typed),
          "the other program got %r of the %d letters typed to it" % (other.keys(taken[0]), len(typed)), failures)
    # Only the user's return to the program took the keyboard from the other program.
    focus = [" ".join(l) for l in other.witness.lines(taken[0]) if l[0] == "focus"]
    check(focus == ["focus out"], "the other program's keyboard came and went while the sort ran: %s" % focus,
          failures)
    actives = [w for w in desktop.actives(start) if w not in (int(other.window), 0, program.main)]
    check(not actives, "while the sort ran, the window manager made %s active" % actives, failures)
    count, entries = catalog.entries()
    stored = "".join(entries[number]["fields"]) if number in entries else None
    check(count == number and stored == "Held",
          "after the sort the catalog holds %d entries, the new one %r: not the one entry 'Held'" % (count, stored),
          failures)
    # The gauges the window manager took in (one may show none of those that come and go
    # fast) stand over the main window and ask for no keyboard.
    made = desktop.made(start, returned, program.main)
    check(len(made) > 1, "the sort made %d gauge window(s)" % len(made), failures)
    gauges = desktop.managed(start, program.process.pid, returned)
    check(all(g["transient"] in (program.main, None) and g["input"] in (False, None) for g in gauges),
          "the gauges stand over %s and ask for the keyboard %s, not over the main window %d without it"
          % ([g["transient"] for g in gauges], [g["input"] for g in gauges], program.main), failures)
    check(not gauges or any(g["transient"] == program.main for g in gauges), "no gauge's window could be read",
          failures)


def expect_field(catalog, number, field, text, what, failures, timeout=60):
    try:
        wait_for(lambda: catalog.entry(number)["fields"][field] == text, timeout, "")
    except Failure:
        failures.append("%s: entry %d holds %s, field %d should be %r" % (what, number, fields(catalog.entry(number)),
                                                                            field, text))


def caret_after_button_dialogs(s):
    """A button clicked to open a dialog takes the focus; once the dialog has closed, the
    keys typed go to the field that last had the caret, not to the button."""
    program, catalog, failures = s.program, s.catalog, s.failures
    desktop = program.desktop
    previous, alpha = 0, 5  # of the eight buttons along the top of the main window

    def click_button(index):
        """Clicks a button of the main window, found on the window's own pixels: the
        buttons' light faces are the first light rows at the window's left edge, and along
        them the eight faces lie side by side, between their dark outlines."""
        window = program.wait_active(MAIN_TITLE)
        shot = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=desktop.env,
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
        desktop.click(window, (left + right) // 2, (top + bottom) // 2)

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
    wait_for(lambda: catalog.count() >= number, 60, "the entry typed around Search to be saved")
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
    program.wait_titled(MESSAGE_TITLE)  # "Start of List"
    program.key("Return")
    program.wait_active(MAIN_TITLE)
    program.type("xy")
    program.key("F5")
    expect_field(catalog, 1, 1, "xy" + artist, "keys typed after Previous and Enter at 'Start of List'", failures)




def keys_never_overtake(s):
    """Keys typed straight on through two dialogs, with no pause and at 12 ms a key: Select
    Number closed by Enter (or cancelled by Escape, the entry already on the screen), letters
    into the field, the memo editor opened by its menu keys and closed by Alt+O, letters
    again. Each key reaches the window that has the keyboard when its turn comes: the field
    holds both runs of letters whole and in the order typed, doubled letters included, and
    the memo its word."""
    program, catalog, failures = s.program, s.catalog, s.failures
    rounds = [("Return", 0, 25, "ffgg", "hhjj"), ("Escape", 0, 26, "kkmm", "nnpp"), ("Return", 12, 27, "rrss", "ttvv"),
              ("Escape", 12, 28, "wwxx", "yyzz")]
    for close, pace, number, first, second in rounds:
        title = catalog.entry(number)["fields"][0]
        if close == "Escape":
            select_entry(program, number)
        word = "memo%d" % number
        program.press(pace, "alt+v", "n", str(number), close, first, "alt+e", "m", word, "alt+o", second, "F5")
        what = "Select Number closed by %s, '%s', the memo '%s', '%s' at %d ms a key" % (close, first, word, second, pace)
        expect_field(catalog, number, 0, first + second + title, what, failures)
        entry = catalog.entry(number)
        memo = catalog.memo(entry["memo"]) if entry["memo"] > 0 else None
        check(memo == word, "%s: the memo holds %r" % (what, memo), failures)
        program.wait_active(MAIN_TITLE)
        program.key("F7")


def open_list(program, what, by_mouse=None, keys=()):
    """Opens a dialog's drop-down list: a click at by_mouse (window, x, y), or keys that end
    with Alt+Down. Answers the list's window once it shows."""
    desktop = program.desktop
    since = desktop.witness.count()
    if by_mouse:
        desktop.click(*by_mouse)
    else:
        program.key(*keys)
    pid = "pid=%d" % program.process.pid
    return desktop.witness.wait(lambda l: l[0] == "popup" and pid in l, 30, "the %s list to open" % what, since)[1]


def list_closed(program, popup, what):
    program.desktop.witness.wait(lambda l: l[0] == "popdown" and l[1] == popup, 30, "the %s list to close" % what)


def stored_text(catalog, number, timeout=60):
    """The texts of new entry number one after another once it is stored; None when it was
    not stored in time."""
    try:
        wait_for(lambda: catalog.count() >= number, timeout, "")
    except Failure:
        return None
    return "".join(catalog.entry(number)["fields"])


def stored_only(catalog, before, number, text, what, failures):
    """The keys after a dialog stored one new entry, number, with text in its fields, and
    changed no other entry."""
    try:
        wait_for(lambda: catalog.count() >= number, 60, "")
    except Failure:
        pass
    count, after = catalog.entries()
    changed = {n: fields(e) for n, (b, e) in changes(before, after).items()}
    stored = "".join(after[number]["fields"]) if number in after else None
    check(count == number and stored == text and list(changed) == [number],
          "%s: the catalog holds %d entries (entry %d %r, not %r); changed entries: %s"
          % (what, count, number, stored, text, changed), failures)


def replace_list_enter(program, catalog, failures, by_mouse, text):
    """Search and Replace, text to its capitals (a genre of a few entries): the Fields list
    opened, Down to Genre, Enter. The Enter closes the list alone: the dialog stays, and the
    Escape after it cancels it; nothing is replaced."""
    how = "by mouse" if by_mouse else "by Alt+Down"
    program.key("F7")
    before = catalog.entries()[1]
    number = max(before) + 1
    program.key("alt+v", "l")
    dialog = program.wait_titled("Search and Replace")
    program.key("ctrl+a")
    program.type(text)
    program.key("Tab")
    program.type(text.upper())
    # The list: 2052 by 315 twips at 240, 360 in the scope panel at 210, 2520 (15 twips to a
    # pixel); Tab goes from Replace With by Starting Record and the Field Replace option.
    popup = open_list(program, "Fields", by_mouse=(dialog, 70, 202) if by_mouse else None,
                      keys=("Tab", "Tab", "Tab", "alt+Down"))
    program.key("Down", "Down", "Down", "Down", "Return")
    list_closed(program, popup, "Fields")
    program.key("Escape")
    program.wait_active(MAIN_TITLE)
    program.key("F7")
    program.at_once("Dropped", "F5")
    stored_only(catalog, before, number, "Dropped", "%s to %s, Enter in Search and Replace's open Fields list "
                "(opened %s), then Escape" % (text, text.upper(), how), failures)


def replace_list_enter_by_mouse(s):
    replace_list_enter(s.program, s.catalog, s.failures, True, "Folk")


def replace_list_enter_by_keys(s):
    replace_list_enter(s.program, s.catalog, s.failures, False, "Rock")


def search_list_closed_by(program, key):
    """On the new-entry screen, View > Search with "Juniper" on the Title line, results to the
    main window, alphabetical order; the Key Field list opened by Alt+Down (Tab goes from the
    option by Set Start and Set End to the list), then key, which closes the list."""
    program.key("F7")
    program.key("alt+v", "s")
    program.wait_titled("Search")
    program.key("ctrl+a")
    program.type("Juniper")
    program.key("alt+r")
    program.wait_titled("Report Setup")
    program.key("alt+m", "alt+o")
    program.wait_titled("Search")
    popup = open_list(program, "Key Field", keys=("alt+a", "Tab", "Tab", "Tab", "alt+Down"))
    program.key(key)
    list_closed(program, popup, "Key Field")


def search_key_list_enter(s):
    """View > Search, the Key Field list open, Enter: the list closes and OK is not pressed;
    the Escape after it cancels the search."""
    program, catalog, failures = s.program, s.catalog, s.failures
    before = catalog.entries()[1]
    number = max(before) + 1
    search_list_closed_by(program, "Return")
    program.key("Escape")
    program.wait_active(MAIN_TITLE)
    program.at_once("Keyed", "F5")
    stored_only(catalog, before, number, "Keyed", "Enter in Search's open Key Field list, then Escape", failures)


def search_list_escape(s):
    """View > Search, the Key Field list open, Escape: the list closes and the dialog stays;
    its OK then finds entry 14 "Juniper Road", and the letters typed next go into it."""
    program, catalog, failures = s.program, s.catalog, s.failures
    before = catalog.entries()[1]
    search_list_closed_by(program, "Escape")
    program.key("alt+o")
    program.wait_active(MAIN_TITLE)
    program.at_once("esc", "F5")
    try:
        wait_for(lambda: changes(before, catalog.entries()[1]), 60, "")
    except Failure:
        pass
    changed = changes(before, catalog.entries()[1])
    found = [f for n, (b, a) in changed.items() for f in range(6)
             if n == 14 and a["fields"][f] == "esc" + b["fields"][f]]
    check(list(changed) == [14] and len(found) == 1,
          "Escape in Search's open Key Field list, then OK and 'esc': changed %s, not entry 14 alone"
          % {n: fields(a) for n, (b, a) in changed.items()}, failures)
    program.key("F7")


def sort_list_escape(s):
    """Sort Setup, the field list open (by mouse, then by Alt+Down), Escape: the list closes
    and the dialog stays; its OK with no level then says "No sort pattern specified."."""
    program, failures = s.program, s.failures
    for by_mouse in (True, False):
        how = "by mouse" if by_mouse else "by Alt+Down"
        program.key("alt+u", "s")
        dialog = program.wait_titled("Sort Setup")
        # The list: 2700 by 315 twips at 300, 240; it has the focus when the dialog opens.
        popup = open_list(program, "field", by_mouse=(dialog, 60, 26) if by_mouse else None, keys=("alt+Down",))
        program.key("Escape")
        list_closed(program, popup, "field")
        program.key("alt+o")
        try:
            program.wait_titled(MESSAGE_TITLE)
        except Failure:
            failures.append("Escape in Sort Setup's open field list (opened %s) closed the dialog: its OK after "
                            "it said nothing (the keyboard is with '%s')" % (how, program.desktop.keyboard_name()))
            program.wait_active(MAIN_TITLE)
            continue
        program.key("Return")
        program.wait_titled("Sort Setup")
        program.key("Escape")
        program.wait_active(MAIN_TITLE)


def print_count_box(s):
    """List Range 1 to 256 to the printer, with no title, with the gauge up while it prints:
    then the box that tells the count has the keyboard, Enter closes it, and the keys typed
    right after go into the new entry. With no print queue the program prints to a PDF file
    in the home folder."""
    program, catalog, failures = s.program, s.catalog, s.failures
    pdf = os.path.join(program.desktop.env["HOME"], "print.pdf")
    program.key("F7")
    number = catalog.count() + 1
    list_range(program, 1, 256, "alt+p")
    program.key("alt+o")
    program.wait_titled("Report Title")
    program.key("alt+n")
    try:
        program.wait_titled(MESSAGE_TITLE, 120)
    except Failure:
        failures.append("after List Range 1 to 256 to the printer, the box that tells the count did not get the "
                        "keyboard (it is with '%s')" % program.desktop.keyboard_name())
        raise
    program.at_once("Return", "Printed", "F5")
    stored = stored_text(catalog, number)
    check(stored == "Printed", "Enter, 'Printed' and F5 typed at the count box stored %r, not a new entry 'Printed'"
          % stored, failures)
    with open(pdf, "rb") as f:
        f.seek(-6, os.SEEK_END)
        check(f.read().strip() == b"%%EOF", "the printed list %s is not a whole PDF file" % pdf, failures)


@contextlib.contextmanager
def while_a_gauge_is_up(program, since):
    """Holds the program still while one of its gauges is up: the first of the windows it
    shows from line since of the witness on that is still up once the program has stopped."""
    desktop = program.desktop
    pid = "pid=%d" % program.process.pid
    at = since
    while True:
        at = desktop.witness.wait_index(lambda l: l[0] == "managed" and pid in l, 120, "a gauge of the program", at)
        gauge = desktop.witness.lines(at)[0][1]
        os.kill(program.process.pid, signal.SIGSTOP)
        desktop.sync()
        if not desktop.gone(gauge, at):
            break
        os.kill(program.process.pid, signal.SIGCONT)
        at += 1
    try:
        yield
    finally:
        os.kill(program.process.pid, signal.SIGCONT)


def alt_c_cancels_the_gauge(s):
    """Alt+C in lower case, typed while a gauge of the sort is up, presses its Cancel,
    though the gauge takes no keyboard."""
    program = s.program
    add_sort_levels(program, 6)
    start = program.desktop.witness.count()
    program.key("alt+o")
    with while_a_gauge_is_up(program, start):
        program.desktop.xdotool("key", "--delay", "0", "alt+c")
    stopped_and_said_so(program, "Alt+C (lower case) typed while the sort's gauge was up", s.failures)


def keys_while_the_gauge_is_up(s):
    """Letters typed while a gauge of the sort is up wait, and go into the field once the
    sort is done; a plain 'c' is a letter, not the gauge's Alt+C."""
    program, catalog, failures = s.program, s.catalog, s.failures
    add_sort_levels(program, 6)
    number = catalog.count() + 1
    start = program.desktop.witness.count()
    program.key("alt+o")
    with while_a_gauge_is_up(program, start):
        program.desktop.xdotool("key", "--delay", "0", *key_names(["cacao"]))
    program.press(12, "cocoa", "F5")
    stored = stored_text(catalog, number, 120)
    check(stored == "cacaococoa", "letters typed while the sort's gauge was up and after it stored %r, not a new "
          "entry 'cacaococoa'" % stored, failures)


def click_back_during_a_gauge_and_a_box(s):
    """The user leaves the program for another one while a long command runs, and comes back
    with a click into the main window: while a gauge of a sort is up, and while the "No
    Matches Found" box of a search and replace is up. The click brings the keyboard back to
    the program: what is typed after it reaches the program, none of it the other program."""
    program, catalog, desktop, other, failures = s.program, s.catalog, s.desktop, s.other, s.failures
    # A click into the main window's margin, beside its fields.
    margin = (program.main, 8, 200)

    add_sort_levels(program, 6)
    number = catalog.count() + 1
    start = desktop.witness.count()
    taken = []
    program.typed_ahead("alt+o", meanwhile=lambda: taken.append(other.click()))
    with while_a_gauge_is_up(program, start):
        away = other.type_into("away")
        desktop.click(*margin)
    try:
        wait_for(program.own_keyboard, 60, "")
    except Failure:
        failures.append("a click into the main window while a gauge of the sort was up left the keyboard with '%s'"
                        % desktop.keyboard_name())
        program.activate()
    program.press(12, "Back", "F5")
    stored = stored_text(catalog, number, 120)
    got = other.keys(taken[0])
    check(len(away) == 4 and len(got) == 4 and stored == "Back",
          "back with a click while the sort's gauge was up: the other program got %r (typed to it: 'away'), the "
          "catalog stored %r (typed to it: 'Back')" % (got, stored), failures)

    program.wait_active(MAIN_TITLE)
    number = catalog.count() + 1
    program.key("alt+v", "l")
    program.wait_titled("Search and Replace")
    program.key("ctrl+a")
    program.type("Qzxqzx")  # in no entry
    start = desktop.witness.count()
    taken = []
    program.typed_ahead("alt+o", meanwhile=lambda: taken.append(other.click()))
    pid = "pid=%d" % program.process.pid
    desktop.witness.wait(lambda l: l[0] == "managed" and pid in l and "name=" + MESSAGE_TITLE in l, 120,
                         "the box 'No Matches Found'", start)
    away = other.type_into("away")
    check(len(away) == 4 and not other.lost_keyboard(taken[0]),
          "the box 'No Matches Found' came up and the other program got %r of 'away' (keyboard lost: %s)"
          % (away, other.lost_keyboard(taken[0])), failures)
    desktop.click(*margin)
    try:
        wait_for(program.own_keyboard, 60, "")
    except Failure:
        failures.append("a click into the main window while the box 'No Matches Found' was up left the keyboard "
                        "with '%s'" % desktop.keyboard_name())
        program.activate()
    program.at_once("Return", "Boxed", "F5")
    stored = stored_text(catalog, number)
    got = other.keys(taken[0])
    check(len(got) == 4 and stored == "Boxed",
          "back with a click while the box 'No Matches Found' was up: the other program got %r (typed to it: "
          "'away'), the catalog stored %r (typed after the click: Enter, 'Boxed')" % (got, stored), failures)


def restored_window_takes_the_keyboard(s):
    """The user minimises the program, works in another program, and restores the program
    from there (as a task bar does): the main window alone, then the main window with the
    memo editor open over it. The window the program shows again has the keyboard, though
    another program had it when it showed."""
    program, catalog, desktop, other, failures = s.program, s.catalog, s.desktop, s.other, s.failures
    for editor in (False, True):
        number = catalog.count() + 1
        program.key("F7")
        if editor:
            program.key("alt+e", "m")
            program.wait_titled("Edit Memo")
        desktop.xdotool("windowminimize", str(desktop.keyboard()[0]))
        taken = other.click()
        other.type_into("away")
        desktop.xdotool("windowactivate", str(program.main))
        title = "Edit Memo" if editor else MAIN_TITLE
        try:
            program.wait_active(title)
        except Failure:
            failures.append("the program restored while another program had the keyboard did not get it back (it is "
                            "with '%s', not '%s')" % (desktop.keyboard_name(), title))
            program.activate()
        program.at_once(*(["restored", "alt+o"] if editor else []), "Restored", "F5")
        try:
            wait_for(lambda: catalog.count() >= number, 60, "")
        except Failure:
            pass
        entry = catalog.entry(number) if catalog.count() >= number else None
        stored = "".join(entry["fields"]) if entry else None
        memo = catalog.memo(entry["memo"]) if entry and entry["memo"] > 0 else None
        got = other.keys(taken)
        check(len(got) == 4 and stored == "Restored" and memo == ("restored" if editor else None),
              "typed after the program was restored%s: the catalog stored %r with the memo %r (the other program got "
              "%r of 'away')" % (" with the memo editor open" if editor else "", stored, memo, got), failures)


class Burst:
    """A long burst of keys as a user types them, straight on through the dialogs, and what
    they should make of the catalog: every field of every entry, and every memo.

    It is built step by step on a model of the main window: the field boxes' texts, cursors
    and selections, the box with the caret (Enter takes it to the next field shown and
    selects its text, Save to the first, a dialog leaves it where it was), the entry on the
    screen, and which entries the last sort chained (a search in entry order visits only
    those). It starts on the new-entry screen with the caret in the first field."""

    def __init__(self, catalog):
        self.count, stored = catalog.entries()
        self.lengths = catalog.field_lengths()
        self.entries = {n: {"status": e["status"], "memo": e["memo"], "fields": list(e["fields"])}
                        for n, e in stored.items()}
        self.memos = {}        # the memo texts the burst writes, by record
        self.next_memo = catalog.memo_records() + 1
        self.keys = []
        self.shown = None      # the entry on the screen; None for the new-entry screen
        self.screen = [""] * 21
        self.cursor = [0] * 21
        self.selected = [False] * 21  # the box's whole text is selected
        self.caret = 0
        self.new_memo = 0      # the memo record of the new entry on the screen
        self.chained = None    # the entries the last sort chained; None before any sort
        self.added = []
        self.edited = []

    def shown_fields(self):
        return [f for f in range(20) if self.lengths[f] > 0]

    def typed(self, text):
        """Letters, digits and blanks into the box with the caret, as far as it holds them."""
        f = self.caret
        for c in text:
            self.keys.append("space" if c == " " else c)
            if self.selected[f]:
                self.screen[f], self.cursor[f], self.selected[f] = "", 0, False
            if len(self.screen[f]) < self.lengths[f]:
                self.screen[f] = self.screen[f][:self.cursor[f]] + c + self.screen[f][self.cursor[f]:]
                self.cursor[f] += 1

    def enter(self):
        self.keys.append("Return")
        shown = self.shown_fields()
        self.caret = shown[(shown.index(self.caret) + 1) % len(shown)]
        self.selected[self.caret] = self.screen[self.caret] != ""

    def caret_to(self, field):
        while self.caret != field:
            self.enter()

    def show(self, number):
        self.shown = number
        self.screen = list(self.entries[number]["fields"])
        self.cursor = [0] * 21
        self.selected = [False] * 21
        self.new_memo = 0

    def erase(self):
        self.shown = None
        self.screen = [""] * 21
        self.cursor = [0] * 21
        self.selected = [False] * 21
        self.new_memo = 0

    def save(self):
        self.keys.append("F5")
        if self.shown is None:
            self.count += 1
            self.entries[self.count] = {"status": ACTIVE_ENTRY, "memo": self.new_memo, "fields": [""] * 21}
            self.added.append(self.count)
            number = self.count
        else:
            number = self.shown
            self.entries[number]["status"] = ACTIVE_ENTRY
            self.edited.append(number)
        for f in range(21):
            if self.lengths[f] > 0:
                self.entries[number]["fields"][f] = self.screen[f]
        if self.shown is None:
            self.erase()
        self.caret = self.shown_fields()[0]

    def memo(self, text):
        """Edit > Memo on the entry on the screen, which has none yet: the text, then OK."""
        self.keys += ["alt+e", "m"]
        record = self.next_memo
        self.next_memo += 1
        if self.shown is None:
            self.new_memo = record
        else:
            assert self.entries[self.shown]["memo"] == 0
            self.entries[self.shown]["memo"] = record
        self.typed_elsewhere(text)
        self.memos[record] = text
        self.keys.append("alt+o")

    def typed_elsewhere(self, text):
        """Keys for a box of a dialog."""
        self.keys += ["space" if c == " " else c for c in text]

    def new_entry(self, title, artist, memo=None):
        self.caret_to(self.shown_fields()[0])
        self.typed(title)
        self.enter()
        self.typed(artist)
        if memo:
            self.memo(memo)
        self.save()

    def select(self, number, close):
        """View > Select Number, the number, then Enter (the entry shows) or Escape."""
        self.keys += ["alt+v", "n"]
        self.typed_elsewhere(str(number))
        self.keys.append(close)
        if close == "Return":
            self.show(number)

    def edit(self, field, letters, memo=None):
        """Letters typed into a field of the entry on the screen (before its text, or over it
        when Enter selected it), a memo, Save, and Erase Screen for the next new entry."""
        self.caret_to(field)
        self.typed(letters)
        if memo:
            self.memo(memo)
        self.save()
        self.keys.append("F7")
        self.erase()

    def quick_view(self, first, last, cells):
        """List Range first to last to the quick view: the texts of cells replace the first
        row's first fields, one cell after another with Tab; OK, and the main window shows a
        new entry."""
        self.keys += ["alt+v", "r", "ctrl+a"]
        self.typed_elsewhere(str(first))
        self.keys.append("Tab")
        self.typed_elsewhere(str(last))
        self.keys += ["alt+r", "alt+q", "alt+o", "alt+o"]
        columns = [f for f in range(21) if self.lengths[f] > 0]
        for i, text in enumerate(cells):
            if i:
                self.keys.append("Tab")
            self.typed_elsewhere(text)
            self.entries[first]["fields"][columns[i]] = text[:self.lengths[columns[i]]]
        self.keys.append("alt+o")
        self.entries[first]["status"] = ACTIVE_ENTRY
        self.edited.append(first)
        self.erase()

    def sort(self):
        """Sort by the first field; the main window shows a new entry."""
        self.keys += ["alt+u", "s", "alt+e", "alt+a", "alt+o"]
        self.chained = set(n for n in self.entries if n <= self.count)
        self.erase()

    def search(self, text):
        """View > Search for text on the first line, to the main window: the entry it is in."""
        self.keys += ["alt+v", "s", "alt+r", "alt+m", "alt+o", "ctrl+a"]
        self.typed_elsewhere(text)
        self.keys.append("alt+o")
        self.show(self.only_entry_with(text, fields=[0], chained=True))

    def global_search(self, text):
        """Global Search for text, to the main window: the entry it is in."""
        self.keys += ["alt+v", "g", "alt+r", "alt+m", "alt+o", "ctrl+a"]
        self.typed_elsewhere(text)
        self.keys.append("alt+o")
        self.show(self.only_entry_with(text, fields=range(21), chained=False))

    def only_entry_with(self, text, fields, chained):
        found = [n for n, e in self.entries.items() if n <= self.count and
                 any(text.lower() in e["fields"][f].lower() for f in fields)]
        assert len(found) == 1, (text, found)
        assert not chained or self.chained is None or found[0] in self.chained, (text, found)
        return found[0]

    def title(self, n):
        return self.entries[n]["fields"][0]

    def artist(self, n):
        return self.entries[n]["fields"][1]


WORDS = ["Fox", "Elm", "Ash", "Owl", "Bay", "Ivy", "Oak", "Jay", "Yew", "Kit", "Rye", "Dew", "Hop", "Gull", "Wren",
         "Moth", "Fern", "Reed", "Lark"]


def burst_plan(catalog, tag):
    """The long burst: 19 new entries and 9 edits, with memos, Select Number closed by Escape
    and by Enter, the quick view, Sort, View > Search and Global Search between them. tag
    makes the texts typed its own: each new entry's title and artist is found in no other
    entry."""
    b = Burst(catalog)
    added = []

    def new(i, memo=None):
        b.new_entry("Qz%s%d %s" % (tag, i, WORDS[i]), "Jx%s%d" % (tag, i), memo)
        added.append(b.count)

    new(0)
    new(1, memo="First memo of %s" % tag)
    b.select(5, "Escape")
    new(2)
    b.select(1200, "Return")
    b.edit(0, "Qa")
    new(3)
    b.quick_view(20, 24, ["Zq%s Tide" % tag, "Vq%s Moor" % tag])
    new(4, memo="Memo four")
    b.select(2500, "Return")
    b.edit(1, "Wb", memo="Memo on an old entry")
    new(5)
    b.sort()
    new(6)
    b.search(b.title(added[2]))
    b.edit(0, "zz")
    new(7)
    b.select(9, "Escape")
    new(8, memo="Memo eight")
    b.global_search(b.artist(added[4]))
    b.edit(1, "Gg")
    new(9)
    b.select(333, "Return")
    b.edit(0, "Kk")
    new(10)
    b.quick_view(2990, 2991, ["Pq%s Stone" % tag, "Mq%s Hill" % tag])
    new(11)
    new(12, memo="Memo twelve")
    b.search(b.title(added[5]))
    b.edit(1, "Ss")
    new(13)
    b.sort()
    new(14)
    b.global_search(b.title(added[11]))
    b.edit(0, "Hh", memo="Memo found")
    new(15)
    b.select(44, "Escape")
    new(16)
    b.select(45, "Return")
    b.edit(1, "Tt")
    new(17)
    new(18)
    return b


def burst_differences(b, catalog):
    """What the catalog holds that the burst should not have made: a list of texts."""
    count, stored = catalog.entries()
    wrong = []
    if count != b.count:
        wrong.append("the catalog holds %d entries, not %d" % (count, b.count))
    for n in sorted(set(b.entries) | set(stored)):
        want, got = b.entries.get(n), stored.get(n)
        if got is None or want is None:
            wrong.append("entry %d: %s" % (n, "missing" if got is None else "not typed"))
            continue
        if (got["status"], got["memo"], got["fields"]) != (want["status"], want["memo"], want["fields"]):
            what = "added" if n in b.added else "edited" if n in b.edited else "untouched"
            wrong.append("entry %d (%s): typed as %s memo %d, stored as %s memo %d (status %d)"
                         % (n, what, fields(want), want["memo"], fields(got), got["memo"], got["status"]))
    for record, text in sorted(b.memos.items()):
        try:
            memo = catalog.memo(record)
        except OSError as e:
            memo = "(%s)" % e
        if memo != text:
            wrong.append("memo record %d holds %r, not %r" % (record, memo, text))
    return wrong


def long_burst(s, pace, tag):
    """The long burst typed at pace ms a key (0: no pause at all), then the catalog's data
    and memo files compared with what the keys should make."""
    program, catalog, failures = s.program, s.catalog, s.failures
    b = burst_plan(catalog, tag)
    program.press(pace, *b.keys)
    try:
        wait_for(lambda: not burst_differences(b, catalog), 180, "", every=0.5)
    except Failure:
        pass
    wrong = burst_differences(b, catalog)
    exact_added = sum(1 for n in b.added if not any(w.startswith("entry %d " % n) for w in wrong))
    exact_edited = sum(1 for n in set(b.edited) if not any(w.startswith("entry %d " % n) for w in wrong))
    if wrong:
        failures.append("%d keys at %d ms a key: %d of %d new entries and %d of %d edited entries stored exactly; "
                        "%s" % (len(b.keys), pace, exact_added, len(b.added), exact_edited, len(set(b.edited)),
                                "; ".join(wrong[:12]) + (" ..." if len(wrong) > 12 else "")))
    program.wait_active(MAIN_TITLE)


def long_burst_at_no_pause(s):
    long_burst(s, 0, "a")


def long_burst_at_12_ms(s):
    long_burst(s, 12, "b")


class Run:
    """One run of the test: its tools, desktop, options, failures and the time each case
    took."""

    def __init__(self, options, work, log):
        self.zel, self.sample, self.bench = options.zel, options.zel_sample, options.zel_bench
        self.cases = set(options.cases.split(",")) if options.cases else None
        self.work, self.log = work, log
        self.start = time.monotonic()
        self.failures = []
        self.times = []
        self.skipped = []
        self.desktop = None

    def wanted(self, name):
        return self.cases is None or name in self.cases


class Session:
    """The program on a catalog of its own (the sample grown to size entries). Cases run on
    it one after another; one that stops on a failure is told with what the desktop showed
    meanwhile, and the program starts again for the next."""

    def __init__(self, run, name, size):
        self.run, self.desktop = run, run.desktop
        home = os.path.join(run.work, name)
        subprocess.run([run.sample, home], check=True, stdout=subprocess.DEVNULL)
        self.catalog = Catalog(home, "SONGS")
        grow(run.bench, home, self.catalog, size)
        self.home = home
        self.other = None
        self.program = Program(run.zel, self.desktop, home, run.log)
        self.failures = []

    def case(self, fn, needs_wm=None):
        """Runs case fn; needs_wm says why it cannot run without a window manager."""
        name = fn.__name__
        if not self.run.wanted(name):
            return
        if needs_wm and not self.desktop.has_wm():
            self.run.skipped.append("%s: %s" % (name, needs_wm))
            return
        begin = time.monotonic()
        since = self.desktop.witness.count()
        self.failures = []
        try:
            fn(self)
        except Failure as e:
            self.failures.append(str(e))
            self.run.failures += ["%s: %s" % (name, f) for f in self.failures]
            self.tell(name, since)
            self.program.close()
            self.program = Program(self.run.zel, self.desktop, self.home, self.run.log)
            if self.other:
                self.program.activate()
        else:
            self.run.failures += ["%s: %s" % (name, f) for f in self.failures]
            if self.failures:
                self.tell(name, since)
        finally:
            self.run.times.append((name, time.monotonic() - begin))

    def tell(self, name, since):
        lines = self.desktop.witness.story(since, self.run.start)
        print("what the desktop showed during %s (seconds from the start):" % name)
        print("\n".join(lines[-60:]))

    def close(self):
        try:
            self.program.exit()
        finally:
            self.program.close()


OTHER_PROGRAM = "with no window manager, no program gets the keyboard by a click"

# The sessions: each a catalog of its own (its folder's name and size), whether another
# program stands beside it, and its cases in order, each with why it needs a window
# manager where it does.
SESSIONS = [
    # The gauge shows for the searches and lists of 256 entries.
    ("home", GAUGE_CATALOG, False, [
        (saved_entries, None),
        (keys_after_dialogs, None),
        (focus_after_commands, None),
        (caret_after_button_dialogs, None),
        (menu_access_keys, None),
        (through_two_dialogs, None),
        (quick_view_at_once, None),
        (keys_after_a_click, None),
        (keys_sent_by_another_program, None),
        (keys_never_overtake, None),
        (replace_list_enter_by_mouse, None),
        (replace_list_enter_by_keys, None),
        (search_key_list_enter, None),
        (search_list_escape, None),  # last of the searches: it leaves their order alphabetical
        (sort_list_escape, None),
        (print_count_box, None),  # last: it leaves the destination at the printer
    ]),
    # The long burst, with no pause and at 12 ms a key, each on a catalog of its own.
    ("burst-0", BURST_CATALOG, False, [(long_burst_at_no_pause, None)]),
    ("burst-12", BURST_CATALOG, False, [(long_burst_at_12_ms, None)]),
    # A catalog that a sort takes a few seconds over.
    ("long", LONG_CATALOG, True, [
        (escape_before_the_gauge, None),
        (alt_c_cancels_the_gauge, None),
        (keys_while_the_gauge_is_up, None),
        (quick_view_when_the_user_comes_back, OTHER_PROGRAM),
        (other_program_during_a_sort, OTHER_PROGRAM),
        (click_back_during_a_gauge_and_a_box, OTHER_PROGRAM),
        (restored_window_takes_the_keyboard, "with no window manager, nothing minimises or restores a window"),
        (escape_while_the_gauge_is_up, None),  # last: it leaves no index files
    ]),
]


def run_session(run, name, size, with_other, cases):
    if not any(run.wanted(case.__name__) for case, _ in cases):
        return
    s = Session(run, name, size)
    if with_other and run.desktop.has_wm():
        # The window manager may give a new window the keyboard some time after it maps it:
        # the user clicks into the other program first, so that it has surely done so, and
        # then brings the main window back.
        s.other = OtherProgram(run.desktop)
        s.other.click()
        s.program.activate()
    for case, needs_wm in cases:
        s.case(case, needs_wm)
    s.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wm", default="openbox", choices=sorted(WINDOW_MANAGERS))
    parser.add_argument("--cases", default="")
    parser.add_argument("--time-limit", type=int, default=600)
    parser.add_argument("zel")
    parser.add_argument("zel_sample")
    parser.add_argument("zel_bench")
    parser.add_argument("xwitness")
    options = parser.parse_args()
    needed = ["Xvfb", "xdotool"] + [w for w in WINDOW_MANAGERS[options.wm] if "=" not in w and not w.startswith("-")
                                     and w != "env"]
    for tool in needed:
        if not shutil.which(tool):
            print("keys_under_wm: %s is missing; tools/install-deps installs it" % tool, file=sys.stderr)
            return 1
    signal.alarm(options.time_limit)
    work = tempfile.mkdtemp(prefix="zel-keys-")
    log = open(os.path.join(work, "program.log"), "w")
    run = Run(options, work, log)
    try:
        run.desktop = Desktop(options.xwitness, options.wm, work, log)
        for name, size, with_other, cases in SESSIONS:
            try:
                run_session(run, name, size, with_other, cases)
            except Failure as e:
                run.failures.append("the session on %s: %s" % (name, e))
    except Failure as e:
        run.failures.append(str(e))
    except OutOfTime:
        run.failures.append("the test ran out of time (%d s)" % options.time_limit)
    finally:
        signal.alarm(0)
        if run.desktop:
            run.desktop.close()
        log.close()
    print("keys_under_wm under %s: %.0f s" % (options.wm, time.monotonic() - run.start))
    for name, seconds in run.times:
        print("  %-40s %6.1f s" % (name, seconds))
    for skipped in run.skipped:
        print("  skipped %s" % skipped)
    if run.failures:
        print("keys_under_wm: %d failure(s)" % len(run.failures))
        for f in run.failures:
            print("  - " + f)
        with open(os.path.join(work, "program.log"), errors="replace") as f:
            output = f.read().strip()
        if output:
            print("program and window manager output:\n" + output[-6000:])
    shutil.rmtree(work, ignore_errors=True)
    return 1 if run.failures else 0


class OutOfTime(Exception):
    pass


def give_up(*_):
    raise OutOfTime()


if __name__ == "__main__":
    # Ended from outside, or out of time well before CTest's limit, the script still stops
    # the desktop and the program it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGALRM, give_up)
    sys.exit(main())
