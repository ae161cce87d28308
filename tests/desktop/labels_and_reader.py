#!/usr/bin/env python3
"""The real window under openbox as the desktop and a screen reader meet it: the label a taskbar
shows (the window's icon name, the application title by the title rule), the window's role and
the chart menu's items in the accessibility tree while the menu is open, and where the focus goes
after an error box, driven with the mouse and keys.

usage: labels_and_reader.py PROGRAM   (under xvfb-run and dbus-run-session; needs openbox,
xdotool, xprop and pyatspi)
"""
import os
import shutil
import sys
import tempfile
import time

import desktop
from desktop import extents, fail, find, pyatspi, showing, wait_for, xdotool


def click(node, button=1):
    x, y, w, h = extents(node)
    xdotool("mousemove", x + w // 2, y + h // 2, "click", button)


def type_into(field, text):
    click(field)
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "20", text)
    wait_for(f"{text!r} in {field.name}", lambda: field.queryText().getText(0, -1) == text)


def close_error_box():
    # The box takes the focus when it opens; Return presses its OK.
    box = wait_for("the error box", lambda: desktop.xwindow.find_windows("^contamination$"))
    wait_for("the error box to take the focus",
             lambda: xdotool("getwindowfocus").strip() == str(box[0]))
    xdotool("key", "Return")
    wait_for("the error box to close", lambda: not desktop.xwindow.find_windows("^contamination$"))


def check_icon_names(program):
    """The icon name is the title rule's: the file's name without its extension, lower case but
    for the first character."""
    folder = tempfile.mkdtemp()
    try:
        renamed = os.path.join(folder, "CoNTam.Ver2")
        shutil.copy(program, renamed)
        for path, title in ((program, "contamination"), (renamed, "Contam")):
            with desktop.Desktop(path) as d:
                props = d.xprop("WM_ICON_NAME", "_NET_WM_ICON_NAME", "WM_NAME", "_NET_WM_NAME")
                want = {"WM_ICON_NAME": title, "_NET_WM_ICON_NAME": title,
                        "WM_NAME": "Form1", "_NET_WM_NAME": "Form1"}
                if props != want:
                    fail(f"{os.path.basename(path)}: the window's names are {props}, not {want}")
        print(f"icon names: 'contamination', and 'Contam' for CoNTam.Ver2; the title stays Form1")
    finally:
        shutil.rmtree(folder)


def check_reader_and_focus(program):
    with desktop.Desktop(program) as d:
        app = d.application()
        frames = [c for c in app if c is not None and c.getRole() == pyatspi.ROLE_FRAME]
        if [f.name for f in frames] != ["Form1"]:
            fail(f"the application's frames are {[f.name for f in frames]}, not Form1 alone")
        window = frames[0]
        if find(app, pyatspi.ROLE_POPUP_MENU):
            fail("a menu in the tree before any opened")

        chart = find(window, pyatspi.ROLE_CHART, "Взвешенных частиц")
        click(chart, 3)
        menu = wait_for("the chart menu in the tree",
                        lambda: find(app, pyatspi.ROLE_POPUP_MENU, "Взвешенных частиц"))
        items = [c.name for c in menu if c is not None and c.getRole() == pyatspi.ROLE_MENU_ITEM]
        want = ["Reset zoom", "Logarithmic load axis", "Draw runs separately", "Copy image",
                "Save image…", "Export data…", "Print…", "Runs…", "Export runs…",
                "Save session…", "Open session…", "Clear chart", "Clear all charts"]
        if items != want or not all(showing(c) for c in menu if c is not None):
            fail(f"the chart menu's items are {items}, not {want}")
        xdotool("key", "Escape")
        wait_for("the menu to leave the tree", lambda: not find(app, pyatspi.ROLE_POPUP_MENU))
        print(f"screen reader: a frame 'Form1'; the chart menu 'Взвешенных частиц' with {items} "
              "while open, gone after Escape")

        # "abc" in ph: after the box, ph has the focus with its text selected.
        ph = find(window, pyatspi.ROLE_TEXT, "ph")
        button = find(window, pyatspi.ROLE_PUSH_BUTTON, "Button1")
        type_into(ph, "abc")
        click(button)
        close_error_box()
        focused = lambda node: node.getState().contains(pyatspi.STATE_FOCUSED)
        wait_for("the focus in ph", lambda: focused(ph))
        text = ph.queryText()
        if text.getNSelections() != 1 or text.getSelection(0) != (0, 3):
            fail(f"ph's selection is {[text.getSelection(k) for k in range(text.getNSelections())]}, "
                 "not the whole 'abc'")
        xdotool("type", "5")
        wait_for("'5' typed over 'abc'", lambda: text.getText(0, -1) == "5")

        # t = 0: the box of an arithmetic error gives the focus back to the button.
        type_into(find(window, pyatspi.ROLE_TEXT, "t"), "0")
        click(button)
        close_error_box()
        wait_for("the focus back on Button1", lambda: focused(button))
        print("focus: after 'abc' in ph and OK, ph has it with 'abc' selected and a key replaces "
              "it; after t = 0 and OK, Button1 has it")


def main():
    program = sys.argv[1]
    check_icon_names(program)
    check_reader_and_focus(program)


if __name__ == "__main__":
    main()
