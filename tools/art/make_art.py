#!/usr/bin/env python3
"""Writes the game's pictures into the resources folder (content/).

Every picture is plain SVG that the front end's image loader reads: paths, circles, ellipses,
polygons and linear gradients, no filters and no text. Run it from anywhere:

    python3 tools/art/make_art.py                          # every picture it draws
    python3 tools/art/make_art.py --type moon --levels 4   # only items/moon_0.svg .. moon_3.svg

A type it does not know by name gets one of the outlines and colour sets, chosen from its id, so
a new type has pictures at once; its levels' detail is spread over the six steps below.

Item types differ by outline (fan shell, pointed leaf, cut gem, round flower, five-point star), not
only by colour. Levels of one type grow in size and detail: level 0 is the bare outline, then inner
detail, a gloss, a halo ring, sparkles, and at the last level a golden double ring; a numbered
badge in the lower left corner shows the level as the player reads it (level 0 shows 1).
"""

import argparse
import math
import os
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


# Digits 1 to 9 as strokes in a 20 x 32 box, so a level reads as a number without any text.
DIGITS = {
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
    """The number drawn with strokes, its box's top-left at (x, y)."""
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


def pips(count, colour):
    """The level as the player reads it: a big numbered badge in the lower left corner."""
    cx, cy, r = 46.0, 210.0, 40.0
    body = f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r + 5)}" fill="#2b2233" fill-opacity="0.85"/>\n'
    body += f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{colour}" stroke="#ffffff" stroke-width="5"/>\n'
    body += digit(count, cx - 15, cy - 24, 48)
    return body


def backdrop(level, tint):
    """What stands behind the item: nothing, a soft disc, a halo ring, a double golden ring."""
    body = ""
    if level >= 2:
        body += f'<circle cx="{CX}" cy="{CY}" r="104" fill="{tint}" fill-opacity="0.28"/>\n'
    if level >= 3:
        body += f'<circle cx="{CX}" cy="{CY}" r="104" fill="none" stroke="{tint}" stroke-width="7" stroke-opacity="0.9"/>\n'
    if level >= 5:
        body += f'<circle cx="{CX}" cy="{CY}" r="112" fill="none" stroke="#ffd23f" stroke-width="6"/>\n'
        body += f'<circle cx="{CX}" cy="{CY}" r="96" fill="none" stroke="#ffd23f" stroke-width="3"/>\n'
    return body


def sparkles(level):
    spots = [(30, 30, 16), (226, 32, 14), (150, 236, 12), (226, 200, 12)]
    if level < 4:
        return ""
    count = 2 if level == 4 else 4
    return "".join(sparkle(x, y, r, "#fff6c2") for x, y, r in spots[:count])


def scale_for(level):
    # Every level fills most of its tile; higher levels a little more.
    return 0.97 + 0.025 * level


def group(scale, inner):
    return f'<g transform="translate({fmt(CX)} {fmt(CY)}) scale({scale:.2f})">\n{inner}</g>\n'


# ---- the five outlines --------------------------------------------------------------------------
# Each draws around (0, 0) within a radius of about 100 and adds detail with the level.


def shell(level, gid):
    # A scallop: a fan of rounded lobes over a hinge with two ears.
    lobes = 7
    radius = 96
    centre_y = 30
    start, end = math.radians(200), math.radians(340)
    points = []
    outline = "M -24,78 L -44,96 L 44,96 L 24,78 "
    rim = []
    for i in range(lobes + 1):
        a = start + (end - start) * i / lobes
        rim.append((radius * math.cos(a), centre_y + radius * math.sin(a)))
    outline += f"L {fmt(rim[0][0])},{fmt(rim[0][1])} "
    for i in range(lobes):
        (x1, y1), (x2, y2) = rim[i], rim[i + 1]
        mid = (start + (end - start) * (i + 0.5) / lobes)
        bulge = radius + 16
        qx, qy = bulge * math.cos(mid), centre_y + bulge * math.sin(mid)
        outline += f"Q {fmt(qx)},{fmt(qy)} {fmt(x2)},{fmt(y2)} "
        points.append((x2, y2))
    outline += "Z"
    body = f'<path d="{outline}" fill="url(#{gid})" stroke="#8a2f22" stroke-width="6" stroke-linejoin="round"/>\n'
    if level >= 1:
        for x, y in rim[1:-1]:
            body += f'<path d="M 0,84 L {fmt(x * 0.92)},{fmt(centre_y + (y - centre_y) * 0.92)}" stroke="#b8473a" stroke-width="4.5" stroke-linecap="round" fill="none"/>\n'
    if level >= 2:
        body += '<path d="M -50,-20 Q -20,-52 18,-56" stroke="#ffffff" stroke-opacity="0.7" stroke-width="8" stroke-linecap="round" fill="none"/>\n'
    if level >= 3:
        body += '<circle cx="0" cy="40" r="15" fill="#ffe9f0" stroke="#8a2f22" stroke-width="4"/>\n'
    if level >= 4:
        body += '<circle cx="-4" cy="36" r="5" fill="#ffffff"/>\n'
    return body


def leaf(level, gid):
    # A pointed leaf on a short stem, tip up.
    body = '<path d="M 0,86 Q 6,100 18,110" stroke="#1d5e2a" stroke-width="8" stroke-linecap="round" fill="none"/>\n'
    body += (
        f'<path d="M 0,-104 C 70,-62 74,38 0,88 C -74,38 -70,-62 0,-104 Z" fill="url(#{gid})" '
        'stroke="#1d5e2a" stroke-width="6" stroke-linejoin="round"/>\n'
    )
    if level >= 1:
        body += '<path d="M 0,80 L 0,-84" stroke="#1d5e2a" stroke-width="5" stroke-linecap="round" fill="none"/>\n'
    if level >= 2:
        for y in (-46, -6, 34):
            body += f'<path d="M 0,{y + 16} L 36,{y - 14}" stroke="#1d5e2a" stroke-width="3.5" stroke-linecap="round" fill="none"/>\n'
            body += f'<path d="M 0,{y + 16} L -36,{y - 14}" stroke="#1d5e2a" stroke-width="3.5" stroke-linecap="round" fill="none"/>\n'
    if level >= 3:
        body += '<path d="M -30,-50 Q -22,-72 -6,-84" stroke="#ffffff" stroke-opacity="0.75" stroke-width="7" stroke-linecap="round" fill="none"/>\n'
    if level >= 4:
        body += '<circle cx="30" cy="30" r="9" fill="#bff0ff" stroke="#1d5e2a" stroke-width="2.5"/>\n'
        body += '<circle cx="27" cy="27" r="3" fill="#ffffff"/>\n'
    return body


def gem(level, gid):
    # A cut stone: flat table, slanted crown, pointed pavilion.
    outline = [(-96, -30), (-54, -80), (54, -80), (96, -30), (0, 96)]
    body = f'<polygon points="{pts(outline)}" fill="url(#{gid})" stroke="#1b3f7a" stroke-width="6" stroke-linejoin="round"/>\n'
    if level >= 1:
        body += '<path d="M -96,-30 L 96,-30" stroke="#1b3f7a" stroke-width="4" fill="none"/>\n'
    if level >= 2:
        body += '<path d="M -54,-80 L -30,-30 L 0,-80 L 30,-30 L 54,-80" stroke="#1b3f7a" stroke-width="3.5" stroke-linejoin="round" fill="none"/>\n'
        body += '<path d="M -30,-30 L 0,96 L 30,-30" stroke="#1b3f7a" stroke-width="3.5" stroke-linejoin="round" fill="none"/>\n'
    if level >= 3:
        body += '<polygon points="-50,-70 -36,-40 -70,-40" fill="#ffffff" fill-opacity="0.75"/>\n'
    if level >= 4:
        body += '<path d="M -60,-20 L -20,50" stroke="#ffffff" stroke-opacity="0.6" stroke-width="6" stroke-linecap="round"/>\n'
    return body


def flower(level, gid):
    # Round petals about a golden heart; more petal rings at higher levels.
    petals = 5 if level < 3 else 6
    body = ""
    if level >= 4:
        for i in range(petals):
            a = 360 / petals * (i + 0.5) - 90
            body += (
                f'<ellipse cx="0" cy="-58" rx="30" ry="42" transform="rotate({fmt(a)})" '
                'fill="#e7a1ff" stroke="#5e1f73" stroke-width="4"/>\n'
            )
    for i in range(petals):
        a = 360 / petals * i
        body += (
            f'<ellipse cx="0" cy="-52" rx="36" ry="48" transform="rotate({fmt(a)})" '
            f'fill="url(#{gid})" stroke="#5e1f73" stroke-width="5"/>\n'
        )
    if level >= 1:
        for i in range(petals):
            a = 360 / petals * i
            body += f'<path d="M 0,-24 L 0,-78" transform="rotate({fmt(a)})" stroke="#8e3aa8" stroke-width="3.5" stroke-linecap="round"/>\n'
    body += '<circle cx="0" cy="0" r="30" fill="#ffd23f" stroke="#8a5a00" stroke-width="5"/>\n'
    if level >= 2:
        for i in range(6):
            a = math.radians(60 * i)
            body += f'<circle cx="{fmt(14 * math.cos(a))}" cy="{fmt(14 * math.sin(a))}" r="4" fill="#b07800"/>\n'
    if level >= 3:
        body += '<circle cx="-9" cy="-10" r="6" fill="#ffffff" fill-opacity="0.8"/>\n'
    return body


def star(level, gid):
    # Five sharp points.
    outer, inner = 104, 44
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 + 36 * i)
        points.append((r * math.cos(a), 8 + r * math.sin(a)))
    body = f'<polygon points="{pts(points)}" fill="url(#{gid})" stroke="#8a5a00" stroke-width="6" stroke-linejoin="round"/>\n'
    if level >= 1:
        for i in range(0, 10, 2):
            x, y = points[i]
            body += f'<path d="M 0,8 L {fmt(x * 0.8)},{fmt(8 + (y - 8) * 0.8)}" stroke="#c98a00" stroke-width="4" stroke-linecap="round"/>\n'
    if level >= 2:
        body += '<circle cx="0" cy="8" r="18" fill="#fff7c7" stroke="#8a5a00" stroke-width="4"/>\n'
    if level >= 3:
        body += '<path d="M -20,-30 L -8,-62" stroke="#ffffff" stroke-opacity="0.8" stroke-width="7" stroke-linecap="round"/>\n'
    if level >= 4:
        body += '<circle cx="0" cy="8" r="7" fill="#ff7a45"/>\n'
    return body


TYPES = [
    # id, outline, gradient top/bottom, halo tint, pip colour
    ("shell", shell, "#ffc2ad", "#ff6a55", "#ff9f8f", "#ff6a55"),
    ("leaf", leaf, "#b8f07a", "#2e9e44", "#8fe08a", "#3fbf55"),
    ("gem", gem, "#bdf2ff", "#2f80ed", "#8fd3ff", "#2f80ed"),
    ("flower", flower, "#f6b8ff", "#b04fd6", "#e3a6f5", "#b04fd6"),
    ("star", star, "#fff6a8", "#f7a800", "#ffe27a", "#f7b500"),
]


# More pips than this do not fit under the picture; higher levels show this many.
MOST_PIPS = 10


def item_picture(draw, top, bottom, tint, pip, level, levels=LEVELS):
    # The drawing has six steps of detail; a type with another level count spreads over them.
    step = level if levels == LEVELS else round(level * (LEVELS - 1) / max(levels - 1, 1))
    gid = "fill"
    defs = gradient(gid, top, bottom)
    body = backdrop(step, tint)
    body += group(scale_for(step), draw(step, gid))
    body += sparkles(step)
    body += pips(min(level + 1, MOST_PIPS), pip)
    return svg(SIZE, SIZE, body, defs)


def style_for(type_id):
    """The outline and colours of a type: its own when known, else one chosen from its id."""
    for known in TYPES:
        if known[0] == type_id:
            return known[1:]
    return TYPES[zlib.crc32(type_id.encode("utf-8")) % len(TYPES)][1:]


def draw_type(type_id, levels):
    draw, top, bottom, tint, pip = style_for(type_id)
    for level in range(levels):
        write(f"items/{type_id}_{level}.svg", item_picture(draw, top, bottom, tint, pip, level, levels))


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


def action_pill(top, bottom, border, width, height, shine=0.35):
    """A wide rounded button for the info panel's actions, drawn at the size it shows."""
    defs = gradient("pill", top, bottom)
    r = (height - 10) // 2
    body = (
        f'<rect x="5" y="5" width="{width - 10}" height="{height - 10}" rx="{r}" ry="{r}" fill="url(#pill)" '
        f'stroke="{border}" stroke-width="6"/>\n'
    )
    body += (
        f'<rect x="24" y="14" width="{width - 48}" height="{height // 5}" rx="{height // 10}" ry="{height // 10}" '
        f'fill="#ffffff" fill-opacity="{shine}"/>\n'
    )
    return svg(width, height, body, defs)


def undo_icon():
    """A curved arrow turning back to the left, white on the undo button's blue."""
    arc = "M 104,102 C 110,62 86,40 50,46"
    body = f'<path d="{arc}" fill="none" stroke="#1b4a8a" stroke-width="28" stroke-linecap="round"/>\n'
    head = "14,48 54,18 60,76"
    body += f'<polygon points="{head}" fill="#ffffff" stroke="#1b4a8a" stroke-width="8" stroke-linejoin="round"/>\n'
    body += f'<path d="{arc}" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>\n'
    return svg(128, 128, body)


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
    # The info panel's sell button (in the coin's gold) and the undo that takes its place.
    write("ui/sell_button.svg", action_pill("#ffe27a", "#f0a818", "#8a5a00", 300, 104))
    write("ui/undo_button.svg", action_pill("#8fd3ff", "#2f80ed", "#1b4a8a", 300, 104))
    write("ui/undo.svg", undo_icon())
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


def main():
    parser = argparse.ArgumentParser(description="Writes the game's pictures into content/.")
    parser.add_argument("--type", help="draw only the item pictures of this type id")
    parser.add_argument("--levels", type=int, help="how many levels the type has (with --type; 1 to 20)")
    arguments = parser.parse_args()
    if arguments.type is not None or arguments.levels is not None:
        if arguments.type is None or arguments.levels is None:
            parser.error("--type and --levels go together")
        if not 1 <= arguments.levels <= 20:
            parser.error(f"--levels must be 1 to 20, found {arguments.levels}")
        if not arguments.type or not all(c.islower() or c.isdigit() or c == "_" for c in arguments.type):
            parser.error(f"--type must be a type id (lower case, digits, '_'), found {arguments.type!r}")
        draw_type(arguments.type, arguments.levels)
        return
    for type_id, *_ in TYPES:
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
