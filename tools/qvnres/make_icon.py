#!/usr/bin/env python3
"""Draws the client's desktop icon (128 x 128 PNG): the update sign of the
start page's logo on a rounded dark-blue tile.

    make_icon.py OUTPUT.png
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resources import Canvas, emblem  # noqa: E402
from make_widget_art import hexc, rounded_coverage  # noqa: E402

SIZE = 128


def icon():
    canvas = Canvas(SIZE, SIZE)
    top, bottom = hexc("1B5E8A"), hexc("07203A")
    for y in range(SIZE):
        t = y / (SIZE - 1)
        color = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(4))
        for x in range(SIZE):
            coverage = rounded_coverage(x, y, 4, 4, SIZE - 4, SIZE - 4, 22)
            canvas.blend(x, y, color, coverage)
    emblem(canvas, SIZE / 2, SIZE / 2, 50)
    return canvas.encode()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.png")
    with open(sys.argv[1] + ".tmp", "wb") as out:
        out.write(icon())
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
