#!/usr/bin/env python3
"""The window's runs in the real program under an X server and the openbox window manager: two
runs with different D, the Runs window (F2) lists both (read through the clipboard after Ctrl+A,
Ctrl+C), the session is saved through the file dialog (Ctrl+Shift+S), the program quits (Ctrl+Q),
and started again with the session file it shows the same charts, compared pixel for pixel.

Run under xvfb-run. Needs xdotool, xwd, xclip and openbox. With SMOKE_SCREENSHOT=prefix the two
windows are saved as prefix-before.png and prefix-after.png, for a person to look at.

    runs_smoke.py build/bin/contamination
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402
import xwindow  # noqa: E402

BUTTON = (150, 236)
EDIT3 = (148, 114)  # D


def wait_for(what, test, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    smoke.fail(f"no {what} within {timeout} s")


def window_named(name):
    found = xwindow.find_windows(f"^{name}$")
    return str(found[0]) if found else None


def key(*keys):
    smoke.xdotool("key", "--clearmodifiers", *keys)
    time.sleep(0.2)


def charts(window):
    """The three charts' pixels, once two captures a moment apart agree (the drawing is done)."""
    def grab():
        _, _, rows = smoke.capture(window)
        return rows, {name: [row[x:x + w] for row in rows[y:y + h]]
                      for name, ((x, y, w, h), _) in smoke.CHARTS.items()}
    rows, last = grab()
    for _ in range(50):
        time.sleep(0.3)
        rows, now = grab()
        if now == last and all(smoke.curve_pixels(rows, rect, is_curve)
                               for rect, is_curve in smoke.CHARTS.values()):
            return rows, now
        last = now
    smoke.fail("the charts did not settle with a curve in each")


def start(program, env, *args):
    app = subprocess.Popen([program, *args], env=env, stderr=subprocess.PIPE)
    window = wait_for("main window", lambda: window_named("Form1"))
    smoke.xdotool("windowactivate", "--sync", window)
    time.sleep(0.5)  # the frame comes a moment after the map
    return app, window


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    args = parser.parse_args()
    work = tempfile.TemporaryDirectory()
    session = os.path.join(work.name, "two runs.ctm")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=work.name, LANG="C.UTF-8",
               LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=work.name,
               XDG_CONFIG_HOME=os.path.join(work.name, "config"))
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    apps = []
    try:
        app, window = start(args.program, env)
        apps.append(app)
        smoke.xdotool("mousemove", "--window", window, *map(str, BUTTON), "click", "1")
        wait_for("first run", lambda: charts(window))
        smoke.xdotool("mousemove", "--window", window, *map(str, EDIT3), "click", "--repeat", "3",
                      "1")
        smoke.xdotool("type", "50")
        smoke.xdotool("mousemove", "--window", window, *map(str, BUTTON), "click", "1")
        # Away from the charts, so that no tooltip shows in the picture.
        smoke.xdotool("mousemove", "--window", window, "5", "5")
        time.sleep(1)
        rows_before, before = charts(window)

        key("F2")
        runs = wait_for("Runs window", lambda: window_named("Runs"))
        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=True)
        smoke.xdotool("windowactivate", "--sync", runs)
        key("ctrl+a")
        key("ctrl+c")
        listed = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                text=True, timeout=10).stdout.splitlines()
        want = ["1\t300\t100\t90\t5\t10\tended\t89\t49\t80",
                "2\t300\t100\t50\t5\t10\tended\t49\t49\t111"]
        if listed != want:
            smoke.fail(f"the Runs window lists {listed}, not {want}")
        key("Escape")
        wait_for("Runs window to close", lambda: not window_named("Runs"))

        smoke.xdotool("windowactivate", "--sync", window)
        key("ctrl+shift+s")
        dialog = wait_for("save dialog", lambda: window_named("Save session"))
        smoke.xdotool("windowactivate", "--sync", dialog)
        key("ctrl+a")
        smoke.xdotool("type", session)
        key("Return")
        wait_for("session file", lambda: os.path.exists(session))
        key("ctrl+q")
        if app.wait(timeout=10) != 0:
            smoke.fail(f"the program ended with status {app.returncode}")

        app, window = start(args.program, env, session)
        apps.append(app)
        smoke.xdotool("mousemove", "--window", window, "5", "5")
        rows_after, after = charts(window)
        if os.environ.get("SMOKE_SCREENSHOT"):
            for name, rows in (("before", rows_before), ("after", rows_after)):
                smoke.save_png(f"{os.environ['SMOKE_SCREENSHOT']}-{name}.png", len(rows[0]),
                               len(rows), rows)
        for name in smoke.CHARTS:
            if before[name] != after[name]:
                smoke.fail(f"{name} differs after the session was opened")
        xwindow.request_close(int(window))
        if app.wait(timeout=10) != 0:
            smoke.fail(f"the program ended with status {app.returncode}")
        errors = [line for a in apps for line in a.stderr.read().decode().splitlines()
                  if "XDG_RUNTIME_DIR" not in line]
        if errors:
            smoke.fail("the program wrote to stderr: " + "\n".join(errors))
        print("runs smoke: two runs listed in the Runs window, the session saved, quit, opened "
              "at start-up: the same three charts, pixel for pixel")
    finally:
        for app in apps:
            if app.poll() is None:
                app.kill()
                app.wait()
        manager.terminate()
        manager.wait(timeout=10)


if __name__ == "__main__":
    main()
