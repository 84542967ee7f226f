#!/usr/bin/env python3
"""Writes the game's pictures into the resources folder (content/).

Every picture is plain SVG that the front end's image loader reads: paths, circles, ellipses,
polygons and linear and radial gradients, no filters and no text. Run it from anywhere:

    python3 tools/art/make_art.py                          # every picture it draws
    python3 tools/art/make_art.py --type moon --levels 4   # only items/moon_0.svg .. moon_3.svg
    python3 tools/art/make_art.py --contact-sheet all.svg  # and then one sheet of every item level

Each level of an item type is an object of its own, a step in a small story told by outline, size
and detail, so the levels read apart at a glance and in grey (see TYPES: a tiny clam grows into a
pearl oyster, a sprout into an apple tree, a gem chip into a jewel crown, a bud into a basket of
flowers, stardust into a radiant sun). Colour tells the types apart. The last level stands in a
double golden ring, the one before it has two sparkles, and a numbered badge in the lower left
corner shows the level as the player reads it (level 0 shows 1).

A known type drawn with fewer levels takes that many of its six objects, from the first to the
last; with more, the levels past the last object add a star on its ring each. A type the script
does not know gets a charm whose outline gains a point with every level (the stand-ins that
merge-board-tool add-type writes follow the same rule), in one of the colour sets, chosen from
its id.

The contact sheet (SVG, with text labels: for a browser, not for the game) shows every level of
every item type asset in content/ with its name, turned by its display angle as the game shows it.
"""

import argparse
import base64
import json
import math
import os
import re
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
SIZE = 256
LEVELS = 6


def fmt(value):
    text = f"{value:.1f}"
    return text[:-2] if text.endswith(".0") else text


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def svg(width, height, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n'
        + (f"<defs>\n{defs}</defs>\n" if defs else "")
        + body
        + "</svg>\n"
    )


def gradient(gid, top, bottom):
    # Percentages: the image loader reads bare numbers here as pixels, not fractions of the shape.
    return (
        f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%">'
        f'<stop offset="0%" stop-color="{top}"/><stop offset="100%" stop-color="{bottom}"/>'
        f"</linearGradient>\n"
    )


def write(relative, text):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# ---- shared decorations -------------------------------------------------------------------------

CX, CY = 128.0, 118.0


def sparkle(x, y, r, colour="#ffffff"):
    """A four-point twinkle."""
    k = r * 0.28
    shape = [(x, y - r), (x + k, y - k), (x + r, y), (x + k, y + k), (x, y + r), (x - k, y + k), (x - r, y), (x - k, y - k)]
    return f'<polygon points="{pts(shape)}" fill="{colour}" stroke="#7a5b00" stroke-width="1.5" stroke-linejoin="round"/>\n'


# Digits 0 to 9 as strokes in a 20 x 32 box, so a level reads as a number without any text.
DIGITS = {
    0: [[(10, 1), (4, 4), (2, 12), (2, 20), (4, 28), (10, 31), (16, 28), (18, 20), (18, 12), (16, 4), (10, 1)]],
    1: [[(5, 7), (11, 1), (11, 31)]],
    2: [[(2, 7), (6, 1), (14, 1), (18, 6), (18, 12), (2, 31), (19, 31)]],
    3: [[(2, 2), (18, 2), (10, 13), (16, 15), (19, 22), (16, 29), (10, 31), (2, 29)]],
    4: [[(15, 31), (15, 1), (2, 22), (20, 22)]],
    5: [[(18, 1), (4, 1), (3, 14), (10, 12), (16, 14), (19, 21), (16, 28), (10, 31), (2, 29)]],
    6: [[(16, 2), (10, 1), (4, 6), (2, 16), (2, 24), (5, 30), (11, 31), (16, 28), (18, 22), (16, 16), (10, 14), (4, 16), (2, 22)]],
    7: [[(2, 1), (19, 1), (8, 31)]],
    8: [[(10, 15), (4, 12), (3, 6), (6, 1), (14, 1), (17, 6), (16, 12), (10, 15), (3, 19), (2, 26), (6, 31), (14, 31), (18, 26), (17, 19), (10, 15)]],
    9: [[(18, 10), (16, 16), (10, 18), (4, 16), (2, 10), (4, 3), (10, 1), (16, 3), (18, 10), (17, 22), (13, 30), (6, 31)]],
}


def digit(number, x, y, height, colour="#ffffff", outline="#2b2233"):
    """The digit (0 to 9) drawn with strokes, its box's top-left at (x, y)."""
    k = height / 32.0
    body = ""
    for width, stroke in ((height * 0.30, outline), (height * 0.17, colour)):
        for line in DIGITS[number]:
            d = " L ".join(f"{fmt(x + px * k)},{fmt(y + py * k)}" for px, py in line)
            body += (
                f'<path d="M {d}" fill="none" stroke="{stroke}" stroke-width="{fmt(width)}" '
                f'stroke-linecap="round" stroke-linejoin="round"/>\n'
            )
    return body


def badge(number, colour):
    """The level as the player reads it (1 to 99): a big numbered badge in the lower left corner."""
    cx, cy, r = 46.0, 210.0, 40.0
    body = f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r + 5)}" fill="#2b2233" fill-opacity="0.85"/>\n'
    body += f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{colour}" stroke="#ffffff" stroke-width="5"/>\n'
    if number < 10:
        return body + digit(number, cx - 15, cy - 24, 48)
    # Two digits side by side, a little smaller, so both stay inside the disc.
    return body + digit(number // 10, cx - 25, cy - 18, 36) + digit(number % 10, cx + 2, cy - 18, 36)


# ---- item pictures ------------------------------------------------------------------------------
# Every level of a type is an object of its own, a step in a small story (a clam grows into a
# pearl oyster, a sprout into an apple tree), so levels differ by outline, size and detail even
# seen in grey; colour only tells the types apart. Each object is drawn about (0, 0) within a
# radius of about 100, then scaled to its level's size: level 0 fills a little over half the tile,
# the last level all of it. Widths are given in picture pixels, so every size has the same outline
# weight.

SIZES = (0.6, 0.69, 0.78, 0.87, 0.94, 1.0)
OUTLINE = 6.0

# Gradients the objects share; a picture's defs hold the ones it uses.
GRADIENTS = {
    "gold": ("#fff08a", "#e59b00"),
    "wood": ("#c98a4a", "#7a4a22"),
    "soil": ("#a8744a", "#5e3b1e"),
    "leafy": ("#a6ea6e", "#2e9e44"),
    "nacre": ("#ffffff", "#f2c4da"),
    "paper": ("#fff6dc", "#efcf8e"),
    "rock": ("#bcb0cc", "#6f5f85"),
    "pink": ("#ffd0e0", "#ff6f91"),
    "sun": ("#fff3a0", "#ff9f1c"),
    "apple": ("#ff8a7a", "#d62828"),
}


class Pen:
    """Writes the shapes of one object drawn at `scale`, in its type's colours."""

    def __init__(self, colours, scale):
        self.c = colours
        self.k = 1.0 / scale
        self.used = []

    def w(self, width):
        return fmt(width * self.k)

    def grad(self, name):
        if name not in self.used:
            self.used.append(name)
        return f"url(#{name})"

    def body(self):
        return self.grad("body")

    def _shape(self, tag, attributes, fill, line, width, opacity=None):
        stroke = f' stroke="{line}" stroke-width="{self.w(width)}" stroke-linejoin="round"' if line else ""
        fade = f' fill-opacity="{opacity}"' if opacity is not None else ""
        return f'<{tag} {attributes} fill="{fill}"{fade}{stroke}/>\n'

    def path(self, d, fill, line=None, width=OUTLINE):
        return self._shape("path", f'd="{d}"', fill, line, width)

    def poly(self, points, fill, line=None, width=OUTLINE, opacity=None):
        return self._shape("polygon", f'points="{pts(points)}"', fill, line, width, opacity)

    def circle(self, x, y, r, fill, line=None, width=OUTLINE, opacity=None):
        return self._shape("circle", f'cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}"', fill, line, width, opacity)

    def ellipse(self, x, y, rx, ry, fill, line=None, width=OUTLINE, turn=0):
        spin = f' transform="rotate({fmt(turn)} {fmt(x)} {fmt(y)})"' if turn else ""
        return self._shape("ellipse", f'cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(rx)}" ry="{fmt(ry)}"{spin}', fill, line, width)

    def stroke(self, d, colour, width, opacity=None):
        fade = f' stroke-opacity="{opacity}"' if opacity is not None else ""
        return (
            f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{self.w(width)}"{fade} '
            'stroke-linecap="round" stroke-linejoin="round"/>\n'
        )

    def outlined(self, d, colour, width, line):
        """A thick line in a colour with an outline around it (stems, twigs, handles)."""
        return self.stroke(d, line, width + 2 * OUTLINE * 0.7) + self.stroke(d, colour, width)

    def shine(self, d, width=7, opacity=0.75):
        return self.stroke(d, "#ffffff", width, opacity)

    def at(self, x, y, turn, inner):
        return f'<g transform="translate({fmt(x)} {fmt(y)}) rotate({fmt(turn)})">\n{inner}</g>\n'


def bumpy(cx, cy, rx, ry, bumps, start=0.0, end=360.0, swell=0.35):
    """Path commands along an ellipse with rounded bulges (a cloud, a bush, a wavy rim); closed
    when it goes all the way round."""
    whole = abs(end - start) >= 360.0
    count = bumps if whole else bumps + 1
    spots = []
    for i in range(count):
        a = math.radians(start + (end - start) * i / bumps)
        spots.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    d = f"M {fmt(spots[0][0])},{fmt(spots[0][1])} "
    for i in range(bumps):
        x2, y2 = spots[(i + 1) % len(spots)]
        mid = math.radians(start + (end - start) * (i + 0.5) / bumps)
        out = 1.0 + swell * 2.0 * math.pi / bumps
        qx, qy = cx + rx * out * math.cos(mid), cy + ry * out * math.sin(mid)
        d += f"Q {fmt(qx)},{fmt(qy)} {fmt(x2)},{fmt(y2)} "
    return d + ("Z" if whole else "")


def leaf_shape(pen, length, width, fill=None, rib=True):
    """A pointed leaf growing up from (0, 0), with its midrib."""
    body = pen.path(
        f"M 0,0 C {fmt(width)},{fmt(-length * 0.25)} {fmt(width * 0.8)},{fmt(-length * 0.8)} 0,{fmt(-length)} "
        f"C {fmt(-width * 0.8)},{fmt(-length * 0.8)} {fmt(-width)},{fmt(-length * 0.25)} 0,0 Z",
        fill or pen.grad("leafy"), "#1d5e2a", 4.5)
    if rib:
        body += pen.stroke(f"M 0,-4 L 0,{fmt(-length * 0.8)}", "#1d5e2a", 2.5)
    return body


def twinkle(pen, x, y, r, fill, line, width=OUTLINE, pinch=0.16):
    """A four-point star with curved sides."""
    k = r * pinch
    return pen.path(
        f"M {fmt(x)},{fmt(y - r)} Q {fmt(x + k)},{fmt(y - k)} {fmt(x + r)},{fmt(y)} Q {fmt(x + k)},{fmt(y + k)} {fmt(x)},{fmt(y + r)} "
        f"Q {fmt(x - k)},{fmt(y + k)} {fmt(x - r)},{fmt(y)} Q {fmt(x - k)},{fmt(y - k)} {fmt(x)},{fmt(y - r)} Z",
        fill, line, width)


def star_points(x, y, outer, inner, points=5, turn=-90.0):
    spots = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + 180.0 / points * i)
        spots.append((x + r * math.cos(a), y + r * math.sin(a)))
    return spots


def cut_gem(pen, x, y, half, fill, line):
    """A brilliant seen from the side: table, crown and pavilion with their facets."""
    top, girdle, point = y - half * 0.9, y - half * 0.38, y + half * 1.0
    edge, table = half, half * 0.56
    body = pen.poly([(x - edge, girdle), (x - table, top), (x + table, top), (x + edge, girdle), (x, point)], fill, line)
    facets = (
        f"M {fmt(x - edge)},{fmt(girdle)} L {fmt(x + edge)},{fmt(girdle)} "
        f"M {fmt(x - table)},{fmt(top)} L {fmt(x - table * 0.5)},{fmt(girdle)} L {fmt(x)},{fmt(top)} "
        f"L {fmt(x + table * 0.5)},{fmt(girdle)} L {fmt(x + table)},{fmt(top)} "
        f"M {fmt(x - table * 0.5)},{fmt(girdle)} L {fmt(x)},{fmt(point)} L {fmt(x + table * 0.5)},{fmt(girdle)}"
    )
    body += pen.stroke(facets, line, 3)
    body += pen.poly([(x - table * 0.9, top + half * 0.12), (x - table * 0.62, girdle - half * 0.06), (x - edge * 0.82, girdle - half * 0.06)],
                     "#ffffff", None, opacity=0.75)
    return body


def blossom(pen, x, y, r, fill, petals=5, turn=0.0):
    """A small round flower: petals about a golden heart."""
    body = ""
    for i in range(petals):
        a = math.radians(turn - 90 + 360.0 / petals * i)
        px, py = x + r * 0.52 * math.cos(a), y + r * 0.52 * math.sin(a)
        body += pen.ellipse(px, py, r * 0.42, r * 0.55, fill, pen.c["line"], 4, math.degrees(a) + 90)
    body += pen.circle(x, y, r * 0.34, "#ffd23f", "#8a5a00", 4)
    return body


# -- shell: a tiny clam, a cockle, a scallop, a conch, a nautilus, a pearl in an open oyster --


def tiny_clam(pen):
    c = pen.c
    body = pen.path("M -90,26 C -64,74 64,74 90,26 Z", c["detail"], c["line"])
    body += pen.path("M -92,30 C -96,-40 -48,-80 0,-80 C 48,-80 96,-40 92,30 C 56,52 -56,52 -92,30 Z", pen.body(), c["line"])
    body += pen.path("M -16,-76 Q 0,-100 16,-76 Z", pen.body(), c["line"], 5)
    for r in (0.7, 0.42):
        body += pen.stroke(f"M {fmt(-90 * r)},{fmt(28 * r + 6)} C {fmt(-92 * r)},{fmt(-40 * r)} {fmt(-46 * r)},{fmt(-78 * r)} 0,{fmt(-78 * r)} "
                           f"C {fmt(46 * r)},{fmt(-78 * r)} {fmt(92 * r)},{fmt(-40 * r)} {fmt(90 * r)},{fmt(28 * r + 6)}", c["detail"], 4.5)
    body += pen.shine("M -62,-10 Q -56,-46 -22,-62")
    return body


def cockle(pen):
    c = pen.c
    lobes, r, cy = 8, 90, 4
    rim = [(r * math.cos(math.radians(180 * i / lobes)), cy + r * math.sin(math.radians(180 * i / lobes))) for i in range(lobes + 1)]
    d = f"M {fmt(rim[0][0])},{fmt(rim[0][1])} "
    for i in range(lobes):
        mid = math.radians(180 * (i + 0.5) / lobes)
        d += f"Q {fmt((r + 14) * math.cos(mid))},{fmt(cy + (r + 14) * math.sin(mid))} {fmt(rim[i + 1][0])},{fmt(rim[i + 1][1])} "
    d += "C -96,-52 -42,-96 0,-98 C 42,-96 96,-52 90,4 Z"
    body = pen.path(d, pen.body(), c["line"])
    for x, y in rim[1:-1]:
        body += pen.stroke(f"M 0,-84 Q {fmt(x * 0.95)},{fmt((y - 84) / 2 - 20)} {fmt(x * 0.94)},{fmt(cy + (y - cy) * 0.9)}", c["detail"], 4)
    body += pen.stroke("M -4,-96 Q -22,-104 -26,-88", c["line"], 5)
    body += pen.shine("M -64,-26 Q -52,-62 -24,-76")
    return body


def scallop(pen):
    c = pen.c
    lobes, radius, centre_y = 7, 96, 30
    start, end = math.radians(200), math.radians(340)
    rim = [(radius * math.cos(start + (end - start) * i / lobes), centre_y + radius * math.sin(start + (end - start) * i / lobes))
           for i in range(lobes + 1)]
    d = f"M -24,78 L -44,96 L 44,96 L 24,78 L {fmt(rim[0][0])},{fmt(rim[0][1])} "
    for i in range(lobes):
        mid = start + (end - start) * (i + 0.5) / lobes
        d += f"Q {fmt((radius + 16) * math.cos(mid))},{fmt(centre_y + (radius + 16) * math.sin(mid))} {fmt(rim[i + 1][0])},{fmt(rim[i + 1][1])} "
    body = pen.path(d + "Z", pen.body(), c["line"])
    for x, y in rim[1:-1]:
        body += pen.stroke(f"M 0,84 L {fmt(x * 0.92)},{fmt(centre_y + (y - centre_y) * 0.92)}", c["detail"], 4.5)
    body += pen.shine("M -50,-20 Q -20,-52 18,-56", 8)
    return body


def conch(pen):
    c = pen.c
    body = ""
    for x in (-52, -24, 4, 32, 56):
        body += pen.poly([(x - 11, -44), (x + 1, -72 + abs(x) * 0.12), (x + 11, -46)], pen.body(), c["line"], 5)
    body += pen.path(
        "M -6,-102 L 22,-54 L 62,-48 Q 100,-34 94,6 Q 88,52 34,88 L 14,104 L 2,96 Q -32,70 -58,22 "
        "Q -78,-18 -60,-42 L -34,-54 Z", pen.body(), c["line"])
    body += pen.stroke("M -26,-68 L 14,-66 M -16,-86 L 6,-84", c["line"], 4)
    body += pen.path("M 40,-34 Q 82,-26 78,8 Q 72,46 28,82 Q 48,24 40,-34 Z", pen.grad("nacre"), c["line"], 5)
    body += pen.stroke("M -54,-8 Q -12,6 30,-18 M -42,32 Q -8,42 24,24", c["detail"], 4.5)
    body += pen.shine("M -46,-32 Q -32,-44 -12,-46")
    return body


def nautilus(pen):
    c = pen.c
    body = pen.circle(-10, 6, 88, pen.body(), c["line"])
    # Tiger stripes from the rim toward the coil.
    for a in (150, 185, 220, 255, 290, 325):
        r = math.radians(a)
        x1, y1 = -10 + 86 * math.cos(r), 6 + 86 * math.sin(r)
        x2, y2 = -10 + 50 * math.cos(r + 0.35), 6 + 50 * math.sin(r + 0.35)
        qx, qy = -10 + 72 * math.cos(r + 0.1), 6 + 72 * math.sin(r + 0.1)
        body += pen.stroke(f"M {fmt(x1)},{fmt(y1)} Q {fmt(qx)},{fmt(qy)} {fmt(x2)},{fmt(y2)}", "#b8473a", 9, 0.8)
    spiral = []
    for i in range(40):
        t = i / 39 * 2.3 * math.pi
        r = 6 + 52 * t / (2.3 * math.pi)
        spiral.append((-14 + r * math.cos(t + 1.2), 10 + r * math.sin(t + 1.2)))
    body += pen.stroke("M " + " L ".join(f"{fmt(x)},{fmt(y)}" for x, y in spiral), c["line"], 5)
    body += pen.path("M 54,-62 Q 102,-38 98,14 Q 94,66 50,82 Q 76,10 54,-62 Z", pen.grad("nacre"), c["line"], 5)
    body += pen.shine("M -78,-30 Q -62,-70 -22,-80", 8)
    return body


def pearl_oyster(pen):
    c = pen.c
    body = pen.path(bumpy(0, 10, 98, 104, 9, 180, 360, 0.22) + " Z", pen.body(), c["line"])
    body += pen.path("M -80,8 Q -82,-70 0,-80 Q 82,-70 80,8 Z", pen.grad("nacre"), c["line"], 4)
    body += pen.path(bumpy(0, 8, 100, 90, 8, 0, 180, 0.18) + " Z", pen.body(), c["line"])
    body += pen.ellipse(0, 16, 84, 28, pen.grad("nacre"), c["line"], 4)
    for x in (-60, -30, 30, 60):
        body += pen.stroke(f"M {x},{52 if abs(x) < 40 else 44} Q {x * 1.1:.0f},68 {x * 0.8:.0f},82", c["detail"], 4)
    body += pen.circle(0, 4, 32, pen.grad("pearl"), "#8a7aa8", 4)
    body += pen.circle(-10, -6, 9, "#ffffff")
    body += pen.shine("M -60,-40 Q -40,-64 -10,-68")
    return body


# -- leaf: a sprout, a leaf, a sprig, a branch, a bush, a tree --


def sprout(pen):
    c = pen.c
    body = pen.path("M -86,98 Q -72,46 0,42 Q 72,46 86,98 Z", pen.grad("soil"), "#4a2f18")
    body += pen.circle(-40, 80, 6, "#4a2f18") + pen.circle(34, 70, 5, "#4a2f18")
    body += pen.outlined("M 0,48 Q -6,8 4,-24", "#5cc95a", 9, "#1d5e2a")
    body += pen.path("M 2,-22 Q -40,-74 -90,-46 Q -56,-2 2,-22 Z", pen.grad("leafy"), c["line"])
    body += pen.path("M 4,-26 Q 40,-98 94,-72 Q 72,-12 4,-26 Z", pen.grad("leafy"), c["line"])
    body += pen.stroke("M -4,-26 Q -44,-46 -70,-44 M 10,-32 Q 46,-56 74,-68", c["line"], 3.5)
    body += pen.shine("M 30,-70 Q 50,-82 70,-78", 6)
    return body


def single_leaf(pen):
    c = pen.c
    body = pen.outlined("M 0,80 Q 6,98 20,108", "#3f9e44", 6, "#1d5e2a")
    body += pen.path("M 0,-104 C 70,-62 74,38 0,88 C -74,38 -70,-62 0,-104 Z", pen.body(), c["line"])
    body += pen.stroke("M 0,80 L 0,-84", c["line"], 5)
    for y in (-46, -6, 34):
        body += pen.stroke(f"M 0,{y + 16} L 36,{y - 14} M 0,{y + 16} L -36,{y - 14}", c["line"], 3.5)
    body += pen.shine("M -30,-50 Q -22,-72 -6,-84")
    return body


def sprig(pen):
    body = pen.outlined("M -6,102 Q 8,20 -2,-50 Q -4,-70 2,-82", "#3f9e44", 7, "#1d5e2a")
    for x, y, turn, length in ((0, 64, -62, 60), (2, 40, 60, 62), (2, 2, -58, 60), (0, -30, 56, 56), (-2, -60, -46, 46)):
        body += pen.at(x, y, turn, leaf_shape(pen, length, 22, pen.body()))
    body += pen.at(2, -80, 6, leaf_shape(pen, 30, 14, pen.body()))
    return body


def branch(pen):
    body = pen.outlined("M -92,94 Q -36,44 12,-4 Q 46,-38 94,-60", "#9c6b3c", 12, "#4a2f18")
    body += pen.outlined("M -22,30 Q -6,-30 -24,-86", "#9c6b3c", 8, "#4a2f18")
    for x, y, turn, length in ((-60, 64, -20, 48), (-42, 46, 112, 46), (20, -10, 10, 54), (34, -20, 130, 50),
                               (70, -48, 40, 46), (-20, -20, -60, 44), (-16, -50, 50, 40), (-24, -84, -10, 36)):
        body += pen.at(x, y, turn, leaf_shape(pen, length, 20, pen.body()))
    for x, y in ((50, 6), (62, 14), (46, 20)):
        body += pen.circle(x, y, 9, pen.grad("apple"), "#7a1f18", 3.5)
    return body


def bush(pen):
    c = pen.c
    body = pen.ellipse(0, 86, 82, 14, pen.grad("soil"), "#4a2f18", 5)
    body += pen.path(bumpy(0, 4, 94, 70, 11, 0, 360, 0.32), pen.body(), c["line"])
    for x, y in ((-50, 0), (-10, -30), (36, -6), (-22, 34), (54, 30), (10, 14)):
        body += pen.stroke(f"M {x - 12},{y + 6} Q {x},{y - 8} {x + 12},{y + 6}", c["line"], 3.5, 0.8)
    for x, y in ((-60, 28), (-30, -8), (18, -34), (44, 8), (6, 44), (70, -10)):
        body += pen.circle(x, y, 7, pen.grad("pink"), "#7a1f4a", 3)
    body += pen.shine("M -70,-26 Q -56,-56 -26,-64", 8)
    return body


def tree(pen):
    c = pen.c
    body = pen.ellipse(0, 94, 70, 10, "#3f9e44", c["line"], 4)
    body += pen.path("M -26,98 Q -12,80 -14,40 L -12,10 L 12,10 L 14,40 Q 12,80 26,98 Z", pen.grad("wood"), "#4a2f18")
    body += pen.stroke("M -12,30 L -36,8 M 12,24 L 34,4", "#4a2f18", 8)
    body += pen.path(bumpy(0, -32, 98, 64, 13, 0, 360, 0.3), pen.body(), c["line"])
    for x, y in ((-46, -36), (32, -62), (56, -18), (-6, -10), (-60, 2), (10, -58)):
        body += pen.circle(x, y, 11, pen.grad("apple"), "#7a1f18", 4)
        body += pen.circle(x - 3, y - 4, 3, "#ffffff")
    body += pen.shine("M -70,-60 Q -50,-88 -14,-94", 8)
    return body


# -- gem: a chip, a crystal, a cut gem, a crystal cluster, a ring, a crown --


def gem_chip(pen):
    c = pen.c
    outline = [(-64, 40), (-74, -12), (-22, -72), (52, -52), (74, 18), (18, 72)]
    body = pen.poly(outline, pen.body(), c["line"])
    body += pen.stroke("M -22,-72 L -4,-6 L 74,18 M -4,-6 L -64,40 M -4,-6 L 18,72", c["line"], 3.5)
    body += pen.poly([(-56, -12), (-24, -56), (-18, -20)], "#ffffff", opacity=0.7)
    return body


def crystal(pen):
    c = pen.c
    body = pen.poly([(0, -102), (44, -64), (44, 66), (0, 100), (-44, 66), (-44, -64)], pen.body(), c["line"])
    body += pen.stroke("M -44,-64 L -16,-56 L 16,-56 L 44,-64 M -16,-56 L 0,-102 L 16,-56 "
                       "M -16,-56 L -16,78 M 16,-56 L 16,78 M -44,66 L -16,78 L 16,78 L 44,66 M -16,78 L 0,100 L 16,78", c["line"], 3.5)
    body += pen.poly([(-38, -56), (-24, -52), (-24, 60), (-38, 54)], "#ffffff", opacity=0.55)
    return body


def brilliant(pen):
    c = pen.c
    body = cut_gem(pen, 0, 2, 96, pen.body(), c["line"])
    body += pen.shine("M -60,-20 L -22,44", 6, 0.6)
    return body


def crystal_cluster(pen):
    c = pen.c
    body = ""
    for x, y, turn, height, half in ((-50, 62, -34, 58, 17), (52, 62, 32, 62, 17), (-24, 60, -14, 96, 21),
                                     (26, 60, 14, 84, 20), (0, 62, 0, 128, 25)):
        prism = pen.poly([(-half, 0), (-half, -height), (0, -height - half * 1.3), (half, -height), (half, 0)], pen.body(), c["line"], 5)
        prism += pen.stroke(f"M 0,0 L 0,{fmt(-height - half * 1.3)} M {-half},{-height} L 0,{fmt(-height + half * 0.4)} L {half},{-height}", c["line"], 3)
        prism += pen.poly([(-half * 0.75, -height * 0.1), (-half * 0.75, -height * 0.92), (-half * 0.3, -height * 0.9), (-half * 0.3, -height * 0.12)],
                          "#ffffff", opacity=0.5)
        body += pen.at(x, y, turn, prism)
    body += pen.path("M -94,98 Q -100,62 -64,52 Q -30,40 0,48 Q 34,40 66,52 Q 100,62 94,98 Z", pen.grad("rock"), "#3f3552")
    body += pen.stroke("M -60,72 Q -40,66 -24,74 M 30,70 Q 50,64 66,74", "#3f3552", 3.5)
    return body


def gem_ring(pen):
    c = pen.c
    body = pen.ellipse(0, 40, 64, 54, "none", "#8a5a00", 30)
    body += pen.ellipse(0, 40, 64, 54, "none", "#ffc93c", 18)
    body += pen.stroke("M -52,16 Q -40,-4 -18,-12", "#ffffff", 5, 0.8)
    body += pen.poly([(-34, -6), (34, -6), (24, -28), (-24, -28)], pen.grad("gold"), "#8a5a00", 5)
    body += cut_gem(pen, 0, -60, 46, pen.body(), c["line"])
    return body


def jewel_crown(pen):
    c = pen.c
    crown = [(-88, 44), (-100, -52), (-48, -4), (0, -84), (48, -4), (100, -52), (88, 44)]
    body = pen.poly(crown, pen.grad("gold"), "#8a5a00")
    for x, y in ((-100, -52), (0, -84), (100, -52)):
        body += pen.circle(x, y - 4, 11, pen.grad("gold"), "#8a5a00", 5)
    body += pen.path("M 0,-54 L 18,-26 L 0,2 L -18,-26 Z", pen.body(), c["line"], 5)
    body += pen.path("M -94,38 L 94,38 L 94,90 L -94,90 Z", pen.grad("gold"), "#8a5a00")
    body += pen.ellipse(0, 64, 22, 16, pen.body(), c["line"], 5)
    for x in (-56, 56):
        body += pen.circle(x, 64, 12, pen.grad("pink"), "#7a1450", 4.5)
    body += pen.stroke("M -84,50 L 84,50", "#ffffff", 4, 0.6)
    body += pen.shine("M -80,-30 L -72,20", 6, 0.7)
    return body


# -- flower: a bud, a tulip, a daisy, a rose, a bouquet, a basket of flowers --


def bud(pen):
    c = pen.c
    body = pen.outlined("M 0,100 Q -6,40 0,-14", "#3f9e44", 8, "#1d5e2a")
    body += pen.at(-2, 62, 54, leaf_shape(pen, 52, 18))
    body += pen.path("M 0,-100 C 36,-70 44,-40 28,-18 Q 0,4 -28,-18 C -44,-40 -36,-70 0,-100 Z", pen.body(), c["line"])
    body += pen.stroke("M 0,-94 Q 16,-50 4,-10", c["line"], 3.5)
    body += pen.path("M -32,-22 Q -18,-42 -4,-16 Q 0,-44 4,-16 Q 18,-42 32,-22 Q 20,6 0,8 Q -20,6 -32,-22 Z", pen.grad("leafy"), "#1d5e2a", 4.5)
    body += pen.shine("M -18,-60 Q -14,-76 -4,-86", 5)
    return body


def tulip(pen):
    c = pen.c
    body = pen.outlined("M 0,102 Q -4,50 0,0", "#3f9e44", 8, "#1d5e2a")
    body += pen.at(2, 92, 34, leaf_shape(pen, 78, 20))
    body += pen.at(-2, 80, -30, leaf_shape(pen, 60, 18))
    body += pen.path("M -48,-74 L -24,-46 L 0,-94 L 24,-46 L 48,-74 Q 60,-8 0,4 Q -60,-8 -48,-74 Z", pen.body(), c["line"])
    body += pen.stroke("M -24,-46 Q -14,-16 0,0 M 24,-46 Q 14,-16 0,0", c["line"], 3.5)
    body += pen.shine("M -38,-52 Q -36,-30 -24,-16", 6)
    return body


def daisy(pen):
    c = pen.c
    body = pen.outlined("M 0,102 Q 4,60 0,10", "#3f9e44", 8, "#1d5e2a")
    body += pen.at(0, 80, 52, leaf_shape(pen, 44, 16))
    body += pen.at(0, 70, -50, leaf_shape(pen, 40, 15))
    for i in range(12):
        a = 30 * i
        body += f'<g transform="rotate({a} 0 -24)">\n' + pen.ellipse(0, -66, 13, 38, pen.body(), c["line"], 4) + "</g>\n"
    body += pen.circle(0, -24, 26, "#ffd23f", "#8a5a00", 5)
    for i in range(7):
        a = math.radians(360 / 7 * i)
        body += pen.circle(11 * math.cos(a), -24 + 11 * math.sin(a), 3.5, "#b07800")
    return body


def rose(pen):
    c = pen.c
    body = pen.outlined("M 0,102 Q -6,50 0,6", "#3f9e44", 8, "#1d5e2a")
    body += pen.poly([(-3, 62), (-16, 54), (-4, 50)], "#3f9e44", "#1d5e2a", 3)
    body += pen.at(0, 76, 58, leaf_shape(pen, 50, 20))
    body += pen.at(-2, 40, -56, leaf_shape(pen, 46, 19))
    body += pen.path(bumpy(0, -40, 60, 56, 7, 0, 360, 0.28), pen.body(), c["line"])
    body += pen.stroke("M -4,-44 A 9,9 0 1 1 8,-36 A 18,18 0 1 1 -22,-46 A 30,30 0 1 1 30,-24", c["line"], 4.5)
    body += pen.stroke("M -52,-14 Q 0,14 52,-14", c["line"], 4)
    body += pen.shine("M -40,-66 Q -28,-82 -8,-86", 6)
    return body


def bouquet(pen):
    body = pen.at(-70, -4, -60, leaf_shape(pen, 40, 16)) + pen.at(70, -4, 60, leaf_shape(pen, 40, 16))
    body += blossom(pen, -44, -44, 34, pen.body(), 5, 10)
    body += blossom(pen, 44, -44, 34, pen.grad("pink"), 5, -10)
    body += blossom(pen, 0, -70, 38, pen.body(), 6)
    body += pen.path("M -72,-16 L 72,-16 L 12,100 L -12,100 Z", pen.grad("paper"), "#7a4b00")
    body += pen.stroke("M -30,-16 L -4,96 M 30,-16 L 6,60", "#c98a3a", 3.5)
    body += pen.path("M 0,40 L -34,22 L -30,58 Z M 0,40 L 34,22 L 30,58 Z", "#e5484d", "#7a1f18", 4.5)
    body += pen.circle(0, 40, 9, "#e5484d", "#7a1f18", 4.5)
    return body


def flower_basket(pen):
    body = pen.outlined("M -76,8 Q -82,-104 0,-104 Q 82,-104 76,8", "#c98a4a", 12, "#4a2a10")
    body += pen.at(-84, -4, -70, leaf_shape(pen, 36, 14)) + pen.at(84, -4, 70, leaf_shape(pen, 36, 14))
    for x, y, r, fill in ((-60, -20, 28, pen.grad("pink")), (60, -20, 28, pen.grad("pink")), (-24, -42, 31, pen.body()),
                          (26, -42, 31, pen.body()), (0, -12, 30, "#ffffff")):
        body += blossom(pen, x, y, r, fill, 5, x * 0.3)
    body += pen.path("M -96,-2 L 96,-2 L 74,96 L -74,96 Z", pen.grad("wood"), "#4a2a10")
    body += pen.stroke("M -88,30 L 88,30 M -82,60 L 82,60", "#4a2a10", 4)
    weave = ""
    for row, y0, y1 in ((0, 0, 30), (1, 30, 60), (0, 60, 94)):
        for i in range(-3, 4):
            x = i * 24 + row * 12
            weave += f"M {x},{y0 + 6} L {x},{y1 - 6} "
    body += pen.stroke(weave.strip(), "#e0a860", 4)
    body += pen.path("M -102,-12 L 102,-12 L 100,10 L -100,10 Z", "#c98a4a", "#4a2a10", 5)
    return body


# -- star: stardust, a twinkle, a star, a shooting star, a crescent moon, a radiant sun --


def stardust(pen):
    c = pen.c
    body = twinkle(pen, -12, -4, 58, pen.body(), c["line"])
    body += twinkle(pen, 52, -54, 28, pen.body(), c["line"], 5)
    body += twinkle(pen, 46, 52, 22, pen.body(), c["line"], 5)
    for x, y, r in ((-64, 52, 9), (-58, -64, 8), (78, 4, 7), (8, 76, 6)):
        body += pen.circle(x, y, r, pen.body(), c["line"], 4)
    return body


def twinkle_star(pen):
    c = pen.c
    body = twinkle(pen, 0, 0, 100, pen.body(), c["line"], pinch=0.18)
    body += twinkle(pen, 0, 0, 44, "#fffbe0", None, pinch=0.22)
    body += pen.circle(0, 0, 12, "#ffffff")
    body += pen.shine("M -10,-56 L -4,-80", 6)
    return body


def five_star(pen):
    c = pen.c
    points = star_points(0, 8, 104, 46)
    body = pen.poly(points, pen.body(), c["line"])
    for x, y in points[0::2]:
        body += pen.stroke(f"M 0,8 L {fmt(x * 0.8)},{fmt(8 + (y - 8) * 0.8)}", c["detail"], 4)
    body += pen.circle(0, 8, 18, "#fff7c7", c["line"], 4)
    body += pen.shine("M -20,-30 L -8,-62")
    return body


def shooting_star(pen):
    c = pen.c
    body = ""
    # Three streaks behind the star as it falls to the lower right.
    for (ex, ey), colour, half in (((-102, -22), "#ff9f45", 10), ((-94, -84), "#ffd23f", 12), ((-30, -104), "#fff3a0", 9)):
        dx, dy = ex - 30, ey - 30
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * half, dx / length * half
        body += pen.path(f"M {fmt(30 + nx)},{fmt(30 + ny)} L {ex},{ey} L {fmt(30 - nx)},{fmt(30 - ny)} Z", colour, c["line"], 4.5)
    body += pen.poly(star_points(30, 30, 70, 31, turn=-75), pen.body(), c["line"])
    body += pen.circle(30, 30, 12, "#fff7c7", c["line"], 4)
    body += pen.shine("M 12,8 L 22,-14", 6)
    return body


def crescent_moon(pen):
    c = pen.c
    # The moon's disc less a disc shifted up and to the right.
    (ax, ay, ar), (bx, by, br) = (-8, 4, 94), (36, -24, 78)
    d = math.hypot(bx - ax, by - ay)
    along = (d * d + ar * ar - br * br) / (2 * d)
    across = math.sqrt(ar * ar - along * along)
    ux, uy = (bx - ax) / d, (by - ay) / d
    mx, my = ax + ux * along, ay + uy * along
    p1 = (mx - uy * across, my + ux * across)
    p2 = (mx + uy * across, my - ux * across)
    body = pen.path(f"M {fmt(p1[0])},{fmt(p1[1])} A {ar},{ar} 0 1 1 {fmt(p2[0])},{fmt(p2[1])} "
                    f"A {br},{br} 0 0 0 {fmt(p1[0])},{fmt(p1[1])} Z", pen.body(), c["line"])
    body += pen.stroke("M -66,-10 Q -56,0 -44,-8", c["line"], 5)
    body += pen.circle(-64, 16, 8, "#ff9f8f", opacity=0.7)
    body += pen.stroke("M -58,40 Q -44,50 -30,40", c["line"], 5)
    body += pen.poly(star_points(50, 6, 26, 11), pen.body(), c["line"], 5)
    body += twinkle(pen, 20, 60, 14, "#fffbe0", c["line"], 3)
    body += pen.shine("M -84,-4 Q -80,-44 -50,-70", 7)
    return body


def radiant_sun(pen):
    c = pen.c
    body = ""
    for i in range(16):
        a = math.radians(360 / 16 * i - 90)
        reach = 104 if i % 2 == 0 else 84
        spread = math.radians(9)
        ray = [(58 * math.cos(a - spread), 58 * math.sin(a - spread)), (reach * math.cos(a), reach * math.sin(a)),
               (58 * math.cos(a + spread), 58 * math.sin(a + spread))]
        body += pen.poly(ray, pen.body(), c["line"], 5)
    body += pen.circle(0, 0, 64, pen.grad("sun"), c["line"])
    body += pen.ellipse(-22, -12, 7, 10, "#5a3a00") + pen.ellipse(22, -12, 7, 10, "#5a3a00")
    body += pen.stroke("M -26,18 Q 0,40 26,18", "#5a3a00", 6)
    body += pen.circle(-40, 12, 9, "#ff7a45", opacity=0.6)
    body += pen.circle(40, 12, 9, "#ff7a45", opacity=0.6)
    body += pen.shine("M -44,-30 Q -36,-48 -16,-54", 7)
    return body


# -- a type the script does not know: a charm whose outline gains a point with every level --


def charm(points, rings):
    def draw(pen):
        c = pen.c
        body = pen.poly(star_points(0, 0, 100, 66 if points > 4 else 52, points), pen.body(), c["line"])
        for i in range(rings):
            body += pen.circle(0, 0, 48 - 12 * i, "none", c["detail"], 4)
        body += pen.circle(0, 0, 14, "#ffffff", c["line"], 4)
        body += pen.shine("M -44,-40 Q -30,-58 -10,-62", 7)
        return body
    return draw


TYPES = {
    # id: the six objects, their colours (gradient top and bottom, outline, detail, halo, badge)
    "shell": ((tiny_clam, cockle, scallop, conch, nautilus, pearl_oyster),
              dict(top="#ffd2c2", bottom="#ff6a55", line="#8a2f22", detail="#b8473a", tint="#ff9f8f", pip="#ff6a55")),
    "leaf": ((sprout, single_leaf, sprig, branch, bush, tree),
             dict(top="#b8f07a", bottom="#2e9e44", line="#1d5e2a", detail="#1d5e2a", tint="#8fe08a", pip="#3fbf55")),
    "gem": ((gem_chip, crystal, brilliant, crystal_cluster, gem_ring, jewel_crown),
            dict(top="#c9f5ff", bottom="#2f80ed", line="#1b3f7a", detail="#1b3f7a", tint="#8fd3ff", pip="#2f80ed")),
    "flower": ((bud, tulip, daisy, rose, bouquet, flower_basket),
               dict(top="#f9c8ff", bottom="#b04fd6", line="#5e1f73", detail="#8e3aa8", tint="#e3a6f5", pip="#b04fd6")),
    "star": ((stardust, twinkle_star, five_star, shooting_star, crescent_moon, radiant_sun),
             dict(top="#fff7b0", bottom="#f7a800", line="#8a5a00", detail="#c98a00", tint="#ffe27a", pip="#f7b500")),
}


def crowning(colours):
    """What the last level of a type stands on: a soft disc in a double golden ring."""
    body = f'<circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="106" fill="{colours["tint"]}" fill-opacity="0.3"/>\n'
    body += f'<circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="112" fill="none" stroke="#ffd23f" stroke-width="6"/>\n'
    body += f'<circle cx="{fmt(CX)}" cy="{fmt(CY)}" r="100" fill="none" stroke="#ffd23f" stroke-width="3"/>\n'
    return body


def ring_stars(count):
    """Stars on the golden ring, one per level past a type's last object, from the top clockwise,
    closer together when there are many so that they stop short of the badge."""
    body = ""
    step = min(28.0, 190.0 / max(count - 1, 1))
    for i in range(count):
        a = math.radians(-90 + step * i)
        x, y = CX + 112 * math.cos(a), CY + 112 * math.sin(a)
        body += f'<polygon points="{pts(star_points(x, y, 13, 5.5))}" fill="#ffd23f" stroke="#7a5b00" stroke-width="2" stroke-linejoin="round"/>\n'
    return body


def sparkles(count):
    spots = [(30, 30, 16), (226, 32, 14), (150, 236, 12), (226, 200, 12)]
    return "".join(sparkle(x, y, r, "#fff6c2") for x, y, r in spots[:count])


def item_picture(draw, colours, size, level, marks):
    """One level's picture: the object at its size, the marks of the top levels and the badge.
    `marks` is 0 (none), 1 (the level before the last), 2 (the last) or more (past the story)."""
    pen = Pen(colours, size)
    inner = draw(pen)
    defs = gradient("body", colours["top"], colours["bottom"])
    for name in pen.used:
        if name == "pearl":
            defs += ('<radialGradient id="pearl" cx="40%" cy="35%" r="65%"><stop offset="0%" stop-color="#ffffff"/>'
                     '<stop offset="100%" stop-color="#d9ccf2"/></radialGradient>\n')
        elif name != "body":
            defs += gradient(name, *GRADIENTS[name])
    body = crowning(colours) if marks >= 2 else ""
    body += f'<g transform="translate({fmt(CX)} {fmt(CY)}) scale({fmt(size)})">\n{inner}</g>\n'
    body += sparkles(2 if marks == 1 else 4 if marks >= 2 else 0)
    body += ring_stars(marks - 2) if marks > 2 else ""
    body += badge(level + 1, colours["pip"])
    return svg(SIZE, SIZE, body, defs)


def level_plan(type_id, levels):
    """(draw, size, marks) for each level of a type. A known type with six levels or fewer takes
    that many of its six objects, spread from the first to the last; past six, the levels after the
    last object are the last object with a star more each. A type without a story gets a charm
    whose outline gains a point with every level and a ring every fourth."""
    if type_id in TYPES:
        story = TYPES[type_id][0]
        plan = []
        for level in range(levels):
            if levels <= LEVELS:
                step = round(level * (LEVELS - 1) / max(levels - 1, 1))
            else:
                step = min(level, LEVELS - 1)
            marks = 1 if step == LEVELS - 2 else 2 + max(level - (LEVELS - 1), 0) if step == LEVELS - 1 else 0
            plan.append((story[step], SIZES[step], marks))
        return plan
    plan = []
    for level in range(levels):
        share = level / max(levels - 1, 1)
        marks = 2 if level == levels - 1 and levels > 1 else 1 if level == levels - 2 and levels > 2 else 0
        plan.append((charm(level + 3, level // 4), SIZES[0] + (SIZES[-1] - SIZES[0]) * share, marks))
    return plan


def colours_for(type_id):
    """A type's colours: its own when known, else one of the known sets, chosen from its id."""
    if type_id in TYPES:
        return TYPES[type_id][1]
    names = sorted(TYPES)
    return TYPES[names[zlib.crc32(type_id.encode("utf-8")) % len(names)]][1]


def draw_type(type_id, levels):
    colours = colours_for(type_id)
    for level, (draw, size, marks) in enumerate(level_plan(type_id, levels)):
        write(f"items/{type_id}_{level}.svg", item_picture(draw, colours, size, level, marks))


# ---- tiles, board and screen --------------------------------------------------------------------


def tile(fill_top, fill_bottom, border, extra=""):
    defs = gradient("tile", fill_top, fill_bottom)
    body = f'<rect x="4" y="4" width="120" height="120" rx="18" ry="18" fill="url(#tile)" stroke="{border}" stroke-width="4"/>\n'
    body += '<rect x="12" y="10" width="104" height="10" rx="5" ry="5" fill="#ffffff" fill-opacity="0.25"/>\n'
    return svg(128, 128, body + extra, defs)


def padlock():
    # Chain links across the tile and a padlock in the lower right corner.
    body = ""
    for i in range(4):
        x = 10 + i * 28
        y = 10 + i * 28
        body += f'<ellipse cx="{x + 10}" cy="{y + 10}" rx="14" ry="8" transform="rotate(45 {x + 10} {y + 10})" fill="none" stroke="#3b3529" stroke-opacity="0.45" stroke-width="5"/>\n'
    body += '<path d="M 86,88 L 86,78 Q 86,66 98,66 Q 110,66 110,78 L 110,88" fill="none" stroke="#2b261d" stroke-width="6"/>\n'
    body += '<rect x="78" y="86" width="40" height="32" rx="6" ry="6" fill="#c9a23a" stroke="#2b261d" stroke-width="4"/>\n'
    body += '<circle cx="98" cy="99" r="5" fill="#2b261d"/>\n'
    body += '<rect x="96" y="100" width="4" height="10" fill="#2b261d"/>\n'
    return body


def highlight():
    body = '<rect x="5" y="5" width="118" height="118" rx="18" ry="18" fill="#fff3a0" fill-opacity="0.18" stroke="#ffe14d" stroke-width="8"/>\n'
    body += '<rect x="13" y="13" width="102" height="102" rx="12" ry="12" fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="3"/>\n'
    return svg(128, 128, body)


def board_frame():
    # Sized as the board plus its margin (740 x 940 for 7 x 9 tiles of 100).
    w, h = 740, 940
    defs = gradient("wood", "#9c6b3c", "#6b4423")
    body = f'<rect x="0" y="0" width="{w}" height="{h}" rx="36" ry="36" fill="url(#wood)"/>\n'
    body += f'<rect x="8" y="8" width="{w - 16}" height="{h - 16}" rx="30" ry="30" fill="none" stroke="#c99a62" stroke-width="6"/>\n'
    body += f'<rect x="18" y="18" width="{w - 36}" height="{h - 36}" rx="18" ry="18" fill="#4a2f18"/>\n'
    for x, y in ((30, 30), (w - 30, 30), (30, h - 30), (w - 30, h - 30)):
        body += f'<circle cx="{x}" cy="{y}" r="7" fill="#e8c27a" stroke="#4a2f18" stroke-width="2"/>\n'
    return svg(w, h, body, defs)


def background():
    w, h = 1080, 1920
    defs = gradient("sky", "#7fd3f7", "#3c6fb5")
    body = f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#sky)"/>\n'
    bubbles = [(120, 260, 60), (960, 180, 90), (880, 1700, 70), (160, 1780, 110), (1000, 980, 40), (60, 1100, 50), (540, 120, 30)]
    for x, y, r in bubbles:
        body += f'<circle cx="{x}" cy="{y}" r="{r}" fill="#ffffff" fill-opacity="0.14"/>\n'
        body += f'<circle cx="{x - r * 0.35:.0f}" cy="{y - r * 0.35:.0f}" r="{r * 0.22:.0f}" fill="#ffffff" fill-opacity="0.25"/>\n'
    body += f'<path d="M 0,{h - 140} Q 270,{h - 220} 540,{h - 150} T 1080,{h - 160} L 1080,{h} L 0,{h} Z" fill="#2f5a96" fill-opacity="0.6"/>\n'
    return svg(w, h, body, defs)


def title_banner():
    # A ribbon for the title; the words are a text label drawn over it.
    w, h = 760, 170
    defs = gradient("ribbon", "#ff8a5c", "#e0453a")
    body = f'<polygon points="0,40 90,40 90,150 45,120 0,150" fill="#b53328"/>\n'
    body += f'<polygon points="{w},40 {w - 90},40 {w - 90},150 {w - 45},120 {w},150" fill="#b53328"/>\n'
    body += f'<rect x="50" y="10" width="{w - 100}" height="120" rx="24" ry="24" fill="url(#ribbon)" stroke="#7a1f18" stroke-width="6"/>\n'
    body += f'<rect x="70" y="22" width="{w - 140}" height="18" rx="9" ry="9" fill="#ffffff" fill-opacity="0.3"/>\n'
    for x in (96, w - 96):
        body += sparkle(x, 70, 18, "#fff6c2")
    return svg(w, h, body, defs)


# ---- resource icons -----------------------------------------------------------------------------


def icon_xp():
    defs = gradient("xp", "#9ee7ff", "#5a5ce6")
    body = '<polygon points="64,6 114,28 108,86 64,122 20,86 14,28" fill="url(#xp)" stroke="#2a2a7a" stroke-width="6" stroke-linejoin="round"/>\n'
    body += '<path d="M 38,72 L 64,46 L 90,72" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>\n'
    body += '<path d="M 38,94 L 64,68 L 90,94" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return svg(128, 128, body, defs)


def icon_gold():
    defs = gradient("gold", "#fff08a", "#e59b00")
    body = '<circle cx="64" cy="64" r="56" fill="url(#gold)" stroke="#8a5a00" stroke-width="6"/>\n'
    body += '<circle cx="64" cy="64" r="40" fill="none" stroke="#b07800" stroke-width="5"/>\n'
    body += '<rect x="54" y="36" width="20" height="56" rx="8" ry="8" fill="#b07800"/>\n'
    body += '<path d="M 36,40 Q 48,24 66,22" stroke="#ffffff" stroke-opacity="0.7" stroke-width="6" stroke-linecap="round" fill="none"/>\n'
    return svg(128, 128, body, defs)


def icon_gems():
    defs = gradient("gems", "#ffc6f0", "#e0308f")
    body = '<polygon points="14,46 38,16 90,16 114,46 64,116" fill="url(#gems)" stroke="#7a1450" stroke-width="6" stroke-linejoin="round"/>\n'
    body += '<path d="M 14,46 L 114,46 M 38,16 L 50,46 L 64,16 L 78,46 L 90,16 M 50,46 L 64,116 L 78,46" fill="none" stroke="#7a1450" stroke-width="3.5" stroke-linejoin="round"/>\n'
    body += '<polygon points="34,40 42,24 48,40" fill="#ffffff" fill-opacity="0.8"/>\n'
    return svg(128, 128, body, defs)


def icon_energy():
    defs = gradient("energy", "#fffb9a", "#ffb300")
    body = '<circle cx="64" cy="64" r="58" fill="#3a7bd5" stroke="#1c3f73" stroke-width="5"/>\n'
    body += '<polygon points="74,10 30,72 60,72 50,118 98,52 68,52" fill="url(#energy)" stroke="#7a4b00" stroke-width="5" stroke-linejoin="round"/>\n'
    return svg(128, 128, body, defs)


def merge_spark():
    # One particle of the merge burst; the emitter tints it.
    body = sparkle(32, 32, 28, "#ffffff")
    body += '<circle cx="32" cy="32" r="6" fill="#ffffff"/>\n'
    return svg(64, 64, body)


# ---- chests, HUD and panels ---------------------------------------------------------------------


def chest_body(top, bottom, trim):
    defs = gradient("wood", top, bottom)
    body = '<rect x="14" y="8" width="228" height="140" rx="18" ry="18" fill="url(#wood)" stroke="#4a2a10" stroke-width="8"/>\n'
    body += f'<rect x="14" y="8" width="228" height="26" rx="10" ry="10" fill="{trim}" stroke="#4a2a10" stroke-width="6"/>\n'
    for x in (40, 216):
        body += f'<rect x="{x - 12}" y="10" width="24" height="136" fill="{trim}" stroke="#4a2a10" stroke-width="5"/>\n'
    body += '<rect x="104" y="20" width="48" height="56" rx="8" ry="8" fill="#ffd23f" stroke="#6b4200" stroke-width="6"/>\n'
    body += '<circle cx="128" cy="44" r="8" fill="#6b4200"/>\n<rect x="124" y="46" width="8" height="18" fill="#6b4200"/>\n'
    return svg(256, 156, body, defs)


def chest_lid(top, bottom, trim):
    defs = gradient("lid", top, bottom)
    body = '<path d="M 14,112 L 14,62 Q 14,8 128,8 Q 242,8 242,62 L 242,112 Z" fill="url(#lid)" stroke="#4a2a10" stroke-width="8" stroke-linejoin="round"/>\n'
    for x in (40, 216):
        body += f'<path d="M {x - 12},112 L {x - 12},40 L {x + 12},34 L {x + 12},112 Z" fill="{trim}" stroke="#4a2a10" stroke-width="5"/>\n'
    body += '<path d="M 60,40 Q 128,18 196,40" stroke="#ffffff" stroke-opacity="0.45" stroke-width="8" stroke-linecap="round" fill="none"/>\n'
    body += f'<rect x="14" y="96" width="228" height="18" rx="6" ry="6" fill="{trim}" stroke="#4a2a10" stroke-width="5"/>\n'
    return svg(256, 120, body, defs)


def chest_glow():
    body = '<ellipse cx="128" cy="80" rx="120" ry="70" fill="#fff6a8" fill-opacity="0.55"/>\n'
    body += '<ellipse cx="128" cy="80" rx="80" ry="44" fill="#ffffff" fill-opacity="0.6"/>\n'
    for x, y, r in ((40, 30, 14), (216, 34, 12), (128, 14, 16), (70, 120, 10), (190, 118, 10)):
        body += sparkle(x, y, r, "#fff6c2")
    return svg(256, 160, body)


def panel(fill_top, fill_bottom, border, radius=36, width=512, height=256, opacity=1.0):
    defs = gradient("panel", fill_top, fill_bottom)
    body = (
        f'<rect x="6" y="6" width="{width - 12}" height="{height - 12}" rx="{radius}" ry="{radius}" '
        f'fill="url(#panel)" fill-opacity="{opacity}" stroke="{border}" stroke-width="8"/>\n'
    )
    body += (
        f'<rect x="20" y="18" width="{width - 40}" height="{height // 5}" rx="{radius // 2}" ry="{radius // 2}" '
        f'fill="#ffffff" fill-opacity="0.18"/>\n'
    )
    return svg(width, height, body, defs)


def button(top, bottom, border):
    return panel(top, bottom, border, radius=60, width=512, height=160)


def price_tag(top, bottom, border, shine=0.35):
    defs = gradient("tag", top, bottom)
    body = (
        f'<rect x="5" y="5" width="230" height="90" rx="40" ry="40" fill="url(#tag)" stroke="{border}" '
        f'stroke-width="6"/>\n'
    )
    body += f'<rect x="22" y="14" width="196" height="22" rx="11" ry="11" fill="#ffffff" fill-opacity="{shine}"/>\n'
    return svg(240, 100, body, defs)


def tick():
    body = '<circle cx="64" cy="64" r="56" fill="#2fbf55" stroke="#ffffff" stroke-width="8"/>\n'
    body += '<path d="M 34,66 L 56,88 L 96,42" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return svg(128, 128, body)


def close_icon():
    body = '<circle cx="64" cy="64" r="56" fill="#e5484d" stroke="#ffffff" stroke-width="8"/>\n'
    body += '<path d="M 40,40 L 88,88 M 88,40 L 40,88" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>\n'
    return svg(128, 128, body)


def copy_icon():
    body = '<rect x="40" y="18" width="68" height="84" rx="10" ry="10" fill="#ffffff" stroke="#35506b" stroke-width="7"/>\n'
    body += '<rect x="20" y="34" width="68" height="84" rx="10" ry="10" fill="#dff1ff" stroke="#35506b" stroke-width="7"/>\n'
    for y in (58, 76, 94):
        body += f'<path d="M 34,{y} L 74,{y}" stroke="#35506b" stroke-width="6" stroke-linecap="round"/>\n'
    return svg(128, 128, body)


def scroll_icon():
    defs = gradient("paper", "#fff4d6", "#f0cf8a")
    body = '<rect x="24" y="16" width="80" height="96" rx="8" ry="8" fill="url(#paper)" stroke="#7a4b00" stroke-width="6"/>\n'
    body += '<rect x="14" y="8" width="100" height="18" rx="9" ry="9" fill="#c98a3a" stroke="#7a4b00" stroke-width="5"/>\n'
    body += '<rect x="14" y="104" width="100" height="18" rx="9" ry="9" fill="#c98a3a" stroke="#7a4b00" stroke-width="5"/>\n'
    for y in (44, 62, 80):
        body += f'<path d="M 40,{y} L 88,{y}" stroke="#7a4b00" stroke-width="6" stroke-linecap="round"/>\n'
    body += '<circle cx="98" cy="96" r="22" fill="#e5484d" stroke="#ffffff" stroke-width="5"/>\n'
    body += digit(4, 91, 85, 22)
    return svg(128, 128, body, defs)


def gear_icon():
    """The settings gear: eight square-cut teeth around a wheel with a hole."""
    defs = gradient("gear", "#f4f7fc", "#9aa8bf")
    outline = []
    teeth = 8
    for k in range(teeth):
        # Each tooth: the rim before it, then its two flanks out to the tip.
        centre = 2 * math.pi * k / teeth
        for angle, radius in ((-0.36, 40), (-0.22, 56), (0.22, 56), (0.36, 40)):
            a = centre + angle * 2 * math.pi / teeth
            outline.append((64 + radius * math.sin(a), 64 - radius * math.cos(a)))
    body = f'<polygon points="{pts(outline)}" fill="url(#gear)" stroke="#2b3552" stroke-width="6" stroke-linejoin="round"/>\n'
    body += '<circle cx="64" cy="64" r="18" fill="#3b4c8f" stroke="#2b3552" stroke-width="6"/>\n'
    body += '<path d="M 40,44 Q 50,32 66,30" stroke="#ffffff" stroke-opacity="0.75" stroke-width="6" stroke-linecap="round" fill="none"/>\n'
    return svg(128, 128, body, defs)


def switch(on):
    """A sliding switch: a green track with the knob to the right when on, grey and left when off."""
    if on:
        defs = gradient("track", "#7de07a", "#2e9e44")
        border, knob_x = "#1c5e29", 144
    else:
        defs = gradient("track", "#cfc9bd", "#8f8778")
        border, knob_x = "#5e574a", 48
    body = f'<rect x="6" y="10" width="180" height="76" rx="38" ry="38" fill="url(#track)" stroke="{border}" stroke-width="6"/>\n'
    body += '<rect x="22" y="18" width="148" height="16" rx="8" ry="8" fill="#ffffff" fill-opacity="0.25"/>\n'
    body += f'<circle cx="{knob_x}" cy="48" r="30" fill="#ffffff" stroke="{border}" stroke-width="5"/>\n'
    return svg(192, 96, body, defs)


def level_shield():
    # The XP pill's level badge: the XP shield without its chevrons, a text label draws the number.
    defs = gradient("level", "#9ee7ff", "#5a5ce6")
    body = '<polygon points="64,6 114,28 108,86 64,122 20,86 14,28" fill="url(#level)" stroke="#2a2a7a" stroke-width="6" stroke-linejoin="round"/>\n'
    body += '<polygon points="64,16 104,34 100,52 64,40 28,52 24,34" fill="#ffffff" fill-opacity="0.22"/>\n'
    return svg(128, 128, body, defs)


def level_bar(top, bottom, border):
    # A thin rounded bar, stretched to its rect: the XP pill's track and its fill.
    defs = gradient("bar", top, bottom)
    body = f'<rect x="2" y="2" width="252" height="28" rx="14" ry="14" fill="url(#bar)" stroke="{border}" stroke-width="3"/>\n'
    return svg(256, 32, body, defs)


def level_banner():
    # The "Level N!" banner over the board: a ribbon in the XP colours, the words a text label.
    w, h = 800, 240
    defs = gradient("ribbon", "#9ee7ff", "#5a5ce6")
    body = f'<polygon points="0,70 110,70 110,210 55,176 0,210" fill="#3d3fa8" stroke="#1e1f5e" stroke-width="5" stroke-linejoin="round"/>\n'
    body += f'<polygon points="{w},70 {w - 110},70 {w - 110},210 {w - 55},176 {w},210" fill="#3d3fa8" stroke="#1e1f5e" stroke-width="5" stroke-linejoin="round"/>\n'
    body += f'<rect x="60" y="20" width="{w - 120}" height="168" rx="36" ry="36" fill="url(#ribbon)" stroke="#ffd23f" stroke-width="10"/>\n'
    body += f'<rect x="84" y="36" width="{w - 168}" height="26" rx="13" ry="13" fill="#ffffff" fill-opacity="0.3"/>\n'
    for x, y, r in ((112, 104, 24), (w - 112, 104, 24), (180, 46, 14), (w - 180, 166, 14)):
        body += sparkle(x, y, r, "#fff6c2")
    return svg(w, h, body, defs)


def write_ui():
    write("chests/chest_body_wood.svg", chest_body("#c98a4a", "#8a5526", "#d9a441"))
    write("chests/chest_lid_wood.svg", chest_lid("#d99c5c", "#9a6030", "#d9a441"))
    write("chests/chest_body_sea.svg", chest_body("#6fc6d9", "#2d7a99", "#c9d6e3"))
    write("chests/chest_lid_sea.svg", chest_lid("#8fd8e8", "#3b8eb0", "#c9d6e3"))
    write("chests/chest_body_royal.svg", chest_body("#c27ae0", "#7b3aa3", "#ffd23f"))
    write("chests/chest_lid_royal.svg", chest_lid("#d69af0", "#8c48b8", "#ffd23f"))
    write("chests/chest_glow.svg", chest_glow())
    write("ui/hud_bar.svg", panel("#3b4c8f", "#26305e", "#151b3a", radius=40, width=512, height=128, opacity=0.92))
    write("ui/hud_pill.svg", panel("#fff8e6", "#f1dfb4", "#6b4a1e", radius=56, width=512, height=128))
    write("ui/info_panel.svg", panel("#fffaf0", "#f3e3c0", "#8a6a3a", radius=32, width=1024, height=256))
    write("ui/mission_panel.svg", panel("#fff4dc", "#f0d59c", "#7a4b00", radius=48, width=1024, height=1536))
    write("ui/mission_slot.svg", panel("#ffffff", "#f4ead2", "#b08850", radius=32, width=1024, height=256))
    write("ui/dim.svg", svg(16, 16, '<rect x="0" y="0" width="16" height="16" fill="#0b1230" fill-opacity="0.6"/>\n'))
    write("ui/button_green.svg", button("#7de07a", "#2e9e44", "#1c5e29"))
    write("ui/button_blue.svg", button("#8fd3ff", "#2f80ed", "#1b4a8a"))
    write("ui/button_orange.svg", button("#ffd08a", "#f28c28", "#8a4a00"))
    write("ui/blocker.svg", panel("#b8b0a0", "#8f8778", "#5e574a", radius=60, width=512, height=160, opacity=0.92))
    write("ui/price_tag.svg", price_tag("#7be38c", "#2f9e44", "#1b5e2a"))
    # An offer that cannot be bought now: the grey of the mission board's "Not yet".
    write("ui/price_tag_disabled.svg", price_tag("#b8b0a0", "#8f8778", "#5e574a", shine=0.18))
    write("ui/requirement_frame.svg", panel("#f7eed8", "#e3d3ae", "#b89b66", radius=28, width=256, height=256))
    write("ui/tick.svg", tick())
    write("ui/close.svg", close_icon())
    write("ui/copy.svg", copy_icon())
    write("ui/missions_icon.svg", scroll_icon())
    write("ui/settings_icon.svg", gear_icon())
    write("ui/settings_panel.svg", panel("#fff4dc", "#f0d59c", "#7a4b00", radius=48, width=780, height=560))
    write("ui/switch_on.svg", switch(True))
    write("ui/switch_off.svg", switch(False))
    write("ui/level_shield.svg", level_shield())
    write("ui/level_bar_track.svg", level_bar("#cdbb93", "#e6d7b3", "#8a6a3a"))
    write("ui/level_bar_fill.svg", level_bar("#8ff0ff", "#5a5ce6", "#2a2a7a"))
    write("ui/level_banner.svg", level_banner())


# ---- the contact sheet --------------------------------------------------------------------------
# Every level of every item type in the resources folder side by side, with its name, for a look at
# the whole set at once (in a browser or any SVG viewer: it has text labels, which the game's own
# pictures never have). It shows the pictures as the game does: turned by their display angle.

SHEET_CELL, SHEET_PICTURE, SHEET_HEAD = 150, 120, 170


def item_types():
    """[(file, asset)] of every item type asset in the resources folder, by file name."""
    found = []
    for folder, _, files in os.walk(ROOT):
        for name in files:
            if name.endswith(".asset.json"):
                path = os.path.join(folder, name)
                try:
                    with open(path, encoding="utf-8") as source:
                        asset = json.load(source)
                except (OSError, ValueError):
                    continue
                if isinstance(asset, dict) and asset.get("kind") == "MergeItemVariantDataAsset":
                    found.append((os.path.relpath(path, ROOT), asset))
    return sorted(found, key=lambda entry: entry[0])


def escape(text):
    return str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def embedded(relative, prefix, x, y, size):
    """A picture of the resources folder placed in a size x size box at (x, y), its ids made unique
    to the box; None when there is no such picture."""
    root = os.path.realpath(ROOT)
    for extension in (".svg", ".png"):
        path = os.path.realpath(os.path.join(root, relative + extension))
        # As the game, only pictures inside the resources folder.
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            continue
        if extension == ".png":
            with open(path, "rb") as source:
                data = base64.b64encode(source.read()).decode("ascii")
            return f'<image x="{x}" y="{y}" width="{size}" height="{size}" href="data:image/png;base64,{data}"/>\n'
        with open(path, encoding="utf-8") as source:
            text = source.read()
        match = re.search(r"<svg\b([^>]*)>(.*)</svg>", text, re.S)
        if not match:
            return None
        box = re.search(r'viewBox="([^"]+)"', match.group(1))
        if box:
            view = box.group(1)
        else:
            width = re.search(r'width="([0-9.]+)', match.group(1))
            height = re.search(r'height="([0-9.]+)', match.group(1))
            view = f"0 0 {width.group(1) if width else 256} {height.group(1) if height else 256}"
        inner = re.sub(r'\bid="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', match.group(2))
        inner = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", inner)
        # A group rather than a nested <svg>, which fewer viewers place right. The larger side fits
        # the box, as the game fits a picture to its tile.
        left, top, width, height = (float(v) for v in view.replace(",", " ").split())
        scale = size / max(width, height, 1.0)
        dx, dy = x + (size - width * scale) / 2 - left * scale, y + (size - height * scale) / 2 - top * scale
        return f'<g transform="translate({fmt(dx)} {fmt(dy)}) scale({scale:.4f})">\n{inner}</g>\n'
    return None


def contact_sheet():
    types = item_types()
    columns = max([len(asset["fields"].get("mergeItemVariantDatas", [])) for _, asset in types] + [1])
    width = SHEET_HEAD + columns * SHEET_CELL + 20
    height = 90 + len(types) * (SHEET_CELL + 34) + 20
    body = f'<rect x="0" y="0" width="{width}" height="{height}" fill="#3c6fb5"/>\n'
    body += (f'<text x="20" y="50" font-family="DejaVu Sans, sans-serif" font-size="30" fill="#ffffff">'
             f"{len(types)} item types, level by level</text>\n")
    for row, (file, asset) in enumerate(types):
        fields = asset["fields"]
        type_id = fields.get("mergeItemTypeId", {}).get("itemId", "?")
        top = 80 + row * (SHEET_CELL + 34)
        body += (f'<text x="20" y="{top + 66}" font-family="DejaVu Sans, sans-serif" font-size="24" font-weight="bold" '
                 f'fill="#ffffff">{escape(type_id)}</text>\n')
        body += (f'<text x="20" y="{top + 94}" font-family="DejaVu Sans, sans-serif" font-size="15" fill="#dceeff">'
                 f'{escape(fields.get("itemPlayerResourceType", ""))}</text>\n')
        body += (f'<text x="20" y="{top + 116}" font-family="DejaVu Sans, sans-serif" font-size="12" fill="#dceeff">'
                 f"{escape(file)}</text>\n")
        for level, record in enumerate(fields.get("mergeItemVariantDatas", [])):
            x = SHEET_HEAD + level * SHEET_CELL
            inset = (SHEET_CELL - SHEET_PICTURE) // 2
            body += (f'<rect x="{x + 4}" y="{top + 4}" width="{SHEET_CELL - 8}" height="{SHEET_CELL - 8}" rx="18" '
                     'fill="#f7eed8" stroke="#b89b66" stroke-width="4"/>\n')
            sprite = (record.get("sprite") or {}).get("asset", "")
            picture = embedded(sprite, f"r{row}l{level}-", x + inset, top + inset, SHEET_PICTURE) if sprite else None
            if picture is None:
                body += (f'<text x="{x + SHEET_CELL // 2}" y="{top + SHEET_CELL // 2}" text-anchor="middle" '
                         f'font-family="DejaVu Sans, sans-serif" font-size="14" fill="#c0392b">no picture {escape(sprite)}</text>\n')
            else:
                angle = -float(record.get("displayAngle", 0) or 0)
                centre = f"{x + SHEET_CELL // 2} {top + SHEET_CELL // 2}"
                body += f'<g transform="rotate({fmt(angle)} {centre})">\n{picture}</g>\n' if angle else picture
            name = record.get("description") or type_id
            body += (f'<text x="{x + SHEET_CELL // 2}" y="{top + SHEET_CELL + 20}" text-anchor="middle" '
                     f'font-family="DejaVu Sans, sans-serif" font-size="16" fill="#ffffff">'
                     f"{level + 1} {escape(name)}</text>\n")
    return svg(width, height, body)


def main():
    parser = argparse.ArgumentParser(description="Writes the game's pictures into content/.")
    parser.add_argument("--type", help="draw only the item pictures of this type id")
    parser.add_argument("--levels", type=int, help="how many levels the type has (with --type; 1 to 20)")
    parser.add_argument("--contact-sheet", metavar="FILE.svg",
                        help="then also write one picture of every level of every item type, with names")
    arguments = parser.parse_args()
    if arguments.contact_sheet is not None and not arguments.contact_sheet.endswith(".svg"):
        parser.error(f"--contact-sheet writes an SVG file (FILE.svg), found {arguments.contact_sheet!r}")
    if arguments.contact_sheet is not None and not os.path.isdir(os.path.dirname(os.path.abspath(arguments.contact_sheet))):
        parser.error(f"--contact-sheet: no folder for {arguments.contact_sheet!r}")
    draw(arguments, parser)
    if arguments.contact_sheet is not None:
        try:
            with open(arguments.contact_sheet, "w", encoding="utf-8") as out:
                out.write(contact_sheet())
        except OSError as error:
            parser.exit(1, f"make_art.py: cannot write the contact sheet {arguments.contact_sheet}: {error.strerror}\n")
        print(f"{arguments.contact_sheet}: every level of every item type")


def draw(arguments, parser):
    if arguments.type is not None or arguments.levels is not None:
        if arguments.type is None or arguments.levels is None:
            parser.error("--type and --levels go together")
        if not 1 <= arguments.levels <= 20:
            parser.error(f"--levels must be 1 to 20, found {arguments.levels}")
        if not re.fullmatch(r"[a-z][a-z0-9_]{0,31}", arguments.type):
            parser.error(f"--type must be a type id (lower-case letters, digits and '_', starting with a letter, "
                         f"at most 32 characters), found {arguments.type!r}")
        draw_type(arguments.type, arguments.levels)
        return
    for type_id in TYPES:
        draw_type(type_id, LEVELS)
    write("board/tile_unlocked.svg", tile("#f7eed8", "#e3d3ae", "#b89b66"))
    write("board/tile_locked.svg", tile("#8f8672", "#6e6654", "#3b3529", padlock()))
    write("board/tile_selected.svg", highlight())
    write("board/board_frame.svg", board_frame())
    write("board/background.svg", background())
    write("board/title_banner.svg", title_banner())
    write("board/merge_spark.svg", merge_spark())
    write("resources/xp.svg", icon_xp())
    write("resources/gold.svg", icon_gold())
    write("resources/gems.svg", icon_gems())
    write("resources/energy.svg", icon_energy())
    write_ui()


if __name__ == "__main__":
    main()
