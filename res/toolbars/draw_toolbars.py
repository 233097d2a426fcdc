#!/usr/bin/env python3
"""Drew the toolbar strips beside it (101.png and 108.png); the build does not use it.

Run it from anywhere to draw them again: python3 res/toolbars/draw_toolbars.py

Each strip is a row of 16 x 16 images, one per toolbar command, left to right:

  101.png  0 new package     a blank sheet with a folded corner and a yellow sparkle
           1 open package    an open yellow folder
           2 save item       a blue floppy disk
           3 delete item     a red cross
           4 insert copy     two overlapping sheets
           5 add item        a sheet with a green plus
           6 extract XML     a sheet with blue angle brackets and an orange arrow pointing out
           7 print           a printer with a sheet going in and one coming out
           8 about           a blue disc with a white "i"
           9 close package   a closed yellow folder with a red cross over its bottom right
  108.png  0 editor          a sheet with a yellow pencil
           1 tool            a hammer with a wooden handle and a steel head

The background is fully transparent; drawn pixels are opaque, except for the soft rim
of the round "about" disc. Only the standard library is used: the PNG files (8-bit RGBA,
non-interlaced) are written with zlib and struct.
"""

import math
import os
import struct
import zlib

SIZE = 16

# Colours, as (red, green, blue).
INK = (56, 58, 68)            # general outline
PAPER = (252, 252, 249)
PAPER_SHADE = (222, 228, 238)  # inner shadow of a sheet
FOLD = (196, 206, 222)         # the folded-over corner
TEXT = (120, 160, 220)         # lines of writing on a sheet

YELLOW = (250, 208, 72)
YELLOW_LIGHT = (255, 238, 160)
YELLOW_BACK = (226, 170, 48)   # inside of a folder, behind the front flap
YELLOW_EDGE = (150, 98, 18)

BLUE = (52, 112, 210)
BLUE_LIGHT = (140, 188, 246)
BLUE_DARK = (22, 52, 132)

RED = (220, 52, 44)
RED_LIGHT = (250, 132, 118)
RED_DARK = (132, 22, 18)

GREEN = (52, 166, 72)
GREEN_LIGHT = (150, 224, 128)
GREEN_DARK = (22, 98, 38)

ORANGE = (240, 142, 34)
ORANGE_LIGHT = (255, 196, 110)
ORANGE_DARK = (150, 72, 10)

STEEL = (156, 166, 184)
STEEL_LIGHT = (220, 228, 240)
STEEL_DARK = (74, 82, 100)

WOOD = (236, 196, 136)
HANDLE = (182, 118, 58)
HANDLE_LIGHT = (236, 184, 120)
HANDLE_DARK = (104, 62, 24)
PINK = (240, 140, 160)
LED = (70, 220, 90)


class Canvas:
    """Pixels as (r, g, b, a) with colour 0..255 and alpha 0..1; (0, 0) is the top left."""

    def __init__(self, width=SIZE, height=SIZE):
        self.width = width
        self.height = height
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(width)] for _ in range(height)]

    def put(self, x, y, color, alpha=1.0):
        """Lays color over the pixel with the given coverage (source-over)."""
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        r, g, b, da = self.px[y][x]
        oa = alpha + da * (1 - alpha)
        mix = [(c * alpha + d * da * (1 - alpha)) / oa for c, d in zip(color, (r, g, b))]
        self.px[y][x] = (mix[0], mix[1], mix[2], oa)

    def grid(self, x0, y0, rows, palette):
        """Copies a small drawing given as text: one character a pixel, '.' left alone."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != ".":
                    self.put(x0 + dx, y0 + dy, palette[ch])

    def shape(self, inside, fill, edge, diagonal=False):
        """Fills the pixels whose centres pass inside(x, y) and outlines them 1 pixel thick.

        fill is a colour or a function (x, y) -> colour. A pixel is outline when a neighbour
        (the 4 beside it, or all 8 with diagonal=True) lies outside the shape.
        """
        mask = {(x, y) for y in range(self.height) for x in range(self.width)
                if inside(x + 0.5, y + 0.5)}
        steps = [(1, 0), (-1, 0), (0, 1), (0, -1)]
        if diagonal:
            steps += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
        for x, y in mask:
            if any((x + dx, y + dy) not in mask for dx, dy in steps):
                self.put(x, y, edge)
            else:
                self.put(x, y, fill(x, y) if callable(fill) else fill)

    def smooth(self, inside, color, sub=4):
        """Paints a shape with soft edges: each pixel is sampled sub x sub times."""
        for y in range(self.height):
            for x in range(self.width):
                hits = sum(inside(x + (sx + 0.5) / sub, y + (sy + 0.5) / sub)
                           for sy in range(sub) for sx in range(sub))
                if hits:
                    self.put(x, y, color, hits / (sub * sub))

    def paste(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                r, g, b, a = other.px[y][x]
                if a > 0:
                    self.put(x0 + x, y0 + y, (r, g, b), a)

    def rgba_rows(self):
        rows = []
        for row in self.px:
            out = []
            for r, g, b, a in row:
                alpha = round(a * 255)
                out.append((round(r), round(g), round(b), alpha) if alpha else (0, 0, 0, 0))
            rows.append(out)
        return rows

    def save(self, path):
        raw = bytearray()
        for row in self.rgba_rows():
            raw.append(0)  # filter type: none
            for pixel in row:
                raw += bytes(pixel)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as out:
            out.write(png)


# Shared drawings. Pixel positions are inclusive: left, top, right, bottom.
def sheet(c, left, top, right, bottom, fold=3, fill=PAPER, lines=()):
    """A sheet of paper with its top right corner folded over, and lines of writing."""
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            d = x - (right - fold)  # columns into the folded corner
            e = y - top             # rows down from the top
            if d > e:
                continue            # cut away by the fold
            if d == e and d > 0:
                c.put(x, y, INK)    # the slanted edge
            elif x in (left, right) or y in (top, bottom):
                c.put(x, y, INK)
            elif d >= 0 and e <= fold:
                c.put(x, y, INK if d == 0 or e == fold else FOLD)
            elif x == right - 1 or y == bottom - 1:
                c.put(x, y, PAPER_SHADE if fill == PAPER else fill)
            else:
                c.put(x, y, fill)
    for y, x0, x1 in lines:
        for x in range(x0, x1 + 1):
            c.put(x, y, TEXT)


def badge(c, cx, cy, r, fill, light, edge):
    """A round, softly edged disc with a lighter top left."""
    c.smooth(lambda x, y: math.hypot(x - cx, y - cy) <= r, edge)
    c.smooth(lambda x, y: math.hypot(x - cx, y - cy) <= r - 1, fill)
    c.smooth(lambda x, y: math.hypot(x - cx, y - cy) <= r - 1
             and math.hypot(x - (cx - r * 0.35), y - (cy - r * 0.4)) <= r * 0.45, light)


def cross(c, lo, hi, fill, light, edge):
    """A diagonal cross over the square lo..hi, its bars 5 pixels wide across a row, outline included."""
    s = lo + hi

    def inside(x, y):
        x, y = math.floor(x), math.floor(y)
        if not (lo <= x <= hi and lo <= y <= hi):
            return False
        return abs(x - y) <= 2 or abs(x + y - s) <= 2

    def colour(x, y):
        return light if (x - y == -1 and x + y < s) or (x + y == s - 1 and x < y) else fill

    c.shape(inside, colour, edge)


# The images of 101.png.
def new_package():
    c = Canvas()
    sheet(c, 4, 1, 14, 15, fold=4, lines=[(8, 6, 12), (10, 6, 12), (12, 6, 10)])
    c.grid(0, 0, [
        "...o...",
        "...Y...",
        "..oYo..",
        "oYYhYYo",
        "..oYo..",
        "...Y...",
        "...o...",
    ], {"Y": YELLOW, "h": YELLOW_LIGHT, "o": ORANGE_DARK})
    return c


def open_package():
    c = Canvas()
    c.grid(0, 1, [
        ".eeee...........",
        "ebbbbe..........",
        "ebbbbbeeeeee....",
        "ebbbbbbbbbbe....",
        "ebbbbbbbbbbe....",
        "ebbbeeeeeeeeeeee",
        "ebbbehhhhhhhhhhe",
        "ebbeYYYYYYYYYYe.",
        "ebbeYYYYYYYYYYe.",
        "ebeYYYYYYYYYYe..",
        "ebeYYYYYYYYYYe..",
        "eeYYYYYYYYYYe...",
        "eeYYYYYYYYYYe...",
        "eeeeeeeeeeeee...",
    ], {"e": YELLOW_EDGE, "b": YELLOW_BACK, "Y": YELLOW, "h": YELLOW_LIGHT})
    return c


def save_item():
    c = Canvas()
    c.grid(0, 1, [
        ".kkkkkkkkkkkkk..",
        ".klBMMMMMssMBBk.",
        ".klBMMMMMssMBBBk",
        ".klBMMMMMssMBBBk",
        ".klBSSSSSSSSBBBk",
        ".klBBBBBBBBBBBBk",
        ".klwwwwwwwwwwBBk",
        ".klwttttttttwBBk",
        ".klwwwwwwwwwwBBk",
        ".klwttttttttwBBk",
        ".klwwwwwwwwwwBBk",
        ".klwttttwwwwwBBk",
        ".klwwwwwwwwwwBBk",
        ".kkkkkkkkkkkkkkk",
    ], {"k": BLUE_DARK, "l": BLUE_LIGHT, "B": BLUE, "M": STEEL_LIGHT, "S": STEEL,
        "s": STEEL_DARK, "w": PAPER, "t": TEXT})
    return c


def delete_item():
    c = Canvas()
    cross(c, 1, 14, RED, RED_LIGHT, RED_DARK)
    return c


def insert_copy():
    c = Canvas()
    sheet(c, 1, 0, 10, 11, fold=3, fill=(214, 228, 250), lines=[(5, 3, 7), (7, 3, 6)])
    sheet(c, 5, 4, 14, 15, fold=3, lines=[(9, 7, 11), (11, 7, 12), (13, 7, 10)])
    return c


def add_item():
    c = Canvas()
    sheet(c, 1, 0, 12, 15, fold=4, lines=[(5, 3, 8), (7, 3, 6)])

    def plus(x, y):
        x, y = math.floor(x), math.floor(y)
        return (10 <= x <= 12 and 8 <= y <= 14) or (8 <= x <= 14 and 10 <= y <= 12)

    def colour(x, y):
        return GREEN_LIGHT if (x == 10 and y < 10) or (y == 10 and x < 10) else GREEN

    c.shape(plus, colour, GREEN_DARK, diagonal=True)
    return c


def extract_xml():
    c = Canvas()
    sheet(c, 0, 0, 11, 15, fold=4)
    c.grid(2, 4, [
        "..b...b..",
        ".b.....b.",
        "b.......b",
        ".b.....b.",
        "..b...b..",
    ], {"b": BLUE})
    c.grid(5, 4, ["...", "..b", ".b.", ".b.", "b.."], {"b": ORANGE})

    def arrow(x, y):
        x, y = math.floor(x), math.floor(y)
        head = 11 <= x <= 14 and abs(y - 12) <= 14 - x
        shaft = 6 <= x <= 10 and 11 <= y <= 13
        return head or shaft

    def colour(x, y):
        return ORANGE_LIGHT if y == 11 and x < 12 else ORANGE

    c.shape(arrow, colour, ORANGE_DARK, diagonal=True)
    return c


def print_page():
    c = Canvas()
    c.grid(0, 0, [
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwttttwk....",
        "....kwwwwwwk....",
        ".kkkkkkkkkkkkkk.",
        "kMMMMMMMMMMMMMMk",
        "kSSSSSSSSSSgGSSk",
        "kSSSSSSSSSSSSSSk",
        "kSSkkkkkkkkkkSSk",
        "kDDkwwwwwwwwkDDk",
        "kkkkwttttttwkkkk",
        "...kwwwwwwwwk...",
        "...kwttttwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
    ], {"k": INK, "w": PAPER, "t": TEXT, "M": STEEL_LIGHT, "S": STEEL, "D": STEEL_DARK,
        "g": LED, "G": GREEN_DARK})
    return c


def about():
    c = Canvas()
    badge(c, 8, 8, 7.5, BLUE, BLUE_LIGHT, BLUE_DARK)
    c.grid(6, 3, [
        ".ww.",
        ".ww.",
        "....",
        "www.",
        ".ww.",
        ".ww.",
        ".ww.",
        ".ww.",
        "wwww",
    ], {"w": PAPER})
    return c


def close_package():
    c = Canvas()
    c.grid(0, 1, [
        ".eeeee..........",
        "ebbbbbeeeeeeeee.",
        "ebbbbbbbbbbbbbe.",
        "eeeeeeeeeeeeeee.",
        "ehhhhhhhhhhhhhe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "ehYYYYYYYYYYYYe.",
        "eeeeeeeeeeeeeee.",
    ], {"e": YELLOW_EDGE, "b": YELLOW_BACK, "Y": YELLOW, "h": YELLOW_LIGHT})
    cross(c, 6, 15, RED, RED_LIGHT, RED_DARK)
    return c


# The images of 108.png.
def pencil(c, tip_x, tip_y, length):
    """A yellow pencil lying from its point at the bottom left up to the top right at 45 degrees.

    Positions run along the pencil as u = x - y and across it as v = x + y.
    """
    c0 = tip_x + tip_y
    u0 = tip_x - tip_y
    u1 = u0 + 2 * length

    def half_width(u):
        return min(2.0, (u - u0) / 2.5)

    def inside(x, y):
        x, y = math.floor(x), math.floor(y)
        u, v = x - y, x + y
        return u0 <= u <= u1 and abs(v - c0) <= half_width(u) + 0.01

    def colour(x, y):
        u, v = x - y, x + y
        t = u - u0
        if t <= 2:
            return INK                       # the lead
        if t <= 6:
            return WOOD                      # the sharpened wood
        if t >= 2 * length - 2:
            return PINK                      # the rubber
        if t >= 2 * length - 5:
            return STEEL_LIGHT if v < c0 else STEEL  # the metal band
        if v < c0:
            return YELLOW_LIGHT
        if v > c0:
            return ORANGE
        return YELLOW

    c.shape(inside, colour, INK)


def editor():
    c = Canvas()
    sheet(c, 0, 0, 11, 15, fold=4, lines=[(5, 2, 7), (7, 2, 8), (9, 2, 5), (11, 2, 4)])
    pencil(c, 4, 14, 11)
    return c


def tool():
    c = Canvas()
    # A hammer at 45 degrees: a wooden handle from the bottom left, a steel head across its
    # top end. Positions run along the handle as u = x - y and across it as v = x + y.
    axis, head_u = 15, 6

    def handle(x, y):
        x, y = math.floor(x), math.floor(y)
        return head_u - 17 <= x - y <= head_u - 3 and abs(x + y - axis) <= 2

    def head(x, y):
        x, y = math.floor(x), math.floor(y)
        return abs(x - y - head_u) <= 3 and abs(x + y - axis) <= 6

    c.shape(handle, lambda x, y: HANDLE_LIGHT if x + y < axis else HANDLE, HANDLE_DARK)
    c.shape(head, lambda x, y: STEEL_LIGHT if x - y > head_u + 1 else STEEL, STEEL_DARK)
    return c


def strip(images):
    out = Canvas(SIZE * len(images), SIZE)
    for i, image in enumerate(images):
        out.paste(image, i * SIZE, 0)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    strip([new_package(), open_package(), save_item(), delete_item(), insert_copy(), add_item(),
           extract_xml(), print_page(), about(), close_package()]).save(os.path.join(here, "101.png"))
    strip([editor(), tool()]).save(os.path.join(here, "108.png"))


if __name__ == "__main__":
    main()
