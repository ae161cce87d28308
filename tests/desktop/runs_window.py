#!/usr/bin/env python3
"""The Runs window under openbox as a screen reader sees it: a session of runs (some failing, so
that the outcome column holds messages) opened from the command line, then F2, in the locale and at
the scale given. The window opens inside the screen with its Close button in view. Where the
screen has room for the whole table (--all-columns), every column header shows whole inside the
table; where it has not, End scrolls the last column into view.

usage: runs_window.py [--scale S] [--lang L] [--all-columns] [--screenshot FILE] PROGRAM TOOL
(under xvfb-run and dbus-run-session; TOOL is contamination-run, which writes the session)
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import desktop
from desktop import extents, fail, pyatspi, showing, wait_for, xdotool

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
import smoke  # noqa: E402

RUNS = ["300,100,90,5,10", "300,100,50,5,10", "300,100,90,5,0", '300,"1 00",90,5,10',
        "300,100,70,3,10"]


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def nodes(root, role):
    return [n for n in desktop.descendants(root) if n.getRole() == role]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("tool")
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--lang", default="C.UTF-8")
    parser.add_argument("--all-columns", action="store_true")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        sweep = os.path.join(tmp, "runs.csv")
        with open(sweep, "w") as out:
            out.write("N,C,D,ph,t\n" + "\n".join(RUNS) + "\n")
        session = os.path.join(tmp, "runs.ctm")
        # Two of the runs fail; the tool says so and exits 1, having written the session.
        subprocess.run([args.tool, "--runs", sweep, "--summary", "--session", session],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if not os.path.exists(session):
            fail("the batch tool wrote no session")
        env = {"LANG": args.lang, "LC_ALL": args.lang, "LANGUAGE": ""}
        scale = args.scale if args.scale != 1 else None
        with desktop.Desktop(args.program, scale=scale, args=[session], env=env) as d:
            app = d.application()
            # The box that names the failed runs, over the window once the session is open.
            wait_for("the box after opening the session",
                     lambda: [n for n in nodes(app, pyatspi.ROLE_ALERT) if showing(n)]
                     or [n for n in nodes(app, pyatspi.ROLE_DIALOG) if showing(n)])
            xdotool("key", "Return")
            time.sleep(0.5)
            xdotool("windowactivate", "--sync", d.window)
            xdotool("key", "F2")

            def runs_window():
                for child in app:
                    if child is not None and child.getRole() == pyatspi.ROLE_DIALOG \
                            and showing(child) and nodes(child, pyatspi.ROLE_TABLE):
                        return child
                return None
            window = wait_for("the Runs window", runs_window)
            time.sleep(1)  # its frame, and its place in it
            if args.screenshot:
                subprocess.run(["import", "-window", "root", args.screenshot], check=True)

            # The screen in the pixels the program lays out in, as the reader's extents are.
            width, height = (int(v) for v in xdotool("getdisplaygeometry").split())
            screen = (0, 0, width / d.scale_to_screen(), height / d.scale_to_screen())
            frame = [w for w in xdotool("search", "--onlyvisible", "--pid", d.app.pid).split()
                     if w != d.window]
            if len(frame) != 1:
                fail(f"X windows of the program besides the main one: {frame}")
            outer = tuple(v / d.scale_to_screen() for v in smoke.outer_geometry(frame[0]))
            if not inside(outer, screen):
                fail(f"the Runs window with its frame {outer} is not inside the screen {screen}")
            buttons = [b for b in nodes(window, pyatspi.ROLE_PUSH_BUTTON) if showing(b)]
            if not buttons or not all(inside(extents(b), extents(window)) for b in buttons):
                fail(f"Close is not in view: {[(b.name, extents(b)) for b in buttons]}")

            table = nodes(window, pyatspi.ROLE_TABLE)[0]
            headers = nodes(table, pyatspi.ROLE_TABLE_COLUMN_HEADER)
            if len(headers) != 10:
                fail(f"{len(headers)} column headers: {[h.name for h in headers]}")
            cut = [h.name for h in headers if not inside(extents(h), extents(table))]
            if args.all_columns and cut:
                fail(f"not every column shows: {cut} outside the table")
            if cut:
                # The table has the focus; End goes to the last column, which scrolls into view
                # (the reader's tree has no scroll bars of a table to look at).
                xdotool("key", "End")
                time.sleep(0.5)
                if args.screenshot:
                    subprocess.run(["import", "-window", "root",
                                    args.screenshot.replace(".png", "-end.png")], check=True)
                # Qt places a header cell as if the table were not scrolled; a cell of the row is
                # placed where it shows.
                cell = table.queryTable().getAccessibleAt(0, len(headers) - 1)
                if not inside(extents(cell), extents(table)):
                    fail(f"End did not scroll {headers[-1].name!r} into view: "
                         f"{extents(cell)} outside {extents(table)}")
            print(f"Runs window {window.name!r} at scale {args.scale:g} in {args.lang}: "
                  f"{outer} on a screen of {screen[2]:g}x{screen[3]:g}, "
                  f"headers {[h.name for h in headers]}, "
                  f"{'all in view' if not cut else 'scrolled to with End: ' + ', '.join(cut)}")


if __name__ == "__main__":
    main()
