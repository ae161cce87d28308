#!/usr/bin/env python3
"""The real window under openbox on a screen its stated size may not fit at the given scale: scroll
bars show exactly when the window is smaller than what the form holds, and then the wheel scrolls
every field, the button and each chart's right and bottom edges into view. The wheel turns where
no chart is (and goes on scrolling as charts move under the pointer), the sideways wheel and
Shift+wheel anywhere. What shows is read from the screen reader's
tree (each widget's place on the screen against the part of the page that shows).

usage: scrolling.py [--scale S] [--screenshots DIR] PROGRAM   (under xvfb-run and dbus-run-session;
needs openbox, xdotool, pyatspi, and import from imagemagick for --screenshots)
"""
import argparse
import os
import subprocess
import time

import desktop
from desktop import extents, fail, find, pyatspi, showing, wait_for, xdotool

FIELDS = ["Начальная загрязнённость", "C", "D", "ph", "t"]
CHARTS = ["Общее", "Растворимых веществ", "Взвешенных частиц"]


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    with desktop.Desktop(args.program, scale=args.scale if args.scale != 1 else None) as d:
        window = [c for c in d.application() if c is not None and c.getRole() == pyatspi.ROLE_FRAME][0]
        button = find(window, pyatspi.ROLE_PUSH_BUTTON, "Button1")
        fields = [find(window, pyatspi.ROLE_TEXT, name) for name in FIELDS]
        charts = [find(window, pyatspi.ROLE_CHART, name) for name in CHARTS]
        page = button.parent  # the form's client area, all of it ...
        view = page.parent    # ... and the part of it that shows
        bars = [b for b in desktop.descendants(window)
                if b.getRole() == pyatspi.ROLE_SCROLL_BAR and showing(b)]
        controls = [button] + fields + charts
        _, _, page_w, page_h = extents(page)
        _, _, view_w, view_h = extents(view)
        # The page is the size of what the form holds, or of the window where that is larger.
        too_small = max(extents(c)[0] + extents(c)[2] for c in controls) > extents(view)[0] + view_w \
            or max(extents(c)[1] + extents(c)[3] for c in controls) > extents(view)[1] + view_h
        if bool(bars) != too_small:
            fail(f"{len(bars)} scroll bars showing, with the page {page_w}x{page_h} in a window "
                 f"that shows {view_w}x{view_h}")

        def shot(name):
            if args.screenshots:
                os.makedirs(args.screenshots, exist_ok=True)
                subprocess.run(["import", "-window", "root",
                                os.path.join(args.screenshots, f"scale-{args.scale:g}-{name}.png")],
                               check=True)

        shot("start")
        if not bars:
            hidden = [c.name for c in controls if not inside(extents(c), extents(view))]
            if hidden:
                fail(f"without scroll bars, not all in view: {hidden}")
            print(f"scale {args.scale:g}: no scroll bars, the window shows every control")
            return

        scale = d.scale_to_screen()

        def turn(button_number, notches, at, keys=None):
            x, y = at
            xdotool("mousemove", round(x * scale), round(y * scale))
            if keys:
                xdotool("keydown", keys)
            xdotool("click", "--repeat", notches, "--delay", 40, button_number)
            if keys:
                xdotool("keyup", keys)
            time.sleep(0.5)

        vx, vy, _, _ = extents(view)
        free = (vx + 250, vy + 150)  # between the fields and the first chart, at the start
        # Down and to the right: each chart's right and bottom edges show.
        turn(5, 20, free)
        turn(7, 20, free)
        shot("bottom-right")
        for chart in charts:
            x, y, w, h = extents(chart)
            corner = (x + w - 1, y + h - 1, 1, 1)
            if not inside(corner, extents(view)):
                fail(f"scrolled to the bottom right, the corner of {chart.name} at {corner[:2]} "
                     f"is not in view {extents(view)}")
        # Back up with Shift+wheel (a chart may be under the pointer now) and to the left: every
        # field and the button show whole.
        turn(4, 4, free, keys="shift")
        turn(6, 20, free)
        shot("top-left")
        for control in [button] + fields:
            if not inside(extents(control), extents(view)):
                fail(f"scrolled to the top left, {control.getRoleName()} {control.name!r} at "
                     f"{extents(control)} is not whole in view {extents(view)}")
        print(f"scale {args.scale:g}: {len(bars)} scroll bars; the wheel brought each chart's right "
              "and bottom edges into view, and Shift+wheel back every field and the button")


if __name__ == "__main__":
    main()
