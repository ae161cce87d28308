#!/usr/bin/env python3
"""Seeded random use of the real window under an X server with the openbox window manager.

The actions: edits with ordinary numbers and with odd texts pasted through the clipboard (a
megabyte of emoji or of blanks, control characters, invalid UTF-8, right-to-left marks, markup, a
NUL), clicks, Enter and Space, bursts of clicks a few milliseconds apart, left and right drags,
the wheel, resizes, the chart's menu, and its keys for clearing a chart, clearing all and
resetting the zoom. Every action aims at where the probe says its target shows on the screen now, so that
after a resize or a scroll the mouse still meets the fields, the button and the charts; the wheel
and the drags start and end inside a chart. After each action the soak checks that the program is
alive, that every error box shown had one of the program's stated texts in plain text, that each
series' count only grew except through clearing, and that every run added what the same texts
give through the batch tool. The resident size and the open descriptors must stay flat over the
second half, and after the first 200 actions the resident size must stay within 1.5 times what
it was at action 200 (the resident size is taken only while no field holds a long text, which
alone takes tens of megabytes to lay out, each as the median of the samples about it).

The program driven is soak-probe: the window program with a probe that writes each run's texts
and counts, each box, each change of the counts and of where its widgets show to a file, so
nothing is read off the screen.

    soak.py --probe build/bin/soak-probe --tool build/bin/contamination-run --actions 200
"""
import argparse
import json
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
import xwindow  # noqa: E402

FIELDS = ["Edit1", "Edit2", "Edit3", "Edit4", "Edit5"]
CHARTS = ["Chart1", "Chart2", "Chart3"]
# A chart whose part on the screen is smaller than this each way takes no pointer actions.
CHART_ROOM = 24
# The resident size after the first actions may grow to at most this multiple of its value then.
MEMORY_FROM_ACTION = 200
MEMORY_GROWTH = 1.5
MEMORY_WINDOW = 41  # samples a typical size is the median of
# Positions in the probe's counts: Series1, Series2, Series3 (Chart1), Series4 (Chart2), Series5.
PHASE_SERIES = {"total": 0, "soluble": 3, "suspended": 4}
CHART_SERIES = {"Chart1": [0, 1, 2], "Chart2": [3], "Chart3": [4]}
# The titles of the questions a clear asks while there are points to lose.
CLEAR_QUESTIONS = "^(Clear chart|Clear all charts)$"
CLEAR_QUESTION_TEXT = re.compile(r"^Clear (the chart “[^”]*”|all charts)\?$")

CONVERSION = re.compile(r"'(.*)' is not a valid integer value\.", re.S)
STATED = {"Invalid floating point operation.", "Floating point division by zero.",
          "Floating point overflow.",
          "A chart holds at most 10,000,000 points per series; the run stopped there."}
STEP_LIMIT = re.compile(r"Phase [123] passed 2147483647 steps, the largest step number it can count\.")

ODD_TEXTS = {
    "a megabyte of emoji": "\U0001F600" * (1 << 18),
    "a megabyte of blanks, then 12": " " * ((1 << 20) - 2) + "12",
    "control characters": "\x01\x07\x1b12\x7f",
    "invalid UTF-8": b"\xff\xfe12\xc3\x28",
    "right-to-left marks": "\u200f12\u202e34\u200f",
    "emoji": "1\U0001F4A92",
    "markup": "<img src=/dev/zero>",
    "bold markup": "<b>7</b>",
    "a NUL": b"12\x0034",
}
MAX_POINTS_A_RUN = 60000


class Failure(Exception):
    pass


def xdotool(*args, check=True):
    subprocess.run(["xdotool", *map(str, args)], check=check, capture_output=True, timeout=30)


def tool_counts(tool, texts):
    """The points each series gets from these five texts (window order Edit1..Edit5)."""
    args = []
    for text in texts:
        if "\0" in text:
            return [0] * 5  # a NUL never converts, and all five convert before any point
        if len(text.encode("utf-8", "surrogatepass")) > 100000:
            # Too long for a command line; leading blanks are skipped by the conversion.
            text = text.lstrip(" ")
            if len(text) > 100000:
                return [0] * 5
        args.append(text)
    result = subprocess.run([tool, "--summary", "--", *args], capture_output=True, timeout=120,
                            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    counts = [0] * 5
    for line in result.stdout.decode().splitlines()[1:]:
        phase, points = line.split(",")[:2]
        counts[PHASE_SERIES[phase]] = int(points)
    return counts


class Soak:
    def __init__(self, args, workdir):
        self.args = args
        self.rng = random.Random(args.seed)
        self.report_path = os.path.join(workdir, "report.jsonl")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_RUNTIME_DIR=workdir)
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        with open(self.stderr_path, "wb") as stderr:
            self.app = subprocess.Popen([args.probe, self.report_path], env=env, stderr=stderr)
        # The error boxes' title is the program's name; the progress dialog's is its own.
        self.dialog_titles = "^(" + re.escape(os.path.basename(args.probe)) + "|Calculating)$"
        self.report_offset = 0
        self.counts = [0] * 5
        self.clears_pending = set()  # series a clear was asked for since their last report
        self.texts = ["300", "100", "90", "5", "10"]
        self.runs = self.boxes = self.nested = self.clears = 0
        self.pending_boxes = []  # shown, their run not yet reported
        self.samples = []
        self.sampled_at = []  # the action after which each sample was taken
        self.geometry = {}  # where each widget shows: (x, y, width, height) on the screen
        self.skipped = 0  # actions whose target did not show
        self.window = None
        for _ in range(200):
            found = xwindow.find_windows("^Form1$")
            if found:
                self.window = found[0]
                break
            time.sleep(0.05)
        if self.window is None:
            raise Failure("the window did not appear")
        time.sleep(0.5)
        deadline = time.monotonic() + 20
        while not self.geometry and time.monotonic() < deadline:
            self.check_report()
            time.sleep(0.05)
        if not self.geometry:
            raise Failure("the probe did not say where the widgets show")

    # --- what the probe reports -------------------------------------------------------------
    def read_report(self):
        with open(self.report_path, "rb") as f:
            f.seek(self.report_offset)
            data = f.read()
        end = data.rfind(b"\n") + 1
        self.report_offset += end
        return [json.loads(line) for line in data[:end].splitlines()]

    def check_report(self):
        boxes = self.pending_boxes
        for line in self.read_report():
            if "box" in line:
                self.boxes += 1
                if not line["plain"]:
                    raise Failure(f"a box was not plain text: {line['box'][:200]!r}")
                if not CLEAR_QUESTION_TEXT.match(line["box"]):  # a run's error box
                    boxes.append(line["box"])
            elif "nested" in line:
                self.nested += 1
                if line["changed"]:
                    raise Failure("a click inside a run changed the series")
            elif "run" in line:
                self.check_run(line, boxes)
                boxes.clear()
            elif "counts" in line:
                self.check_counts(line["counts"])
            elif "geometry" in line:
                self.geometry = {name: tuple(rect) if rect else None
                                 for name, rect in line["geometry"].items()}

    def check_run(self, line, boxes):
        self.runs += 1
        texts = line["run"]
        for text in boxes:
            quoted = CONVERSION.fullmatch(text)
            if quoted:
                if quoted.group(1) not in texts:
                    raise Failure(f"a box quotes a text no field held: {text[:200]!r}")
            elif text not in STATED and not STEP_LIMIT.fullmatch(text):
                raise Failure(f"a box with an unknown text: {text[:200]!r}")
        if len(boxes) > 1:
            raise Failure(f"one run showed {len(boxes)} boxes")
        added = [a - b for a, b in zip(line["after"], line["before"])]
        want = tool_counts(self.args.tool, texts)
        if added != want:
            shown = [t[:40] for t in texts]
            raise Failure(f"a run added {added}, the batch tool gives {want} for {shown}")

    def check_counts(self, now):
        for i, (old, new) in enumerate(zip(self.counts, now)):
            if new < old and not (new == 0 and i in self.clears_pending):
                raise Failure(f"series {i + 1} fell from {old} to {new} without a clear")
            if new == 0:
                self.clears_pending.discard(i)
        self.counts = now

    # --- driving the window -----------------------------------------------------------------
    def settle(self):
        """Closes each error box as it comes and waits until the program has gone quiet."""
        deadline = time.monotonic() + 60
        quiet_since, last_size = None, -1
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                raise Failure(f"the program ended with status {self.app.returncode}")
            boxes = []
            dialogs = xwindow.find_windows(self.dialog_titles)
            dialogs += xwindow.find_windows(CLEAR_QUESTIONS)  # closed: Cancel, points kept
            for window in dialogs:
                name = subprocess.run(["xdotool", "getwindowname", str(window)],
                                      capture_output=True, text=True).stdout.strip()
                if name != "Calculating":  # a progress dialog ends with its run
                    xwindow.request_close(window)
            self.check_report()
            busy = dialogs or self.pending_boxes
            size = os.path.getsize(self.report_path)
            if busy or size != last_size:
                quiet_since, last_size = None, size
            elif quiet_since is None:
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since > 0.08:
                return
            time.sleep(0.02)
        names = [subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True,
                                text=True).stdout.strip() for w in xwindow.find_windows(".*")]
        if os.environ.get("SOAK_SCREENSHOT"):
            subprocess.run(["import", "-window", "root", os.environ["SOAK_SCREENSHOT"]])
        raise Failure(f"the program did not go quiet within a minute; windows up: {names}, "
                      f"boxes waiting for their run: {len(self.pending_boxes)}")

    def at(self, x, y):
        # On the screen; clamped, since xdotool would read a negative coordinate as an option.
        return ["mousemove", max(0, x), max(0, y)]

    def shown(self, name, room=1):
        rect = self.geometry.get(name)
        return rect if rect and rect[2] >= room and rect[3] >= room else None

    def centre(self, name):
        x, y, w, h = self.shown(name)
        return x + w // 2, y + h // 2

    def chart_point(self, chart=None):
        """A chart that shows, and a point well inside its part on the screen; None if none."""
        charts = [c for c in ([chart] if chart else CHARTS) if self.shown(c, CHART_ROOM)]
        if not charts:
            return None
        chart = self.rng.choice(charts)
        x, y, w, h = self.shown(chart)
        mx, my = min(40, w // 4), min(30, h // 4)
        return chart, x + self.rng.randint(mx, w - 1 - mx), y + self.rng.randint(my, h - 1 - my)

    def inside(self, chart, x, y):
        """The point moved into the chart's part on the screen."""
        cx, cy, w, h = self.shown(chart)
        return min(max(x, cx + 2), cx + w - 3), min(max(y, cy + 2), cy + h - 3)

    def replace_field(self, name, text):
        if not self.shown(name, 4):
            shown = [f for f in FIELDS if self.shown(f, 4)]
            if not shown:
                self.skipped += 1
                return
            name = self.rng.choice(shown)
        xdotool(*self.at(*self.centre(name)), "click", "1")
        if isinstance(text, str) and len(text) < 40 and text.isprintable() and text.isascii():
            xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
            if text:
                xdotool("type", "--delay", "1", "--", text)
        else:
            data = text if isinstance(text, bytes) else text.encode("utf-8")
            subprocess.run(["xclip", "-selection", "clipboard", "-t", "UTF8_STRING"], input=data,
                           check=True, timeout=30)
            xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+v")
        self.texts[FIELDS.index(name)] = text

    def number_for(self, field):
        """A field text that keeps the run small: checked with the batch tool first."""
        ranges = {"Edit1": (-50, 3000), "Edit2": (-100, 300), "Edit3": (-5, 600),
                  "Edit4": (-2, 40), "Edit5": (0, 60)}
        for _ in range(20):
            value = self.rng.randint(*ranges[field])
            forms = [str(value), str(value), " " + str(value)]
            if value >= 0:
                forms += ["+%d" % value, "$%X" % value, "0x%x" % value]
            text = self.rng.choice(forms)
            trial = [t if isinstance(t, str) else t.decode("utf-8", "replace") for t in self.texts]
            trial[FIELDS.index(field)] = text
            if sum(tool_counts(self.args.tool, trial)) <= MAX_POINTS_A_RUN:
                return text
        return "5"

    def act(self, kind):
        rng = self.rng
        if kind == "number":
            field = rng.choice(FIELDS)
            self.replace_field(field, self.number_for(field))
        elif kind.startswith("odd:"):
            self.replace_field(rng.choice(FIELDS), ODD_TEXTS[kind[4:]])
        elif kind in ("click", "burst"):
            if not self.shown("Button1", 4):
                self.skipped += 1
            elif kind == "click":
                xdotool(*self.at(*self.centre("Button1")), "click", "1")
            else:
                xdotool(*self.at(*self.centre("Button1")), "click", "--repeat",
                        rng.randint(2, 6), "--delay", rng.randint(2, 15), "1")
        elif kind == "enter":
            xdotool("key", rng.choice(["Return", "space"]))
        elif kind in ("drag", "wheel", "menu", "clear chart", "clear all", "reset zoom"):
            point = self.chart_point()
            if point is None:
                self.skipped += 1
                return
            chart, x, y = point
            if kind == "drag":
                button = rng.choice([1, 3])
                to = self.inside(chart, x + rng.randint(-120, 120), y + rng.randint(-90, 90))
                xdotool(*self.at(x, y), "mousedown", button)
                xdotool(*self.at(*to), "mouseup", button)
            elif kind == "wheel":
                xdotool(*self.at(x, y), "click", "--repeat", rng.randint(1, 4),
                        rng.choice([4, 5]))
            elif kind == "menu":
                xdotool(*self.at(x, y), "click", "3")
                time.sleep(0.05)
                xdotool("key", "Escape")
            else:
                key = {"clear chart": "ctrl+shift+Delete", "clear all": "ctrl+n",
                       "reset zoom": "ctrl+0"}[kind]
                if kind == "clear chart":
                    self.clears_pending.update(CHART_SERIES[chart])
                elif kind == "clear all":
                    self.clears_pending.update(range(5))
                if kind != "reset zoom":
                    self.clears += 1
                xdotool(*self.at(x, y), "key", "--clearmodifiers", key)
                if kind != "reset zoom":
                    self.answer_clear_question()
        elif kind == "resize":
            size = rng.choice([(870, 640), (500, 400), (1100, 800), (870, 640)])
            before = dict(self.geometry)
            xdotool("windowsize", self.window, *size, check=False)
            # Until the window has taken the new size and the probe has said where things are.
            deadline = time.monotonic() + 2
            while self.geometry == before and time.monotonic() < deadline:
                time.sleep(0.05)
                self.check_report()
        else:
            raise ValueError(kind)

    def answer_clear_question(self):
        """A clear of points asks first, Cancel the default: mostly discards, sometimes keeps."""
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            if xwindow.find_windows(CLEAR_QUESTIONS):
                # Tab moves from Cancel, the default, to Discard, the box's other button.
                keys = ["Tab", "space"] if self.rng.random() < 0.8 else ["Escape"]
                xdotool("key", "--clearmodifiers", *keys)
                return
            time.sleep(0.02)

    def descriptors(self):
        folder = f"/proc/{self.app.pid}/fd"
        names = []
        for fd in sorted(os.listdir(folder), key=int):
            try:
                names.append(f"{fd} {os.readlink(os.path.join(folder, fd))}")
            except OSError:
                pass
        return names

    def sample(self):
        """Resident KiB, descriptors, and eventfds apart: Qt's thread pool starts workers for
        large image work and ends them after half a minute idle, each with the eventfd of its
        event dispatcher, so those come and go with the pool (at most one a core)."""
        with open(f"/proc/{self.app.pid}/status") as f:
            rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        names = [name.split(" ", 1)[1] for name in self.descriptors()]
        events = sum(1 for name in names if name == "anon_inode:[eventfd]")
        self.samples.append((rss, len(names) - events, events))

    def run(self):
        weights = {"number": 22, "click": 18, "enter": 6, "burst": 6, "drag": 8, "wheel": 5,
                   "resize": 3, "menu": 3, "clear chart": 2, "clear all": 1, "reset zoom": 2}
        for name in ODD_TEXTS:
            weights["odd:" + name] = 1
        kinds, chances = list(weights), list(weights.values())
        # Every odd text and every kind of action once at the start, each followed by a click,
        # so that caches reach their size in the first half of the run. The megabyte pastes come
        # only in the first half, and the memory is sampled only while no field holds a long
        # text: what the second half measures is the program's own growth, not a paste's size.
        plan = []
        for kind in kinds:
            plan += [kind, "click"]
        start = time.monotonic()
        self.time_by_kind = {}
        for n in range(self.args.actions):
            kind = plan[n] if n < len(plan) else self.rng.choices(kinds, chances)[0]
            if kind.startswith("odd:a megabyte") and n >= self.args.actions // 2:
                kind = "odd:emoji"
            began = time.monotonic()
            self.act(kind)
            try:
                self.settle()
            except Failure as e:
                raise Failure(f"after action {n + 1} ({kind}): {e}") from None
            if all(len(t) < 1000 for t in self.texts):
                self.sample()
                self.sampled_at.append(n + 1)
            spent = self.time_by_kind.setdefault(kind, [0, 0.0])
            spent[0] += 1
            spent[1] += time.monotonic() - began
            if self.args.verbose and (n + 1) % 100 == 0:
                print(f"  {n + 1} actions, {self.runs} runs, resident {self.samples[-1][0]} KiB, "
                      f"{self.samples[-1][1]} descriptors", flush=True)
        took = time.monotonic() - start
        if self.args.verbose:
            for kind, (count, seconds) in sorted(self.time_by_kind.items(), key=lambda i: -i[1][1]):
                print(f"  {kind:34} {count:5} actions, {seconds / count * 1000:6.0f} ms each")
        # Flat: the end of the run against its middle, each the median of a few samples.
        k = max(3, len(self.samples) // 20)
        half = len(self.samples) // 2
        mid_rss = statistics.median(s[0] for s in self.samples[half - k // 2:half + k // 2 + 1])
        end_rss = statistics.median(s[0] for s in self.samples[-k:])
        mid_fds = statistics.median(s[1] for s in self.samples[half - k // 2:half + k // 2 + 1])
        end_fds = statistics.median(s[1] for s in self.samples[-k:])
        print(f"soak: {self.args.actions} actions (seed {self.args.seed}) in {took:.0f} s: "
              f"{self.runs} runs, {self.boxes} error boxes, {self.nested} clicks dropped inside "
              f"runs, {self.clears} clears, {self.skipped} actions whose target did not show; "
              f"series now {self.counts}")
        events = [s[2] for s in self.samples]
        print(f"soak: resident {self.samples[0][0]} KiB at the first sample, {mid_rss:.0f} at "
              f"the half, {end_rss:.0f} at the end ({(end_rss / mid_rss - 1) * 100:+.1f} %); "
              f"descriptors {self.samples[0][1]}, {mid_fds:.0f}, {end_fds:.0f} "
              f"({(end_fds / mid_fds - 1) * 100:+.1f} %), and {min(events)} to {max(events)} "
              f"eventfds")
        if max(events) > 4 + (os.cpu_count() or 1):
            raise Failure(f"{max(events)} eventfds open, more than the thread pool explains: "
                          + ", ".join(self.descriptors()))
        # The whole run after its first actions: never past a multiple of the size then. Each
        # size is the median of the samples around it, since a long text just gone can leave its
        # layout behind for a few more actions.
        def typical(i):
            window = [rss for rss, _, _ in self.samples[max(0, i - MEMORY_WINDOW // 2):
                                                        i + MEMORY_WINDOW // 2 + 1]]
            return statistics.median(window)
        early = [i for i, at in enumerate(self.sampled_at) if at <= MEMORY_FROM_ACTION]
        late = [i for i, at in enumerate(self.sampled_at) if at > MEMORY_FROM_ACTION]
        if early and late:
            base = typical(early[-1])
            peak = max(late, key=typical)
            later = typical(peak)
            print(f"soak: resident {base:.0f} KiB about action {MEMORY_FROM_ACTION}, at most "
                  f"{later:.0f} after it, about action {self.sampled_at[peak]} "
                  f"({later / base:.2f} times)")
            if self.args.memory_check and later > base * MEMORY_GROWTH:
                raise Failure(f"the resident size went past {MEMORY_GROWTH} times its value at "
                              f"action {MEMORY_FROM_ACTION}")
        if self.args.memory_check and end_rss > mid_rss * 1.05:
            raise Failure("the resident size grew by 5 % or more over the second half")
        if end_fds > mid_fds * 1.05:
            raise Failure("the open descriptors grew by 5 % or more over the second half: "
                          + ", ".join(self.descriptors()))
        with open(self.stderr_path, "rb") as f:
            errors = f.read().decode("utf-8", "replace").strip()
        if errors:
            raise Failure("the program wrote to stderr:\n" + errors[:2000])

    def close(self):
        if self.app.poll() is None:
            xwindow.request_close(self.window)
            try:
                status = self.app.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
                raise Failure("the program did not end on the window's close") from None
            if status != 0:
                raise Failure(f"the program ended with status {status} on the window's close")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--actions", type=int, default=200)
    parser.add_argument("--seed", type=int, default=12)
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--memory-check", action=argparse.BooleanOptionalAction, default=True,
                        help="fail on growth of the resident size (off under the sanitizers)")
    args = parser.parse_args()
    args.probe, args.tool = os.path.abspath(args.probe), os.path.abspath(args.tool)
    try:
        with xwindow.openbox(), tempfile.TemporaryDirectory() as workdir:
            os.chmod(workdir, 0o700)
            soak = Soak(args, workdir)
            failure = None
            try:
                soak.run()
            except Failure as e:
                failure = e
            try:
                soak.close()
            except Failure as e:
                failure = failure or e
            if failure:
                raise failure
    except Failure as e:
        print("FAIL:", e)
        sys.exit(1)
    print("soak: passed")


if __name__ == "__main__":
    main()
