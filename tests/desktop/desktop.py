"""The real program on a desktop for the tests here: a window manager, the program with the screen
reader's bridge on, and what a screen reader sees of it (AT-SPI, through pyatspi).

Run under xvfb-run and dbus-run-session: the session bus starts the accessibility bus on demand.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
import smoke  # noqa: E402
import xwindow  # noqa: E402

import pyatspi  # noqa: E402


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def xdotool(*args):
    return smoke.xdotool(*(str(a) for a in args))


def wait_for(what, condition, timeout=10):
    """Waits until condition() gives something true and returns it; fails with `what` if not."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"{what}: not within {timeout} s")
        time.sleep(0.1)


class Desktop:
    """openbox, and the program started under it (with `args`, and `env` added to the
    environment); ends both when the block ends."""

    def __init__(self, program, scale=None, wm=True, args=(), env=None):
        self.program, self.scale, self.wm = program, scale, wm
        self.args, self.env = list(args), dict(env or {})

    def __enter__(self):
        self.manager = None
        if self.wm:
            self.manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            time.sleep(1)  # let it take the screen over before the window maps
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if self.scale:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        env.update(self.env)
        self.app = subprocess.Popen([self.program, *self.args], env=env)
        self.window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Form1$").split()[0]
        time.sleep(1)  # the frame, and the window's place in it
        return self

    def __exit__(self, *exc):
        if self.app.poll() is None:
            xwindow.request_close(self.window)
            try:
                self.app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        if self.manager is not None:
            self.manager.terminate()
            self.manager.wait(timeout=10)

    def xprop(self, *names):
        """The window's text properties by name: {name: value}, values unquoted."""
        out = subprocess.run(["xprop", "-id", self.window, *names], check=True,
                             capture_output=True, text=True, timeout=20).stdout
        return {m.group(1): m.group(2) for m in re.finditer(r'^(\w+)\([^)]*\) = "(.*)"$', out, re.M)}

    def application(self):
        """The program's node in the screen reader's tree."""
        def find():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == self.app.pid:
                    return app
            return None
        return wait_for("the program in the accessibility tree", find)

    def scale_to_screen(self):
        """Screen pixels per pixel the program lays out in."""
        return float(self.scale or 1)


def extents(node):
    """(x, y, width, height) of a node on the screen, as the screen reader has it."""
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def find(node, role, name=None):
    """The first node below `node` with the role (and name, if given), or None."""
    for child in descendants(node):
        if child.getRole() == role and (name is None or child.name == name):
            return child
    return None
