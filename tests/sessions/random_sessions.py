#!/usr/bin/env python3
"""Random sessions: random scripts of keys, text, pointer moves, clicks and
waits, each run headless by Tavorin or Kolvane in a fresh game folder.

Four sessions in five are guided: random actions that each start and end on
the program's main screen, answer the dialogs they open (names, the
overwrite question, the chooser, the options) and never end the program, so
the session runs all its steps and then ends with F10 or Quit (status 0).
The fifth is noise: steps of any kind anywhere.

A session passes when the program
  - ends with status 0, 1 (only with an "error ..." line in its log) or 3,
  - prints no sanitizer report on standard error,
  - ends within the wall-clock timeout,
  - leaves every file of the folder either untouched or a complete file of
    its format: a scenario file of 1092 bytes (or its old length, when it was
    longer), a palette file of 876 bytes with its header, "Tolmere.dat" of at
    least 84 bytes; no new file of any other kind, no empty file, and nothing
    removed but a file that was empty.

Every session has its own seed; the same seed gives the same folder and the
same script. A failing session keeps its folder and script under --keep and
prints the command that runs it again.

    random_sessions.py --bin BUILD_DIR [--sessions 50] [--steps 300]
    random_sessions.py --bin BUILD_DIR --program tavorin --only SEED

Standard library only.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import string
import struct
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

PROGRAMS = ("tavorin", "kolvane")
SCENARIO_SIZE = 1092
PALETTE_SIZE = 876
RECORD_MIN = 84
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
                   "ERROR: UndefinedBehaviorSanitizer")

KEY_NAMES = ["Esc", "Enter", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right", "Home",
             "End", "PgUp", "PgDn", "Ins", "Del"] + ["F%d" % n for n in range(1, 13)]
# Keys that end Tavorin at once (F10, Esc in the menu, the menu's Quit) are
# rarer, so sessions get somewhere.
ENDING_KEYS = {"Esc", "F10", "q", "Q"}
PRINTABLE = [c for c in string.ascii_letters + string.digits + "~.,;:!?-_+*/\\'\"()[]<>=@#$%&"]


# ------------------------------------------------------------ the folder ----

def scenario_bytes(rng, length=SCENARIO_SIZE):
    """A scenario file: wall marks, a few blocks, a header, zero filler."""
    grid = [[0] * 15 for _ in range(27)]
    for row in grid:
        row[0] = row[11] = 1
    grid[26] = [1] * 15
    for _ in range(rng.randrange(0, 20)):
        grid[rng.randrange(2, 22)][rng.randrange(1, 11)] = rng.choice([3, 3, 3, 2, -1, 40000 - 65536])
    data = b"".join(struct.pack("<h", v) for row in grid for v in row)
    description = "".join(rng.choice(PRINTABLE + [" "]) for _ in range(rng.randrange(0, 31)))
    data += description.encode().ljust(30)[:30]
    data += struct.pack("<hhhh", rng.randrange(-3, 12), rng.randrange(-1, 3), rng.randrange(-9, 9),
                        rng.randrange(-1, 3))
    data += rng.choice([b"drevin.pal", b"OTHER.PAL", b"\xff\x00bad"]).ljust(20)[:20]
    data += bytes(29) + b" " * 195
    if length <= len(data):
        return data[:length]
    return data + bytes(rng.randrange(256) for _ in range(length - len(data)))


def palette_bytes(rng, base, length_field=869, size=PALETTE_SIZE):
    """A palette file from the game's, some colours changed (some out of range)."""
    data = bytearray(base[:PALETTE_SIZE])
    data[5:7] = struct.pack("<H", length_field)
    for _ in range(rng.randrange(0, 40)):
        at = 7 + 2 * rng.randrange(0, 434)
        data[at:at + 2] = struct.pack("<h", rng.choice([rng.randrange(0, 64), -1, 64, 32767, -32768]))
    data = bytes(data)
    if size <= len(data):
        return data[:size]
    return data + bytes(size - len(data))


def make_folder(rng, drevin, folder):
    subprocess.run([drevin, "init", folder], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "DREVIN.PAL"), "rb") as f:
        game_palette = f.read()
    files = {
        "LEVEL1.SEN": scenario_bytes(rng),
        "LEVEL2.sen": scenario_bytes(rng),
        "LONG.SEN": scenario_bytes(rng, SCENARIO_SIZE + rng.randrange(1, 300)),
        "SHORT.SEN": scenario_bytes(rng, rng.randrange(0, SCENARIO_SIZE)),
        "GREY.PAL": palette_bytes(rng, game_palette),
        "bright.pal": palette_bytes(rng, game_palette),
        "SHORT.PAL": palette_bytes(rng, game_palette, size=rng.randrange(1, PALETTE_SIZE)),
        "BIGLEN.PAL": palette_bytes(rng, game_palette, length_field=rng.randrange(870, 65536)),
    }
    if rng.random() < 0.3:
        files["EMPTY.PAL"] = b""
    if rng.random() < 0.3:
        files["EMPTY.SEN"] = b""
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def snapshot(folder):
    found = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                found[name] = f.read()
        else:
            found[name] = None  # a folder: nothing here makes one
    return found


# ------------------------------------------------------------ the script ----

def random_key(rng, program):
    key = rng.choice(PRINTABLE) if rng.random() < 0.5 else rng.choice(KEY_NAMES)
    if program == "tavorin" and key in ENDING_KEYS and rng.random() < 0.95:
        key = rng.choice(["Up", "Down", "Left", "Right", "Space", "Enter"])
    return key


def random_point(rng, program):
    if program == "kolvane" and rng.random() < 0.4:
        return rng.randrange(280, 320), rng.randrange(0, 200)  # the menu column
    return rng.randrange(0, 321), rng.randrange(0, 201 if rng.random() < 0.9 else 353)


def random_step(rng, program):
    """One step of any kind, anywhere: the noise between the guided actions."""
    # Tavorin never reads the mouse: a mouse step would wait for it until
    # the runner gives up on the script.
    mouse = 0.9 if program == "kolvane" else 0.0
    if rng.random() < mouse:
        kind = rng.random()
        if kind < 0.4:
            x, y = random_point(rng, program)
            return "click %s %d %d" % (rng.choice(["left", "left", "right"]), x, y)
        if kind < 0.7:
            return "move %d %d" % random_point(rng, program)
        if kind < 0.85:
            return "down " + rng.choice(["left", "right"])
        return "up " + rng.choice(["left", "right"])
    r = rng.random()
    if r < 0.55:
        return "key " + " ".join(random_key(rng, program) for _ in range(rng.randrange(1, 4)))
    if r < 0.70:
        return "text " + "".join(rng.choice(PRINTABLE + [" "]) for _ in range(rng.randrange(1, 12)))
    if r < 0.75:
        return "code %d" % rng.randrange(1, 256)
    if r < 0.80:
        return "scan %d" % rng.randrange(1, 256)
    if r < 0.85:
        return "hold %s %d" % (random_key(rng, program), rng.randrange(1, 1500))
    return "wait %d" % rng.choice([1, 10, 50, 100, 300, 1000, 3000])


# The guided sessions keep a program alive: every action starts and ends in
# the program's main screen, answers the dialog it opens, and never sends an
# ending key or click. The generator keeps the little it must know to stay
# in step: which DOS names hold data (the name entry asks before replacing
# those) and whether Tavorin's scenario is still untitled.

NAME_CHARS = string.ascii_letters + string.digits + "_-!"


def typed_name(rng, pool):
    if pool and rng.random() < 0.5:
        return rng.choice(pool)
    name = "".join(rng.choice(NAME_CHARS) for _ in range(rng.randrange(1, 9)))
    return name if name.lower() not in ("untitled", "system") else "X" + name[:7]


class Guide:
    def __init__(self, rng, program, files):
        self.rng = rng
        self.program = program
        extension = ".SEN" if program == "tavorin" else ".PAL"
        # DOS names (upper case) of files that hold data.
        self.full = {name.upper() for name, data in files.items() if data and name.upper().endswith(extension)}
        self.pool = sorted({name.split(".")[0] for name in files if name.upper().endswith(extension)})
        self.extension = extension
        self.untitled = True

    def name_entry(self, then_saved=True):
        """Type a name, answer the overwrite question if it comes."""
        name = typed_name(self.rng, self.pool)
        lines = ["wait 50", "text " + name, "key Enter"]
        dos = name.upper() + self.extension
        saved = True
        if dos in self.full:
            if self.rng.random() < 0.6:
                lines.append("key " + self.rng.choice(["y", "Y", "Enter", "Down"]))
            else:
                lines += ["key n", "wait 2100"]
                saved = False
        if saved and then_saved:
            self.full.add(dos)
        return lines, saved

    # ----------------------------------------------------------- Tavorin ----

    def tavorin_action(self):
        rng = self.rng
        r = rng.random()
        if r < 0.45:
            return ["key " + " ".join(rng.choice(["Up", "Down", "Left", "Right", "Space"])
                                      for _ in range(rng.randrange(1, 6)))]
        if r < 0.5:
            return ["key F1", "key Space"]  # the key help waits for a key
        downs = rng.randrange(0, 11)  # Open .. the blank before Quit, never Quit
        item = 1 + downs
        lines = ["key " + rng.choice(["F2", "Esc", "m"])] + ["key Down"] * downs + ["key " + rng.choice(["Enter", "Space"])]
        if item == 1:  # Open: the first listed file, or cancel
            if rng.random() < 0.7:
                lines.append("key Enter")
                self.untitled = False
            else:
                lines.append("key Esc")
        elif item == 2:
            self.untitled = True
        elif item in (3, 4) and (item == 4 or self.untitled):
            more, saved = self.name_entry()
            lines += more
            self.untitled = not saved
        elif item == 6:  # the description: Enter ends it
            lines += ["wait 50", "text " + "".join(rng.choice(PRINTABLE + [" "]) for _ in range(rng.randrange(1, 31))),
                      "key Enter"] if rng.random() < 0.8 else ["key Enter"]
        elif item == 7:  # options: change some, never Enter on the exit row, Esc leaves
            row = 1
            for _ in range(rng.randrange(0, 8)):
                key = rng.choice(["Up", "Down", "Enter", "Space"])
                if key in ("Enter", "Space") and row == 4:
                    key = "Up"
                if key == "Up":
                    row = 4 if row == 1 else row - 1
                elif key == "Down":
                    row = 1 if row == 4 else row + 1
                lines.append("key " + key)
            lines.append("key Esc")
        return lines

    # ----------------------------------------------------------- Kolvane ----

    def kolvane_choose(self, row):
        at = "300 %d" % (row + 5)
        return ["click right " + at, "click right"]

    def swatch(self):
        return "click left %d %d" % (self.rng.randrange(2, 104), self.rng.randrange(10, 80))

    def kolvane_action(self):
        rng = self.rng
        r = rng.random()
        if r < 0.5:  # swatches, sliders, previews: the left of the screen
            return ["click left %d %d" % (rng.randrange(0, 261), rng.randrange(0, 200))
                    for _ in range(rng.randrange(1, 4))]
        if r < 0.55:
            return ["move %d %d" % (rng.randrange(0, 261), rng.randrange(0, 200))]
        row = rng.choice([10, 20, 20, 30, 30, 50, 60, 80, 90, 100])
        lines = self.kolvane_choose(row)
        if row == 10:
            lines.append("click left 188 20")  # ok: the first listed file
        elif row == 30:
            more, _ = self.name_entry()
            lines += more
        elif row == 50:
            self.full.add("DREVIN.PAL")
        elif row in (80, 90):
            lines += [self.swatch(), self.swatch()]
        return lines


def make_script(rng, program, steps, files=None):
    """A guided session of about `steps` lines that runs to its ending."""
    guide = Guide(rng, program, files or {})
    lines = ["# random session", "key a" if program == "tavorin" else "key Space"]  # leave the title
    while len(lines) < steps:
        lines += guide.tavorin_action() if program == "tavorin" else guide.kolvane_action()
    lines += ["key F10"] if program == "tavorin" else ["click right 300 145", "click left"]
    return "\n".join(lines) + "\n"


def make_noise_script(rng, program, steps):
    """Steps of any kind anywhere; the ending keys of Tavorin are rarer."""
    lines = ["# random session", "key a"]  # leave the title screen
    lines += [random_step(rng, program) for _ in range(steps)]
    return "\n".join(lines) + "\n"


# ------------------------------------------------------------ the checks ----

def is_palette_file(data):
    return len(data) == PALETTE_SIZE and data[0] == 0xFD and data[5:7] == struct.pack("<H", 869)


# What a program may add to the folder: the name entries give NAME.sen in
# Tavorin and NAME.PAL in Kolvane, DOS 8.3 names; a temporary file of a save
# is none of these.
NEW_NAME = {"tavorin": re.compile(r"^[^.\s]{1,8}\.sen$", re.IGNORECASE),
            "kolvane": re.compile(r"^([^.\s]{1,8}\.pal|tolmere\.dat)$", re.IGNORECASE)}


def file_faults(program, before, after):
    faults = []
    for name, data in after.items():
        old = before.get(name)
        if data is None:
            if old is not None or name not in before:
                faults.append("%s: a folder appeared" % name)
            continue
        if name in before and old == data:
            continue
        if name not in before and not NEW_NAME[program].match(name):
            faults.append("%s: a stray file" % name)
        if len(data) == 0:
            faults.append("%s: an empty file" % name)
        elif program == "tavorin":
            longer = old is not None and len(old) > SCENARIO_SIZE
            if len(data) != SCENARIO_SIZE and not (longer and len(data) == len(old)):
                faults.append("%s: %d bytes, not a scenario file" % (name, len(data)))
        elif name.lower() == "tolmere.dat":
            if len(data) < RECORD_MIN:
                faults.append("%s: %d bytes, shorter than the record" % (name, len(data)))
        elif not is_palette_file(data):
            faults.append("%s: %d bytes, not a palette file" % (name, len(data)))
    for name, old in before.items():
        if name not in after and old != b"":
            faults.append("%s: removed" % name)
    return faults


@dataclass
class Outcome:
    program: str
    seed: int
    status: object = None
    faults: list = field(default_factory=list)
    seconds: float = 0.0
    wrote: int = 0  # files new or changed
    stalled: bool = False  # the program stopped taking the script's steps


def run_session(args, program, seed):
    rng = random.Random("%s-%d" % (program, seed))
    outcome = Outcome(program, seed)
    work = tempfile.mkdtemp(prefix="drevin-session-")
    folder = os.path.join(work, "game")
    script_path = os.path.join(work, "session.txt")
    log_path = os.path.join(work, "events.log")
    try:
        make_folder(rng, args.drevin, folder)
        guided = seed % 5 != 0  # one session in five is pure noise
        if guided and program == "kolvane" and rng.random() < 0.8:
            # A Load of a palette cut short ends the run at once ("Bad file
            # mode"); most guided sessions are to run on.
            for name in ("SHORT.PAL", "BIGLEN.PAL"):
                os.remove(os.path.join(folder, name))
        before = snapshot(folder)
        with open(script_path, "w") as f:
            f.write(make_script(rng, program, args.steps, before) if guided else
                    make_noise_script(rng, program, args.steps))
        command = [args.exe[program], "--headless", "--script", script_path, "--log", log_path]
        start = time.monotonic()
        try:
            done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=args.timeout)
            outcome.status = done.returncode
            stderr = done.stderr.decode(errors="replace")
        except subprocess.TimeoutExpired:
            outcome.status = "timeout"
            stderr = ""
            outcome.faults.append("no end after %g s" % args.timeout)
        outcome.seconds = time.monotonic() - start
        outcome.stalled = "did not take this step" in stderr
        for mark in SANITIZER_MARKS:
            if mark in stderr:
                outcome.faults.append("sanitizer: " + next(l for l in stderr.splitlines() if mark in l))
                break
        if outcome.status not in (0, 1, 3, "timeout"):
            outcome.faults.append("exit status %s" % outcome.status)
        if outcome.status == 1:
            log = open(log_path, errors="replace").read() if os.path.exists(log_path) else ""
            if not any(line.startswith("error ") for line in log.splitlines()):
                outcome.faults.append("status 1 without an error line in the log")
        after = snapshot(folder)
        outcome.wrote = sum(1 for name, data in after.items() if before.get(name, -1) != data)
        outcome.faults += file_faults(program, before, after)
        if outcome.faults:
            keep = os.path.join(args.keep, "%s-%d" % (program, seed))
            shutil.rmtree(keep, ignore_errors=True)
            os.makedirs(args.keep, exist_ok=True)
            shutil.copytree(work, keep)
            with open(os.path.join(keep, "stderr.txt"), "w") as f:
                f.write(stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return outcome


def guarded_session(args, program, seed):
    try:
        return run_session(args, program, seed)
    except (OSError, subprocess.SubprocessError) as error:
        return Outcome(program, seed, status="not run", faults=["could not run: %s" % error])


# ------------------------------------------------------------- the run ----

def executables(args):
    found = {}
    for program in PROGRAMS:
        path = os.path.abspath(os.path.join(args.bin, program, program))
        if not os.access(path, os.X_OK):
            sys.exit("random_sessions: no %s at %s" % (program, path))
        found[program] = path
    drevin = os.path.abspath(os.path.join(args.bin, "tools", "drevin"))
    if not os.access(drevin, os.X_OK):
        sys.exit("random_sessions: no drevin at %s" % drevin)
    return found, drevin


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="a build folder holding tavorin/, kolvane/ and tools/")
    parser.add_argument("--program", choices=PROGRAMS, action="append", help="default: both")
    parser.add_argument("--sessions", type=int, default=50, help="sessions per program")
    parser.add_argument("--steps", type=int, default=300, help="script steps per session")
    parser.add_argument("--seed", type=int, default=1, help="the first session's seed")
    parser.add_argument("--only", type=int, help="run the one session of this seed")
    parser.add_argument("--timeout", type=float, default=120, help="wall-clock seconds per session")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--keep", default=os.path.join(tempfile.gettempdir(), "drevin-failed-sessions"),
                        help="where a failing session's folder and script are kept")
    args = parser.parse_args()
    args.exe, args.drevin = executables(args)
    programs = args.program or list(PROGRAMS)
    seeds = [args.only] if args.only is not None else list(range(args.seed, args.seed + args.sessions))

    started = time.monotonic()
    results = {p: [] for p in programs}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(guarded_session, args, p, s) for p in programs for s in seeds]
        for future in concurrent.futures.as_completed(futures):
            outcome = future.result()
            results[outcome.program].append(outcome)
            if outcome.faults:
                print("FAIL %s seed %d (status %s):" % (outcome.program, outcome.seed, outcome.status))
                for fault in outcome.faults:
                    print("    " + fault)
                print("    again: %s --bin %s --program %s --steps %d --only %d" %
                      (sys.argv[0], args.bin, outcome.program, args.steps, outcome.seed))
                print("    kept in %s" % os.path.join(args.keep, "%s-%d" % (outcome.program, outcome.seed)))
                sys.stdout.flush()

    passed = failed = 0
    for program in programs:
        outs = results[program]
        statuses = {}
        for o in outs:
            statuses[o.status] = statuses.get(o.status, 0) + 1
        bad = sum(1 for o in outs if o.faults)
        slowest = max((o.seconds for o in outs), default=0)
        mean = sum(o.seconds for o in outs) / len(outs) if outs else 0
        wrote = sum(1 for o in outs if o.wrote)
        stalled = sum(1 for o in outs if o.stalled)
        to_end = sum(1 for o in outs if o.status == 0)
        print("%s: %d sessions of %d steps, exit statuses %s, %d ran to their ending, %d stalled, "
              "%d wrote files, %d failed, %.2f s a session (slowest %.2f s)" %
              (program, len(outs), args.steps, dict(sorted(statuses.items(), key=str)), to_end, stalled, wrote,
               bad, mean, slowest))
        passed += len(outs) - bad
        failed += bad
    print("sessions took %.1f s" % (time.monotonic() - started))
    print("sessions: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
