#!/usr/bin/env python3
"""Starts the real program in an X server, clicks its button, and checks that the curves appear;
given the desktop entry, also that the window's WM_CLASS and icon match it (read with xprop).
Then it ends the program as a user does, by closing its window: it must exit with status 0.

Run under xvfb-run. Needs xdotool, xwd, xwininfo and xprop. With --wm openbox the program runs
under that window manager, and its outer geometry is measured with the frame the manager reports
(_NET_FRAME_EXTENTS). With SMOKE_SCREENSHOT=file.png the window is saved as a PNG after the run,
for a person to look at.
"""
import argparse
import os
import re
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwindow  # noqa: E402

CHARTS = {  # name: (client rectangle, test for the curve's colour)
    "Chart1": ((336, 24, 400, 250), lambda r, g, b: b > r + 100 and b > g + 100),
    "Chart2": ((16, 344, 400, 250), lambda r, g, b: r > g + 100 and r > b + 100),
    "Chart3": ((456, 336, 400, 250), lambda r, g, b: g > r + 50 and g > b + 50),
}


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout


def frame_extents(window):
    """(left, right, top, bottom) of the frame the window manager put around the window, or None."""
    out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True, timeout=20).stdout
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in match.groups()) if match else None


def outer_geometry(window):
    """(x, y, width, height) of the window with its frame, as the X server has it."""
    info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True, text=True,
                          timeout=20).stdout
    value = lambda key: int(re.search(key + r":\s*(-?\d+)", info).group(1))
    x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
    width, height = value("Width"), value("Height")
    left, right, top, bottom = frame_extents(window) or (0, 0, 0, 0)
    return x - left, y - top, width + left + right, height + top + bottom


def capture(window):
    """Returns (width, height, rows of (r, g, b)) of the window, read from xwd's output."""
    data = subprocess.run(["xwd", "-silent", "-id", window], check=True,
                          capture_output=True, timeout=20).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel != 32:
        fail(f"unexpected xwd pixel size {bits_per_pixel}")
    pixels = data[header_size + 12 * ncolors:]
    fmt = "<I" if byte_order == 0 else ">I"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + 4 * width]
        values = struct.unpack(f"{fmt[0]}{width}I", line)
        rows.append([tuple((v & m) >> s for m, s in zip(masks, shifts)) for v in values])
    return width, height, rows


def curve_pixels(rows, rect, is_curve):
    x0, y0, w, h = rect
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if is_curve(*rows[y][x]))


def save_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def check_desktop_match(window, desktop_entry):
    """The window names the desktop entry's StartupWMClass in WM_CLASS and carries the icon."""
    with open(desktop_entry) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    props = subprocess.run(["xprop", "-id", window, "-notype", "WM_CLASS", "_NET_WM_ICON"],
                           check=True, capture_output=True, text=True, timeout=20,
                           env=dict(os.environ, LC_ALL="C.UTF-8")).stdout  # icons as block art
    wm_class = re.search(r'^WM_CLASS = "([^"]*)", "([^"]*)"', props, re.M)
    if not wm_class or wm_class.group(1) != keys["StartupWMClass"] or \
            wm_class.group(2).lower() != keys["StartupWMClass"].lower():
        fail(f"WM_CLASS {wm_class and wm_class.groups()} does not match "
             f"StartupWMClass={keys['StartupWMClass']}")
    sizes = {int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", props) if w == h}
    if not {16, 32, 48} <= sizes:
        fail(f"the window's icon has the sizes {sorted(sizes)}, not 16, 32 and 48")
    # An icon of one colour would draw as blanks only; ours shows its curves in shades.
    if len(set(re.findall(r"[░▒▓█]", props))) < 2:
        fail("the window's icon shows no picture")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("desktop_entry", nargs="?")
    parser.add_argument("--wm", help="window manager to run first, e.g. openbox")
    args = parser.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    manager = None
    if args.wm:
        manager = subprocess.Popen([args.wm], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)  # let it take the screen over before the window maps
    app = subprocess.Popen([args.program], env=env)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Form1$").split()[0]
        expected = (213, 186, 870, 640)
        # A window manager frames the window a moment after it maps; give both time to settle.
        deadline = time.monotonic() + 5
        while True:
            time.sleep(0.3)
            extents = frame_extents(window)
            geometry = outer_geometry(window)
            if (geometry == expected and (extents or not args.wm)) or time.monotonic() > deadline:
                break
        if args.desktop_entry:
            check_desktop_match(window, args.desktop_entry)
        if args.wm and not extents:
            fail(f"{args.wm} reported no frame extents")
        if not args.wm and extents:
            fail("a frame without a window manager")
        if geometry != expected:
            fail(f"outer geometry {geometry}, expected {expected} (frame {extents})")

        _, _, rows = capture(window)
        for name, (rect, is_curve) in CHARTS.items():
            if curve_pixels(rows, rect, is_curve):
                fail(f"{name} shows a curve before any run")

        xdotool("mousemove", "--window", window, "150", "236", "click", "1")

        deadline = time.monotonic() + 10
        missing = list(CHARTS)
        while missing and time.monotonic() < deadline:
            time.sleep(0.2)
            width, height, rows = capture(window)
            missing = [n for n, (rect, is_curve) in CHARTS.items() if not curve_pixels(rows, rect, is_curve)]
        if os.environ.get("SMOKE_SCREENSHOT"):
            save_png(os.environ["SMOKE_SCREENSHOT"], width, height, rows)
        if missing:
            fail("no curve drawn in " + ", ".join(missing))
        if app.poll() is not None:
            fail(f"the program ended with status {app.returncode}")

        xwindow.request_close(window)
        try:
            status = app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail("the program did not end within 10 s of the window's close")
        if status != 0:
            fail(f"the program ended with status {status} after the window's close")
        print(f"smoke: outer geometry {geometry}, frame {extents}, with its icon; a click drew all "
              "three curves; the close ended the program with status 0")
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        if manager is not None:
            manager.terminate()
            try:
                manager.wait(timeout=10)
            except subprocess.TimeoutExpired:
                manager.kill()


if __name__ == "__main__":
    main()
