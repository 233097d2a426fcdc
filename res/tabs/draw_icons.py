#!/usr/bin/env python3
"""Drew the 16 x 16 tab images beside it (<strip>-<index>.png); not part of the build.

Run it from anywhere to draw them again: python3 res/tabs/draw_icons.py
Only the standard library is used, so it runs wherever Python does. Shapes are sampled 4 x 4
times per pixel so that round edges come out smooth while edges on whole pixels stay crisp.
"""

import math
import os
import struct
import zlib

SIZE = 16
SUB = 4

INK = (52, 52, 60)
PAPER = (250, 250, 246)
GREY = (150, 150, 158)
LIGHT = (205, 208, 214)
BLUE = (44, 104, 200)
SKY = (120, 176, 236)
GREEN = (46, 150, 70)
LEAF = (110, 196, 96)
RED = (200, 52, 44)
ORANGE = (234, 136, 32)
YELLOW = (244, 200, 48)
PURPLE = (128, 70, 176)
BROWN = (156, 104, 56)
TAN = (214, 172, 110)
TEAL = (24, 140, 150)


class Icon:
    def __init__(self):
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(SIZE)] for _ in range(SIZE)]

    def paint(self, inside, color, alpha=1.0):
        """Blends color over every pixel by the share of its samples for which inside(x, y) holds."""
        for py in range(SIZE):
            for px in range(SIZE):
                hits = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if inside(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB):
                            hits += 1
                if hits:
                    self.blend(px, py, color, alpha * hits / (SUB * SUB))

    def blend(self, x, y, color, a):
        r, g, b, da = self.px[y][x]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mix = [(c * a + d * da * (1 - a)) / oa for c, d in zip(color, (r, g, b))]
        self.px[y][x] = (mix[0], mix[1], mix[2], oa)

    # Shapes take the coordinates of pixel edges: rect(0, 0, 16, 16) is the whole icon.
    def rect(self, x0, y0, x1, y1, color, alpha=1.0):
        self.paint(lambda x, y: x0 <= x < x1 and y0 <= y < y1, color, alpha)

    def frame(self, x0, y0, x1, y1, fill, edge=INK):
        self.rect(x0, y0, x1, y1, edge)
        self.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill)

    def ellipse(self, cx, cy, rx, ry, color):
        self.paint(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, color)

    def disc(self, cx, cy, r, color, edge=None):
        if edge:
            self.ellipse(cx, cy, r, r, edge)
            r -= 1
        self.ellipse(cx, cy, r, r, color)

    def ring(self, cx, cy, r, width, color):
        self.paint(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2, color)

    def line(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
            return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2

        self.paint(inside, color)

    def polygon(self, points, color):
        def inside(x, y):
            odd = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    odd = not odd
            return odd

        self.paint(inside, color)

    def text(self, x, y, letters, color):
        """Writes in the 3 x 5 pixel font below, one blank column between letters."""
        for letter in letters:
            rows = FONT[letter]
            for dy, row in enumerate(rows):
                for dx, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + dx, y + dy, x + dx + 1, y + dy + 1, color)
            x += len(rows[0]) + 1

    def save(self, path):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes((round(r), round(g), round(b), round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as out:
            out.write(png)


FONT = {
    "A": ["###", "#.#", "###", "#.#", "#.#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "F": ["###", "#..", "##.", "#..", "#.."],
    "G": ["###", "#..", "#.#", "#.#", "###"],
    "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "J": ["..#", "..#", "..#", "#.#", "###"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#.#", "###", "###", "#.#", "#.#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "+": ["...", ".#.", "###", ".#.", "..."],
    "-": ["...", "...", "###", "...", "..."],
    "=": ["...", "###", "...", "###", "..."],
    "f": [".##", ".#.", "###", ".#.", ".#."],
}


# Pieces that several icons share.
def page(icon, x0=2, y0=0, x1=14, y1=16, fill=PAPER):
    """A sheet with its top right corner folded."""
    fold = 4
    icon.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], INK)
    icon.polygon([(x0 + 1, y0 + 1), (x1 - fold, y0 + 1), (x1 - 1, y0 + fold),
                  (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)], fill)
    icon.polygon([(x1 - fold, y0), (x1, y0 + fold), (x1 - fold, y0 + fold)], GREY)


def list_rows(icon, rows, bullet=BLUE):
    for i, y in enumerate(rows):
        icon.rect(2, y, 4, y + 2, bullet)
        icon.rect(5, y, 14 if i % 2 == 0 else 12, y + 2, INK)


def floppy(icon):
    icon.polygon([(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)], INK)
    icon.polygon([(2, 2), (12.5, 2), (14, 3.5), (14, 14), (2, 14)], BLUE)
    icon.rect(4, 2, 11, 6, LIGHT)
    icon.rect(8, 3, 10, 5, INK)
    icon.rect(4, 9, 12, 14, PAPER)
    icon.rect(5, 10, 11, 11, GREY)
    icon.rect(5, 12, 11, 13, GREY)


def flowchart(icon):
    icon.line(8, 4, 8, 12, 1.2, INK)
    icon.line(4, 9, 12, 9, 1.2, INK)
    icon.line(4, 9, 4, 12, 1.2, INK)
    icon.line(12, 9, 12, 12, 1.2, INK)
    icon.frame(5, 1, 11, 6, YELLOW)
    icon.frame(1, 11, 7, 16, SKY)
    icon.frame(9, 11, 15, 16, LEAF)


# The icons, one function per tab.
def plugin(icon):
    # A jigsaw piece: a body with a knob on the top and on the right.
    body = GREEN
    icon.rect(1, 5, 12, 15, INK)
    icon.disc(6.5, 4, 2.6, INK)
    icon.disc(12.5, 10, 2.6, INK)
    icon.rect(2, 6, 11, 14, body)
    icon.disc(6.5, 4, 1.6, body)
    icon.disc(12.5, 10, 1.6, body)
    icon.rect(3, 7, 5, 9, LEAF)


def hexa(icon):
    icon.frame(0, 0, 16, 16, PAPER)
    icon.text(4, 2, "0F", BLUE)
    icon.text(4, 9, "A3", RED)
    icon.rect(1, 7.5, 15, 8.5, LIGHT)


def resource(icon):
    # A parcel: the item inside a package.
    icon.polygon([(8, 1), (15, 4), (15, 12), (8, 15), (1, 12), (1, 4)], INK)
    icon.polygon([(8, 2.2), (14, 4.6), (8, 7), (2, 4.6)], TAN)
    icon.polygon([(2, 5.6), (7.5, 7.9), (7.5, 13.8), (2, 11.5)], BROWN)
    icon.polygon([(8.5, 7.9), (14, 5.6), (14, 11.5), (8.5, 13.8)], (188, 134, 80))
    icon.line(5, 3.4, 11, 5.8, 1.2, PAPER)


def convertor(icon):
    # Two arrows turning into each other.
    def arc(upper):
        return lambda x, y: abs(math.hypot(x - 8, y - 8) - 5) <= 0.9 and (y < 8) == upper

    icon.paint(arc(True), BLUE)
    icon.polygon([(10.2, 7), (15.8, 7), (13, 10.8)], BLUE)
    icon.paint(arc(False), ORANGE)
    icon.polygon([(0.2, 9), (5.8, 9), (3, 5.2)], ORANGE)


def log(icon):
    page(icon)
    for y in (5, 8, 11):
        icon.rect(4, y, 6, y + 1, GREY)
        icon.rect(7, y, 12, y + 1, INK)
    icon.line(9, 15, 15, 9, 2, ORANGE)
    icon.line(8.5, 15.5, 9.5, 14.5, 1.2, INK)


def default_list(icon):
    icon.frame(0, 0, 16, 16, PAPER)
    icon.rect(1, 1, 15, 4, LIGHT)
    icon.rect(6, 1, 7, 15, LIGHT)
    for y in (5, 8, 11):
        icon.rect(2, y, 5, y + 2, BLUE)
        icon.rect(8, y, 14 if y != 8 else 12, y + 2, INK)


def str_text(icon):
    page(icon, 1, 0, 15, 16)
    icon.rect(3, 3, 9, 4, GREY)
    icon.text(2, 6, "STR", BLUE)
    icon.rect(3, 12, 13, 13, GREY)


def img(icon):
    icon.frame(0, 2, 16, 14, SKY)
    icon.disc(11.5, 5.5, 1.6, YELLOW)
    icon.polygon([(1, 13), (6, 6), (11, 13)], GREEN)
    icon.polygon([(7, 13), (11, 9), (15, 13)], LEAF)


def default(icon):
    page(icon)
    for y in (4, 7, 10, 13):
        icon.rect(4, y, 12 if y != 13 else 9, y + 1, GREY)


def glob(icon):
    lines = (30, 74, 150)
    icon.disc(8, 8, 7.5, SKY, INK)
    icon.polygon([(3, 4), (6.5, 3), (7, 7), (4, 8.5), (2.5, 7)], GREEN)
    icon.polygon([(9.5, 9), (13.5, 9.5), (11.5, 13.5)], GREEN)
    icon.paint(lambda x, y: abs(((x - 8) / 3.2) ** 2 + ((y - 8) / 6.5) ** 2 - 1) < 0.2, lines)
    icon.rect(1.5, 7.5, 14.5, 8.5, lines)


def xml(icon):
    icon.line(5, 4, 1.5, 8, 2, BLUE)
    icon.line(1.5, 8, 5, 12, 2, BLUE)
    icon.line(11, 4, 14.5, 8, 2, BLUE)
    icon.line(14.5, 8, 11, 12, 2, BLUE)
    icon.line(9.5, 2.5, 6.5, 13.5, 1.6, ORANGE)


def objd(icon):
    # A cube: the object that the definition describes.
    icon.polygon([(8, 1), (15, 4.5), (15, 12), (8, 15.5), (1, 12), (1, 4.5)], INK)
    icon.polygon([(8, 2.2), (14, 5), (8, 7.8), (2, 5)], SKY)
    icon.polygon([(2, 6), (7.5, 8.7), (7.5, 14.3), (2, 11.5)], BLUE)
    icon.polygon([(8.5, 8.7), (14, 6), (14, 11.5), (8.5, 14.3)], (30, 74, 150))


def objf(icon):
    # The functions of an object: a small cube and an f.
    icon.polygon([(5, 6.5), (10, 9), (10, 14), (5, 16), (0, 14), (0, 9)], INK)
    icon.polygon([(5, 7.6), (9, 9.6), (5, 11.6), (1, 9.6)], SKY)
    icon.polygon([(1, 10.5), (4.5, 12.3), (4.5, 14.8), (1, 13.3)], BLUE)
    icon.polygon([(5.5, 12.3), (9, 10.5), (9, 13.3), (5.5, 14.8)], (30, 74, 150))
    icon.rect(11, 2, 13, 12, PURPLE)
    icon.rect(12, 1, 15, 3, PURPLE)
    icon.rect(9, 4, 15, 6, PURPLE)


def clst(icon):
    # A catalogue: cards stacked on each other.
    for i, color in enumerate((LIGHT, SKY, PAPER)):
        x = 1 + 2 * i
        y = 1 + 3 * i
        icon.frame(x, y, x + 11, y + 9, color)
    icon.text(6, 9, "CL", BLUE)


def list_view(icon):
    list_rows(icon, (1, 5, 9, 13))


def tree(icon):
    icon.line(3.5, 4, 3.5, 13, 1, GREY)
    icon.line(3.5, 8.5, 8, 8.5, 1, GREY)
    icon.line(3.5, 13.5, 8, 13.5, 1, GREY)
    icon.frame(1, 1, 6, 5, YELLOW)
    icon.frame(7, 6, 12, 11, LEAF)
    icon.frame(7, 11, 12, 16, LEAF)
    icon.rect(8, 2, 15, 4, INK)


def label(icon):
    # A price tag hanging from its hole.
    icon.polygon([(1, 8), (7, 2), (15, 2), (15, 14), (7, 14)], INK)
    icon.polygon([(2.4, 8), (7.4, 3), (14, 3), (14, 13), (7.4, 13)], YELLOW)
    icon.disc(6.5, 8, 1.3, INK)
    icon.rect(9, 7, 13, 8, BROWN)
    icon.rect(9, 9, 12, 10, BROWN)


def guid(icon):
    # A bar code: a number that tells one thing from every other.
    icon.frame(0, 2, 16, 14, PAPER)
    x = 2
    for width in (1, 2, 1, 1, 2, 1, 2, 1):
        icon.rect(x, 4, x + width, 12, INK)
        x += width + 1
    icon.rect(2, 12, 14, 13, PAPER)


def category(icon):
    # Things sorted into kinds: a folder with coloured tabs.
    icon.polygon([(0, 3), (6, 3), (7.5, 5), (16, 5), (16, 15), (0, 15)], INK)
    icon.polygon([(1, 4), (5.6, 4), (7, 6), (15, 6), (15, 14), (1, 14)], YELLOW)
    icon.disc(4.5, 10.5, 2, RED)
    icon.polygon([(8, 12.5), (10, 8.5), (12, 12.5)], BLUE)
    icon.rect(12, 8, 14, 10, GREEN)


def data(icon):
    # A database drum.
    icon.rect(2, 3, 14, 13, INK)
    icon.ellipse(8, 13, 6, 2.5, INK)
    icon.rect(3, 3, 13, 13, TEAL)
    icon.ellipse(8, 13, 5, 1.5, TEAL)
    icon.ellipse(8, 3, 6, 2.5, INK)
    icon.ellipse(8, 3, 5, 1.5, (120, 206, 210))
    icon.paint(lambda x, y: 3 <= x < 13 and abs(y - 8 - 1.5 * math.sqrt(max(0.0, 1 - ((x - 8) / 5) ** 2))) < 0.5,
               (14, 96, 104))


def item(icon):
    # One row picked out of a list.
    icon.frame(0, 1, 16, 15, PAPER)
    for y in (3, 11):
        icon.rect(2, y, 13, y + 2, GREY)
    icon.rect(1, 6, 15, 10, BLUE)
    icon.rect(3, 7.5, 12, 8.5, PAPER)


def calculator(icon):
    icon.frame(2, 0, 14, 16, GREY)
    icon.rect(4, 2, 12, 6, (196, 224, 176))
    icon.rect(8, 3, 11, 5, INK)
    for row in range(3):
        for col in range(3):
            color = ORANGE if col == 2 else PAPER
            icon.rect(4 + 3 * col, 7 + 3 * row, 6 + 3 * col, 9 + 3 * row, color)


def bits(icon):
    # Four bits as cells, set or clear, above their binary digits.
    for i, digit in enumerate("1011"):
        x = 1 + 4 * i
        if digit == "1":
            icon.rect(x, 2, x + 3, 7, BLUE)
        else:
            icon.frame(x, 2, x + 3, 7, PAPER, GREY)
        icon.text(x, 10, digit, INK)


def scan_diff(icon):
    # Two sheets and a magnifier over where they differ.
    icon.frame(0, 0, 8, 11, PAPER)
    icon.frame(5, 3, 13, 14, PAPER)
    for y in (3, 5, 7):
        icon.rect(1.5, y, 4.5, y + 1, GREY)
    icon.rect(6.5, 6, 11.5, 7, RED)
    icon.rect(6.5, 8, 11.5, 9, GREY)
    icon.line(11, 11, 15, 15, 2.2, BROWN)
    icon.ring(9, 9, 3, 1.4, INK)
    icon.disc(9, 9, 2.3, SKY)


def skintone(icon):
    # A face among the swatches of skin colours.
    for i, tone in enumerate(((250, 220, 190), (222, 172, 126), (164, 112, 72), (94, 60, 38))):
        icon.rect(4 * i, 12, 4 * i + 4, 16, tone)
    icon.disc(8, 6, 5.5, (222, 172, 126), INK)
    icon.rect(5.5, 4.5, 7, 6, INK)
    icon.rect(9, 4.5, 10.5, 6, INK)
    icon.paint(lambda x, y: abs(math.hypot(x - 8, y - 6.5) - 2.6) < 0.5 and y > 7.6, INK)


def dumper(icon):
    # A package emptied out: an arrow down out of an open box.
    icon.polygon([(1, 7), (15, 7), (13, 15), (3, 15)], INK)
    icon.polygon([(2.3, 8), (13.7, 8), (12.2, 14), (3.8, 14)], TAN)
    icon.rect(6.5, 0, 9.5, 7, RED)
    icon.polygon([(3.5, 6), (12.5, 6), (8, 11)], RED)


def map_icon(icon):
    # A folded map with a pin.
    icon.polygon([(0, 3), (5, 1), (11, 3), (16, 1), (16, 13), (11, 15), (5, 13), (0, 15)], INK)
    icon.polygon([(1, 3.7), (4.5, 2.3), (4.5, 12.3), (1, 13.7)], (224, 214, 170))
    icon.polygon([(5.5, 2.3), (10.5, 3.8), (10.5, 13.8), (5.5, 12.3)], (196, 226, 170))
    icon.polygon([(11.5, 3.8), (15, 2.3), (15, 12.3), (11.5, 13.7)], (224, 214, 170))
    icon.line(2, 10, 13, 6, 1, BLUE)
    icon.polygon([(5.2, 6), (10.8, 6), (8, 11)], RED)
    icon.disc(8, 5, 2.8, RED)
    icon.disc(8, 5, 1.1, PAPER)


def parser(icon):
    # Braces around the parts a text was split into.
    icon.line(5, 2, 3.5, 3.5, 1.3, PURPLE)
    icon.line(3.5, 3.5, 3.5, 6.5, 1.3, PURPLE)
    icon.line(3.5, 6.5, 1.5, 8, 1.3, PURPLE)
    icon.line(1.5, 8, 3.5, 9.5, 1.3, PURPLE)
    icon.line(3.5, 9.5, 3.5, 12.5, 1.3, PURPLE)
    icon.line(3.5, 12.5, 5, 14, 1.3, PURPLE)
    icon.line(11, 2, 12.5, 3.5, 1.3, PURPLE)
    icon.line(12.5, 3.5, 12.5, 6.5, 1.3, PURPLE)
    icon.line(12.5, 6.5, 14.5, 8, 1.3, PURPLE)
    icon.line(14.5, 8, 12.5, 9.5, 1.3, PURPLE)
    icon.line(12.5, 9.5, 12.5, 12.5, 1.3, PURPLE)
    icon.line(12.5, 12.5, 11, 14, 1.3, PURPLE)
    icon.rect(6, 5, 10, 7, BLUE)
    icon.rect(6, 9, 8, 11, ORANGE)
    icon.rect(9, 9, 10, 11, GREEN)


def dna_fixer(icon):
    # A double helix.
    def strand(phase, color):
        def inside(x, y):
            return abs(x - (8 + 4.5 * math.sin(y * 0.55 + phase))) <= 0.9 and 1 <= y < 15
        icon.paint(inside, color)

    for y in (2.5, 5.5, 8.5, 11.5, 14):
        a = 8 + 4.5 * math.sin(y * 0.55)
        b = 8 + 4.5 * math.sin(y * 0.55 + math.pi)
        icon.line(a, y, b, y, 0.9, GREY)
    strand(math.pi, RED)
    strand(0, BLUE)


STRIPS = {
    106: [plugin, hexa, resource, convertor, log],
    112: [default_list, str_text, img, default, glob, xml, flowchart, objd, objf, clst],
    114: [list_view, tree, label],
    613: [guid, category, data],
    110: [item, floppy],
    115: [calculator, bits],
    109: [scan_diff, skintone, dumper, map_icon, parser, dna_fixer],
    872: [floppy, flowchart],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for strip, drawers in STRIPS.items():
        for index, draw in enumerate(drawers):
            icon = Icon()
            draw(icon)
            icon.save(os.path.join(here, "%d-%d.png" % (strip, index)))


if __name__ == "__main__":
    main()
