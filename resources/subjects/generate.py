#!/usr/bin/python3
"""Draws the subject pages' small icons into this folder (committed output).
Needs python3-pil. Run: resources/subjects/generate.py"""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 4  # drawn large, then reduced: smooth edges
BLUE, GRAY, DARK = (23, 143, 189, 255), (160, 166, 175, 255), (96, 102, 112, 255)


def icon(name, size, draw_fn):
    big = Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), size * SCALE)
    big.resize((size, size), Image.LANCZOS).save(os.path.join(HERE, name + ".png"))


def clear_mark(colour):
    def draw(d, s):
        d.ellipse((s * 0.1, s * 0.1, s * 0.9, s * 0.9), fill=colour)
        w = int(s * 0.09)
        d.line((s * 0.35, s * 0.35, s * 0.65, s * 0.65), fill=(255, 255, 255, 255), width=w)
        d.line((s * 0.65, s * 0.35, s * 0.35, s * 0.65), fill=(255, 255, 255, 255), width=w)
    return draw


def remote_query(d, s):
    w = int(s * 0.08)
    d.ellipse((s * 0.12, s * 0.12, s * 0.62, s * 0.62), outline=BLUE, width=w)
    d.line((s * 0.55, s * 0.55, s * 0.86, s * 0.86), fill=BLUE, width=int(s * 0.12))
    d.line((s * 0.37, s * 0.24, s * 0.37, s * 0.50), fill=BLUE, width=w)
    d.line((s * 0.24, s * 0.37, s * 0.50, s * 0.37), fill=BLUE, width=w)


def setting(d, s):
    import math
    cx = cy = s / 2
    for i in range(8):
        a = i * math.pi / 4
        d.line((cx, cy, cx + math.cos(a) * s * 0.42, cy + math.sin(a) * s * 0.42),
               fill=DARK, width=int(s * 0.16))
    d.ellipse((s * 0.2, s * 0.2, s * 0.8, s * 0.8), fill=DARK)
    d.ellipse((s * 0.37, s * 0.37, s * 0.63, s * 0.63), fill=(0, 0, 0, 0))


def arrow(left, bar, colour):
    def draw(d, s):
        if left:
            tri = [(s * 0.70, s * 0.2), (s * 0.70, s * 0.8), (s * 0.30, s * 0.5)]
            bar_x = s * 0.24
        else:
            tri = [(s * 0.30, s * 0.2), (s * 0.30, s * 0.8), (s * 0.70, s * 0.5)]
            bar_x = s * 0.76
        d.polygon(tri, fill=colour)
        if bar:
            d.line((bar_x, s * 0.2, bar_x, s * 0.8), fill=colour, width=int(s * 0.1))
    return draw


icon("searchDel", 16, clear_mark(GRAY))
icon("searchFoucsDel", 16, clear_mark(BLUE))
icon("searchFromCode", 24, remote_query)
icon("setting", 20, setting)
for name, left, bar in (("firstPage", True, True), ("prePage", True, False),
                        ("nextPage", False, False), ("lastPage", False, True)):
    icon(name, 20, arrow(left, bar, DARK))
    icon(name + "Disabled", 20, arrow(left, bar, (208, 212, 218, 255)))
