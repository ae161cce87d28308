#!/usr/bin/env python3
"""The program's ends, run for real under an X server with a window manager: SIGTERM, SIGINT,
SIGHUP, the window manager's close, Ctrl+Q and the window destroyed by another X client, each while
idle, during a long run before its progress dialog shows, with the progress dialog up, with an
error box up and with the file dialog of Save image up (Ctrl+Q is left out where a dialog has the
keyboard). Each case checks the exit status (0 for a close, 128 + n for signal n), the time to
exit, and that nothing was written to stderr (no sanitizer report, no Qt warning).

Run under xvfb-run: python3 clean_ends.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindow  # noqa: E402

# Field centres in the window's client area, and the button's.
FIELDS = {"Edit1": (236, 26), "Edit2": (148, 74), "Edit3": (148, 114), "Edit4": (148, 146),
          "Edit5": (148, 178)}
BUTTON = (150, 236)
MAX_SECONDS_TO_EXIT = 3.0
# A close met by a dialog closes the dialog and then the window at once.
MAX_SECONDS_TO_CLOSE_THROUGH_A_DIALOG = 1.0
CHART2 = (216, 470)  # the middle of Chart2, for the chart keys
# CPU time past the click that shows a run is under way; a run lasts a few hundred milliseconds.
RUN_STARTED_CPU_SECONDS = 0.03

ENDS = [("close", None, 0), ("Ctrl+Q", "ctrl+q", 0), ("destroyed", "destroyed", 0),
        ("SIGTERM", signal.SIGTERM, 128 + signal.SIGTERM),
        ("SIGINT", signal.SIGINT, 128 + signal.SIGINT),
        ("SIGHUP", signal.SIGHUP, 128 + signal.SIGHUP)]
STATES = ["idle", "long run", "progress dialog", "error box", "file dialog"]


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, timeout=20)


def wait_for(name, deadline):
    while time.monotonic() < deadline:
        found = xwindow.find_windows(name)
        if found:
            return found[0]
        time.sleep(0.01)
    return None


def cpu_seconds(pid):
    """The CPU time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_cpu(pid, seconds, deadline):
    """Waits until the process has used the given CPU time: a run keeps one core busy."""
    while time.monotonic() < deadline:
        if cpu_seconds(pid) >= seconds:
            return True
        time.sleep(0.002)
    return False


def set_field(window, name, text):
    x, y = FIELDS[name]
    xdotool("mousemove", "--window", window, x, y, "click", "--repeat", "3", "1")
    xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "1", "--", text)


def run_case(program, end, signo, expected_status, state, workdir):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               XDG_RUNTIME_DIR=workdir)
    stderr_path = os.path.join(workdir, "stderr.txt")
    with open(stderr_path, "wb") as stderr:
        app = subprocess.Popen([program], env=env, stderr=stderr)
    try:
        window = wait_for("^Form1$", time.monotonic() + 20)
        if window is None:
            return "the window did not appear"
        time.sleep(0.3)
        if state in ("long run", "progress dialog"):
            # t = 0 keeps the soluble load from falling: phase 1 runs until the point budget.
            set_field(window, "Edit3", "2147483647")
            set_field(window, "Edit5", "0")
        elif state == "error box":
            set_field(window, "Edit5", "0")  # phase 3 fails at once
        # A run that only the point budget ends lasts about a second, less on a quick machine.
        # Stopping the program while the request is sent lands it in the state wanted on any
        # machine; time stopped counts toward the half second the progress dialog waits.
        busy = cpu_seconds(app.pid) + RUN_STARTED_CPU_SECONDS
        if state != "idle":
            xdotool("mousemove", "--window", window, *BUTTON, "click", "1")
        if state in ("long run", "progress dialog"):
            # On a busy machine the click may wait: a run stopped before it began would end
            # under the dialog's delay once it goes on.
            if not wait_for_cpu(app.pid, busy, time.monotonic() + 5):
                return "the run did not start"
            app.send_signal(signal.SIGSTOP)
        if state == "progress dialog":
            time.sleep(0.6)
            app.send_signal(signal.SIGCONT)
            if wait_for("^Calculating$", time.monotonic() + 5) is None:
                return "no progress dialog"
            app.send_signal(signal.SIGSTOP)
        elif state == "error box":
            if wait_for("^" + os.path.basename(program) + "$", time.monotonic() + 5) is None:
                return "no error box"
        elif state == "file dialog":
            xdotool("mousemove", "--window", window, *CHART2, "key", "--clearmodifiers", "ctrl+s")
            if wait_for("^Save image$", time.monotonic() + 5) is None:
                return "no file dialog"
        if app.poll() is not None:
            return f"the program ended early with status {app.returncode}"

        start = time.monotonic()
        if signo is None:
            xwindow.request_close(window)
        elif signo == "destroyed":
            xdotool("windowclose", window)  # XDestroyWindow from this client
        elif isinstance(signo, str):
            xdotool("key", "--clearmodifiers", signo)  # to the window that has the focus
        else:
            app.send_signal(signo)
        if state in ("long run", "progress dialog"):
            # The request waits for the stopped program; a long run is past the dialog's delay
            # when it goes on, so the request is met before the point budget can end the run.
            time.sleep(0.6 if state == "long run" else 0.05)
            start = time.monotonic()
            app.send_signal(signal.SIGCONT)
        try:
            status = app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            return "still running 10 s after the request"
        took = time.monotonic() - start
        with open(stderr_path, "rb") as f:
            errors = f.read().decode("utf-8", "replace").strip()
        print(f"  {end:8} {state:16} status {status:4} after {took * 1000:6.0f} ms")
        if status != expected_status:
            return f"exit status {status}, expected {expected_status}"
        through_dialog = signo is None and state in ("progress dialog", "error box", "file dialog")
        if took > (MAX_SECONDS_TO_CLOSE_THROUGH_A_DIALOG if through_dialog else MAX_SECONDS_TO_EXIT):
            return f"took {took:.1f} s to end"
        if errors:
            return "wrote to stderr:\n" + errors[:2000]
        return None
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    with xwindow.openbox(), tempfile.TemporaryDirectory() as workdir:
        os.chmod(workdir, 0o700)
        for end, signo, expected in ENDS:
            for state in STATES:
                if end == "Ctrl+Q" and state in ("error box", "file dialog"):
                    continue  # the keys go to the dialog, which has the keyboard
                problem = run_case(program, end, signo, expected, state, workdir)
                if problem:
                    failures.append(f"{end} with {state}: {problem}")
                    print(f"FAIL: {end} with {state}: {problem}")
    if failures:
        sys.exit(1)
    print("clean ends: every case ended promptly with the expected status and a quiet stderr")


if __name__ == "__main__":
    main()
