#!/usr/bin/env python3
"""The error box of the real program for a megabyte of emoji, a megabyte of letters and 10,000
lines pasted into a field, on a 1024 x 768 screen under openbox: the box appears soon after the
click (the time is printed; the bound is generous, for a loaded machine), it lies within the
screen, Ctrl+C copies the whole message, and closing the box and then the window ends the program
with status 0.

Run under xvfb-run with a 1024x768 screen: python3 error_box.py PROGRAM
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindow  # noqa: E402

FIELD = (148, 114)  # Edit3 (D), in the window's client area
BUTTON = (150, 236)
SCREEN = (1024, 768)
MAX_SECONDS_TO_APPEAR = 2.0

TEXTS = {
    "a megabyte of emoji": "\U0001F600" * (1 << 18),
    "a megabyte of letters": "".join(chr(ord("a") + i * 7 % 26) for i in range(1 << 20)),
    "10,000 lines": "".join(f"line {i}\n" for i in range(1, 10001)),
}


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True, timeout=30).stdout


def wait_for(name, deadline, poll=0.005):
    while time.monotonic() < deadline:
        found = xwindow.find_windows(name)
        if found:
            return found[0]
        time.sleep(poll)
    return None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_idle(pid, quiet=0.3, limit=30):
    """Waits until the process has used no CPU time for `quiet` seconds."""
    deadline = time.monotonic() + limit
    last, since = cpu_seconds(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = cpu_seconds(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
    fail("the program did not go idle")


def outer_geometry(window):
    info = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in info.split())
    x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    props = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                           capture_output=True, text=True, timeout=20).stdout
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", props)
    left, right, top, bottom = (int(v) for v in match.groups()) if match else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def run_case(program, name, text, workdir):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               XDG_RUNTIME_DIR=workdir)
    app = subprocess.Popen([program], env=env)
    try:
        window = wait_for("^Form1$", time.monotonic() + 20, 0.05)
        if window is None:
            fail("the window did not appear")
        time.sleep(0.3)
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "UTF8_STRING"],
                       input=text.encode(), check=True, timeout=30)
        xdotool("mousemove", "--window", window, *FIELD, "click", "1")
        xdotool("key", "--clearmodifiers", "ctrl+a", "ctrl+v")
        wait_idle(app.pid)
        message = "'" + text + "' is not a valid integer value."
        box_title = "^" + re.escape(os.path.basename(program)) + "$"
        start = time.monotonic()
        xdotool("mousemove", "--window", window, *BUTTON, "click", "1")
        box = wait_for(box_title, start + 30)
        took = time.monotonic() - start
        if box is None:
            fail(f"{name}: no error box within 30 s")
        time.sleep(0.3)  # mapped; let the window manager frame and place it
        x, y, w, h = outer_geometry(box)
        print(f"  {name:22} box after {took * 1000:5.0f} ms, {w} x {h} at ({x}, {y})")
        if took > MAX_SECONDS_TO_APPEAR:
            fail(f"{name}: the box took {took:.2f} s to appear")
        if x < 0 or y < 0 or x + w > SCREEN[0] or y + h > SCREEN[1]:
            fail(f"{name}: the box ({w} x {h} at {x}, {y}) leaves the {SCREEN} screen")
        xdotool("key", "--window", box, "--clearmodifiers", "ctrl+c")
        time.sleep(0.3)
        copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                timeout=30).stdout.decode("utf-8", "surrogatepass")
        if copied != message:
            fail(f"{name}: Ctrl+C copied {len(copied)} characters, not the message's "
                 f"{len(message)}")
        xwindow.request_close(box)
        deadline = time.monotonic() + 10
        while xwindow.find_windows(box_title) and time.monotonic() < deadline:
            time.sleep(0.05)
        xwindow.request_close(window)
        try:
            status = app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail(f"{name}: the program did not end on the window's close")
        if status != 0:
            fail(f"{name}: the program ended with status {status}")
        return took
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    with xwindow.openbox(), tempfile.TemporaryDirectory() as workdir:
        os.chmod(workdir, 0o700)
        times = [run_case(program, name, text, workdir) for name, text in TEXTS.items()]
    print(f"error box: every box fitted the screen and copied its whole message; the slowest "
          f"appeared {max(times) * 1000:.0f} ms after the click")


if __name__ == "__main__":
    main()
