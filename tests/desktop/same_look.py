#!/usr/bin/env python3
"""The window looks as the README's picture shows it: the window smoke test's picture of the window
after a run with the start-up values, taken again here, equals the committed one pixel for pixel.
A change of the look that is meant is committed with the picture `make screenshot` takes anew.

usage: same_look.py PROGRAM REFERENCE.png   (under xvfb-run at 1280x1024; as the smoke test)
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SMOKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke", "smoke.py")


def pixels(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError(f"{path}: not 8-bit RGB without interlace")
    raw = zlib.decompress(idat)
    stride = 3 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up, corner = previous[x], previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def main():
    program, reference = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        taken = os.path.join(folder, "window.png")
        subprocess.run([sys.executable, SMOKE, program], check=True,
                       env=dict(os.environ, SMOKE_SCREENSHOT=taken))
        got, want = pixels(taken), pixels(reference)
    if got[:2] != want[:2]:
        print(f"FAIL: the window is {got[0]}x{got[1]}, the README's picture {want[0]}x{want[1]}")
        sys.exit(1)
    differ = [(x, y) for y, (a, b) in enumerate(zip(got[2], want[2])) if a != b
              for x in range(got[0]) if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]]
    if differ:
        xs, ys = [p[0] for p in differ], [p[1] for p in differ]
        print(f"FAIL: {len(differ)} pixels differ from the README's picture, within "
              f"({min(xs)}, {min(ys)}) to ({max(xs)}, {max(ys)}); if the new look is meant, "
              "run make screenshot and commit the picture")
        sys.exit(1)
    print(f"look: the window after a run equals the README's picture, {got[0]}x{got[1]} pixels")


if __name__ == "__main__":
    main()
