#!/usr/bin/env python3
"""Keyboard entry under a real desktop: the program runs on its own X server with a window
manager (openbox), and keys reach it through the X server as a keyboard's do (xdotool, XTest),
at a typist's pace and with no pause at all. What was typed is then read back from the
catalog's data and memo files.

Events sent straight to widgets (the form tests) go where they are sent; only here do the
window manager's activation of windows and the X server's routing of keys take part. The
helper xwitness reports what the X server shows: which window the window manager made
active, the program's windows as they come (the window each stands over, whether it asks
for the keyboard), and, as another program on the desktop, the keys it receives.

usage: keys_under_wm.py ZEL ZEL_SAMPLE ZEL_BENCH XWITNESS
"""

import contextlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

MEMO_RECORD = 1420
MAIN_TITLE = "ZELNORA"
KEY_NAMES = {"Return", "Tab", "Escape", "F5"}
ACTIVE_ENTRY = 5
# The sample catalog grows to this many entries: the progress gauge shows from 150 on.
GAUGE_CATALOG = 256
# Entries of the catalog for a long command that shows one gauge after another.
LONG_CATALOG = 60000
OTHER_TITLE = "Another Program"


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


class Witness:
    """An xwitness process and the lines it has reported so far, each split into words."""

    def __init__(self, xwitness, env, *args):
        self.process = subprocess.Popen([xwitness, *args], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self._lines = []
        self._lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self._lines.append(line.split())

    def lines(self, since=0):
        with self._lock:
            return self._lines[since:]

    def count(self):
        with self._lock:
            return len(self._lines)

    def wait(self, match, timeout, what, since=0):
        """Waits for a line that match answers true for; answers that line."""
        return wait_for(lambda: next((l for l in self.lines(since) if match(l)), None), timeout, what)

    def close(self):
        stop(self.process)


class Desktop:
    """An X server of its own (Xvfb, display number chosen by the server) with openbox, and
    xwitness watching it."""

    def __init__(self, xwitness):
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
        self.xwitness = xwitness
        self.witness = Witness(xwitness, self.env, "watch")
        self.procs.append(self.witness.process)
        self.witness.wait(lambda l: l == ["watching"], 20, "xwitness to watch the desktop")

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

    def actives(self, since):
        """The windows the window manager made active since line since of the witness."""
        return [int(l[1]) for l in self.witness.lines(since) if l[0] == "active"]

    def managed(self, since, pid, until=None):
        """The windows of process pid the window manager took in from line since of the
        witness (up to line until), each as {"id", "transient", "input", "name"} (a value it
        could not read is None)."""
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
        self.window = self.witness.wait(lambda l: l[0] == "window", 20, "the other program's window")[1]

    def keys(self, since=0):
        """The letters it got since line since of its witness. xdotool may type a letter on a
        spare key that it maps for the moment, which xwitness can read back as another letter:
        what counts is how many arrive."""
        return "".join(chr(int(l[1])) for l in self.witness.lines(since) if l[0] == "key" and 32 < int(l[1]) < 127)

    def click(self):
        """The user clicks into it: the window manager gives it the keyboard."""
        since = self.witness.count()
        self.desktop.xdotool("mousemove", "--window", self.window, "40", "40", "click", "1")
        self.witness.wait(lambda l: l == ["focus", "in"], 20, "the other program to get the keyboard", since)
        return self.witness.count()

    def lost_keyboard(self, since):
        return any(l == ["focus", "out"] for l in self.witness.lines(since))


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
            entries[int(parts[0])] = {"status": int(parts[1]), "memo": int(parts[4]), "fields": parts[5:]}
        return count, entries

    def count(self):
        """The number of entries, read from the dump's first line alone (a big catalog is
        long to dump whole)."""
        dump = subprocess.Popen([self.bench, "dump", self.home, self.name], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        first = dump.stdout.readline().decode()
        dump.kill()
        _, error = dump.communicate()
        if not first.startswith("count="):
            raise Failure("zel-bench dump failed: " + error.decode(errors="replace").strip())
        return int(first.split()[0].split("=")[1])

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
        self.main = int(self.wait_active(MAIN_TITLE))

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
        self.desktop.xdotool("key", "--delay", "0", *key_names(keys))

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

    def wait_titled(self, title, timeout=30):
        """Waits for the window named exactly title to be the active one."""
        def active():
            self.alive()
            w = self.desktop.active_window()
            return w if self.desktop.window_name(w) == title else None
        try:
            return wait_for(active, timeout, "")
        except Failure:
            raise Failure("no window named '%s' became active (active: '%s')" % (title, self.desktop.active_name()))

    def activate(self):
        """The user clicks into the main window again (while a modal window of the program is
        up, the window manager may give the keyboard to none of them: it is asked again)."""
        def active():
            self.alive()
            if self.desktop.active_window() == str(self.main):
                return True
            self.desktop.xdotool("windowactivate", str(self.main), check=False)
            return False
        wait_for(active, 60, "the main window to be active again")

    def exit(self):
        self.wait_active(MAIN_TITLE)
        self.key("alt+f", "x")
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after File > Exit")

    def close(self):
        stop(self.process)


def key_names(keys):
    names = []
    for k in keys:
        names += [k] if "+" in k or k in KEY_NAMES else list(k)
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


def keys_after_dialogs(program, catalog, failures):
    """Keys typed at once after a dialog's Alt+O go where the focus goes next."""
    # Edit > Memo on the new-entry screen; the keys after Alt+O belong to the Title box.
    number = catalog.count() + 1
    program.type("MemoEntry")
    program.key("alt+e", "m")
    program.wait_active("Edit Memo")
    program.type("memo words")
    program.typed_ahead("alt+o", "ZQ9")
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
    program.typed_ahead("alt+o", "QX")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the quick view to be saved")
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


def focus_after_commands(program, catalog, failures):
    """After a search, a list to the main window and a sort, a field box has the keyboard.
    The search and the sort run with the progress gauge up (the catalog has more than 150
    entries): the keys typed right after the dialog's Alt+O wait until it has gone."""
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
    program.key("alt+v", "r")
    program.wait_active("List Range")
    program.key("ctrl+a")
    program.type("5")
    program.key("Tab")
    program.type("6")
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
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the sort to be saved")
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


def menu_access_keys(program, catalog, failures):
    """Letters typed right after a menu's access key (at once, or faster than the program
    works): the menu that closed acts on none of them."""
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
            wait_for(lambda: memo() == want, 20, "")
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
        wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the Edit menu to be saved")
        check(catalog.count() == number and fields(catalog.entry(number), 2) == ["sad", "x%d" % i],
              "Edit menu left with Escape, then 'sad' at once, try %d: entry %d holds %s" %
              (i, number, fields(catalog.entry(number), 2)), failures)


def through_two_dialogs(program, catalog, failures):
    """Keys typed on through Report Setup and List Range without waiting for either: those
    after Report Setup's Alt+O go to List Range under it, those after List Range's to the
    main window. The same keys typed slowly, then at once, store the same."""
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
            wait_for(lambda: changes(before, catalog.entries()[1]), 20, "")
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


def quick_view_at_once(program, catalog, failures):
    """List Range to the quick view, then the keys for the grid and for the main window after
    it in one go: each key goes to the window that has the keyboard when its turn comes, and
    the catalog holds what the same keys typed slowly store."""
    for i, letter in enumerate("bdfh"):
        program.key("F7")  # a new entry on the main window, the caret in Title
        program.key("alt+v", "r")
        program.wait_active("List Range")
        program.key("ctrl+a")
        program.type("20")
        program.key("Tab")
        program.type("24")
        program.key("alt+r")
        program.wait_active("Report Setup")
        program.key("alt+q", "alt+o")
        program.wait_active("List Range")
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
            wait_for(lambda: catalog.count() >= number, 20, "")
        except Failure:
            failures.append("the quick view's keys %s: no new entry was stored" % how)
            program.wait_active(MAIN_TITLE)
            continue
        after = catalog.entries()[1]
        got = {n: fields(a, 2) for n, (b, a) in changes(before, after).items()}
        want = {20: ["z" + letter, "y" + letter], number: ["T" + letter, "A" + letter]}
        check(got == want and fields(after[20])[2:] == fields(before[20])[2:],
              "the quick view's keys %s: changed %s, not %s" % (how, got, want), failures)


def keys_after_a_click(program, catalog, failures):
    """Keys typed right after a click on a dialog's OK button, before the program has acted on
    the click, go into the field under the dialog (Qt hands them to the dialog that closed)."""
    number = catalog.count() + 1
    program.type("Clicked")
    program.key("alt+e", "m")
    memo = program.wait_active("Edit Memo")
    program.type("note")
    with program.held_still():
        # Edit Memo's OK button: 1800 twips from the left, 5640 from the top, 972 by 372 (15
        # twips to a pixel on this X server).
        program.desktop.xdotool("mousemove", "--window", memo, "150", "388", "click", "1")
        # Lower-case letters: the first key, which Qt hands to the dialog that has closed, is
        # then a letter that must still reach the field (a lost Shift would not show).
        program.desktop.xdotool("key", "--delay", "0", "x", "y")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after the click to be saved")
    entry = catalog.entry(number)
    memo = catalog.memo(entry["memo"]) if entry["memo"] > 0 else None
    check(fields(entry, 2) == ["Clickedxy", ""] and memo == "note",
          "keys typed after a click on Edit Memo's OK: the entry holds %s and the memo %r, not 'Clickedxy' and 'note'"
          % (fields(entry, 2), memo), failures)


def keys_sent_by_another_program(program, catalog, failures):
    """Keys that another program sends to the main window (as a macro tool does, past the
    keyboard) are typed keys like any other: sent while keys typed before them still wait,
    they go after them."""
    number = catalog.count() + 1
    program.key("F7")  # a new entry, the caret in Title
    program.key("alt+e", "m")
    program.wait_active("Edit Memo")
    with program.held_still():
        program.desktop.xdotool("key", "--delay", "0", "Escape", "a", "b", "c")
        program.desktop.xdotool("type", "--delay", "0", "--window", str(program.main), "xyz")
    program.wait_active(MAIN_TITLE)
    program.key("F5")
    wait_for(lambda: catalog.count() >= number, 20, "the entry typed after Edit Memo to be saved")
    check(fields(catalog.entry(number), 2) == ["abcxyz", ""],
          "keys sent by another program after keys typed at a closing dialog: the entry holds %s, not Title 'abcxyz'"
          % fields(catalog.entry(number), 2), failures)


def add_sort_levels(program, count):
    """Sort Setup: the first count fields of the list as sort levels."""
    program.key("alt+u", "s")
    program.wait_active("Sort Setup")
    program.key("alt+e", "alt+a", *["Down", "alt+a"] * (count - 1))  # Clear All first


def stopped_and_said_so(program, what, failures):
    """The command Escape stopped tells so in a message box, which Return closes."""
    try:
        program.wait_titled("ZEL", 30)
    except Failure:
        failures.append("Escape %s did not stop the command" % what)
        program.wait_active(MAIN_TITLE, 60)
        return
    program.key("Return")
    program.wait_active(MAIN_TITLE)


def escape_before_the_gauge(program, failures):
    """Escape typed right after Sort Setup's Alt+O, before the sort's gauge came up, is the
    gauge's when its turn comes: it presses Cancel, though the gauge takes no keyboard."""
    add_sort_levels(program, 6)
    program.typed_ahead("alt+o", "Escape")
    stopped_and_said_so(program, "typed before the sort's gauge came up", failures)  # "Sorting aborted. ..."


def escape_while_the_gauge_is_up(program, desktop, failures):
    """Escape typed while the one gauge of a ReIndex is up presses its Cancel (the program is
    held still meanwhile, so that the gauge is surely still up)."""
    since = desktop.witness.count()
    pid = program.process.pid
    program.key("alt+u", "r")
    desktop.witness.wait(lambda l: l[0] == "managed" and "pid=%d" % pid in l, 30, "the ReIndex gauge", since)
    program.typed_ahead("Escape")
    stopped_and_said_so(program, "typed while ReIndex's gauge was up", failures)  # "Indexing aborted. ..."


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
        wait_for(lambda: len(other.keys(taken[0])) >= len(typed), 20, "")
    except Failure:
        pass
    check(len(other.keys(taken[0])) == len(typed) and not other.lost_keyboard(taken[0]),
          "the quick view came up and the other program got %r of %r typed to it (keyboard lost: %s)"
          % (other.keys(taken[0]), typed, other.lost_keyboard(taken[0])), failures)
    actives = [w for w in desktop.actives(start) if w not in (int(other.window), 0)]
    check(not actives, "while the other program had the keyboard, the window manager made %s active" % actives,
          failures)
    return view


def quick_view_when_the_user_comes_back(program, desktop, other, failures):
    """The quick view shown while the user was in another program asks for the keyboard once
    the user comes back: by a click into it, or to the main window, which it stands over. A
    window of the program that closes while it has the keyboard leaves it to the window
    manager to say where the keyboard goes: after the click, the view that goes with Escape
    gives it back to the other program, not to the main window."""
    view = quick_view_while_away(program, desktop, other, failures)
    desktop.xdotool("mousemove", "--window", view, "60", "60", "click", "1")
    program.wait_active("Quick View")
    since = desktop.witness.count()
    program.key("Escape")
    back = desktop.witness.wait(lambda l: l[0] == "active" and l[1] != "0", 20, "the keyboard to go on", since)[1]
    check(back == other.window, "after the quick view closed, the keyboard went to window %s, not back to the other "
          "program %s" % (back, other.window), failures)
    program.activate()

    quick_view_while_away(program, desktop, other, failures)
    desktop.xdotool("windowactivate", str(program.main))
    program.wait_active("Quick View")
    program.key("Escape")
    program.wait_active(MAIN_TITLE)


def other_program_during_a_sort(program, catalog, desktop, other, failures):
    """While a sort shows one gauge after another, the user clicks into another program and
    types there: every key reaches it and none the catalog; no window of the program takes
    the keyboard, each gauge stands over the main window and asks for no keyboard. The
    letters typed to the program before the click wait for the sort to end."""
    add_sort_levels(program, 6)
    number = catalog.count() + 1
    start = desktop.witness.count()
    taken = []
    program.typed_ahead("alt+o", "Held", meanwhile=lambda: taken.append(other.click()))
    typed = "".join(random.Random(38).choice("abcdefghijklmnopqrstuvwxyz") for _ in range(78))
    desktop.xdotool("type", "--delay", "12", typed)
    try:
        wait_for(lambda: len(other.keys(taken[0])) >= len(typed), 30, "")
    except Failure:
        pass
    # Back to the program (the window manager hands it the keyboard once the gauges are
    # gone): F5 stores the letters typed to it before the click.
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
    gauges = desktop.managed(start, program.process.pid, returned)
    check(len(gauges) > 1, "the sort showed %d gauge(s)" % len(gauges), failures)
    check(all(g["transient"] in (program.main, None) and g["input"] in (False, None) for g in gauges),
          "the gauges stand over %s and ask for the keyboard %s, not over the main window %d without it"
          % ([g["transient"] for g in gauges], [g["input"] for g in gauges], program.main), failures)
    check(any(g["transient"] == program.main for g in gauges), "no gauge's window could be read", failures)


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
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    zel, sample, bench, xwitness = sys.argv[1:]
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            print("keys_under_wm: %s is missing; tools/install-deps installs it" % tool, file=sys.stderr)
            return 1
    failures = []
    work = tempfile.mkdtemp(prefix="zel-keys-")
    desktop = program = None
    log = open(os.path.join(work, "program.log"), "w")
    try:
        desktop = Desktop(xwitness)
        home = os.path.join(work, "home")
        subprocess.run([sample, home], check=True, stdout=subprocess.DEVNULL)
        catalog = Catalog(bench, home, "SONGS")
        grow(bench, home, catalog, GAUGE_CATALOG)
        program = Program(zel, desktop, home, log)
        since = desktop.witness.count()
        saved_entries(program, catalog, failures)
        keyboard_stayed(desktop, program, since, "while entries were saved", failures)
        keys_after_dialogs(program, catalog, failures)
        focus_after_commands(program, catalog, failures)
        caret_after_button_dialogs(program, catalog, failures)
        menu_access_keys(program, catalog, failures)
        through_two_dialogs(program, catalog, failures)
        quick_view_at_once(program, catalog, failures)
        keys_after_a_click(program, catalog, failures)
        keys_sent_by_another_program(program, catalog, failures)
        program.exit()

        # A catalog that a sort takes a few seconds over.
        home = os.path.join(work, "long")
        subprocess.run([sample, home], check=True, stdout=subprocess.DEVNULL)
        catalog = Catalog(bench, home, "SONGS")
        grow(bench, home, catalog, LONG_CATALOG)
        program = Program(zel, desktop, home, log)
        other = OtherProgram(desktop)
        program.activate()
        escape_before_the_gauge(program, failures)
        quick_view_when_the_user_comes_back(program, desktop, other, failures)
        other_program_during_a_sort(program, catalog, desktop, other, failures)
        escape_while_the_gauge_is_up(program, desktop, failures)  # last: it leaves no index files
        program.exit()
    except Failure as e:
        # Named after the case it stopped in.
        frames = [f.name for f in traceback.extract_tb(e.__traceback__)]
        failures.append("%s: %s" % (frames[1], e) if len(frames) > 1 else str(e))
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
