#!/usr/bin/python3
"""Draws the transfer page's icons and its loading animation into this
folder. The output is committed; run this after changing a drawing."""
import math
import os
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 4  # drawn large, scaled down for smooth edges


def canvas(size):
    return Image.new("RGBA", (size * SCALE, size * SCALE), (0, 0, 0, 0))


def save(img, name, size):
    img.resize((size, size), Image.LANCZOS).save(os.path.join(HERE, name))


def circle_icon(name, colour, mark):
    s = 16
    img = canvas(s)
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, s * SCALE - 1, s * SCALE - 1), fill=colour)
    w = 2 * SCALE
    if mark == "check":
        d.line([(4 * SCALE, 8 * SCALE), (7 * SCALE, 11 * SCALE), (12 * SCALE, 5 * SCALE)],
               fill="white", width=w, joint="curve")
    else:
        d.line([(5 * SCALE, 5 * SCALE), (11 * SCALE, 11 * SCALE)], fill="white", width=w)
        d.line([(11 * SCALE, 5 * SCALE), (5 * SCALE, 11 * SCALE)], fill="white", width=w)
    save(img, name, s)


def retry_icon():
    s = 20
    img = canvas(s)
    d = ImageDraw.Draw(img)
    c = "#178FBD"
    box = (3 * SCALE, 3 * SCALE, 17 * SCALE, 17 * SCALE)
    d.arc(box, 40, 330, fill=c, width=2 * SCALE)
    # arrow head at the arc's start
    a = math.radians(40)
    cx, cy, r = 10 * SCALE, 10 * SCALE, 7 * SCALE
    x, y = cx + r * math.cos(a), cy + r * math.sin(a)
    d.polygon([(x - 4 * SCALE, y - 1 * SCALE), (x + 3 * SCALE, y - 3 * SCALE),
               (x + 1 * SCALE, y + 4 * SCALE)], fill=c)
    save(img, "retry.png", s)


def delete_icon():
    s = 20
    img = canvas(s)
    d = ImageDraw.Draw(img)
    c = "#F4786F"
    d.rectangle((4 * SCALE, 5 * SCALE, 16 * SCALE, 6 * SCALE + SCALE), fill=c)
    d.rectangle((8 * SCALE, 3 * SCALE, 12 * SCALE, 5 * SCALE), fill=c)
    d.rounded_rectangle((5 * SCALE, 7 * SCALE, 15 * SCALE, 17 * SCALE), radius=SCALE * 2,
                        outline=c, width=int(1.5 * SCALE))
    for x in (8, 10, 12):
        d.line([(x * SCALE, 9 * SCALE), (x * SCALE, 15 * SCALE)], fill=c, width=SCALE)
    save(img, "delete.png", s)


def cancel_icon():
    s = 20
    img = canvas(s)
    d = ImageDraw.Draw(img)
    c = "#8A9099"
    d.ellipse((2 * SCALE, 2 * SCALE, 18 * SCALE, 18 * SCALE), outline=c, width=int(1.5 * SCALE))
    d.line([(7 * SCALE, 7 * SCALE), (13 * SCALE, 13 * SCALE)], fill=c, width=int(1.5 * SCALE))
    d.line([(13 * SCALE, 7 * SCALE), (7 * SCALE, 13 * SCALE)], fill=c, width=int(1.5 * SCALE))
    save(img, "cancel.png", s)


def report_icon(name, colour, text):
    s = 32
    img = canvas(s)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((4 * SCALE, 2 * SCALE, 28 * SCALE, 30 * SCALE), radius=3 * SCALE,
                        fill=colour)
    for i in range(3):
        y = (18 + i * 4) * SCALE
        d.line([(8 * SCALE, y), (24 * SCALE, y)], fill=(255, 255, 255, 170), width=SCALE)
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              (9 if len(text) < 3 else 7) * SCALE)
    w = d.textlength(text, font=font)
    d.text(((32 * SCALE - w) / 2, 5 * SCALE), text, font=font, fill="white")
    save(img, name, s)


def loading_gif():
    s = 16
    frames = []
    for step in range(12):
        img = Image.new("RGBA", (s * SCALE, s * SCALE), (255, 255, 255, 255))
        d = ImageDraw.Draw(img)
        for i in range(12):
            a = math.radians(i * 30 - 90)
            shade = 255 - int(200 * ((i - step) % 12) / 11)
            shade = 255 - shade + 55
            col = (23, 143, 189, 255) if (i - step) % 12 == 11 else (
                min(255, 23 + (255 - 23) * ((11 - (i - step) % 12) / 11)),
                min(255, 143 + (255 - 143) * ((11 - (i - step) % 12) / 11)),
                min(255, 189 + (255 - 189) * ((11 - (i - step) % 12) / 11)), 255)
            col = tuple(int(c) for c in col)
            r1, r2 = 3.5 * SCALE, 7 * SCALE
            cx = cy = s * SCALE / 2
            d.line([(cx + r1 * math.cos(a), cy + r1 * math.sin(a)),
                    (cx + r2 * math.cos(a), cy + r2 * math.sin(a))], fill=col,
                   width=int(1.6 * SCALE))
        frames.append(img.resize((s, s), Image.LANCZOS).convert("RGB"))
    frames[0].save(os.path.join(HERE, "loading_16White.gif"), save_all=True,
                   append_images=frames[1:], duration=80, loop=0)


circle_icon("yes.png", "#3BB273", "check")
circle_icon("no.png", "#F4786F", "cross")
retry_icon()
delete_icon()
cancel_icon()
report_icon("pureToneReport.png", "#178FBD", "PT")
report_icon("onidReport.png", "#E39A2D", "ON")
report_icon("oaeReport.png", "#3BB273", "OAE")
loading_gif()
