#!/usr/bin/env python3
"""Draws the main window's pictures: the button bar and image button icons,
the hand cursor, the bid group and state image strip and the version
comparison picture. The files are kept in the repository; run this again only
to change them (the JPEG needs cjpeg from libjpeg-turbo-progs)."""
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
TEAL = (0, 128, 128)


class Canvas:
    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def disc(self, cx, cy, r, c, inner=-1.0):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if inner < d <= r:
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(width):
                for dy in range(width):
                    self.set(x + dx, y + dy, c)

    def triangle_down(self, cx, top, half, c):
        for i in range(half + 1):
            for x in range(cx - half + i, cx + half - i + 1):
                self.set(x, top + i, c)

    def triangle_up(self, cx, bottom, half, c):
        for i in range(half + 1):
            for x in range(cx - half + i, cx + half - i + 1):
                self.set(x, bottom - i, c)


def write_ico(path, canvas, cursor_hotspot=None):
    """A one-image 32-bit icon (or cursor, with a hot spot) with its mask."""
    w, h = canvas.w, canvas.h
    xor = bytearray()
    for y in reversed(range(h)):
        for x in range(w):
            c = canvas.px[y][x]
            xor += bytes((c[2], c[1], c[0], 255)) if c is not None else bytes(4)
    row = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(h)):
        bits = bytearray(row)
        for x in range(w):
            if canvas.px[y][x] is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    kind = 2 if cursor_hotspot else 1
    hx, hy = cursor_hotspot if cursor_hotspot else (1, 32)
    directory = struct.pack('<BBBBHHII', w, h, 0, 0, hx, hy, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, kind, 1) + directory + image)


def write_bmp(path, canvas, background):
    w, h = canvas.w, canvas.h
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(h)):
        line = bytearray()
        for x in range(w):
            c = canvas.px[y][x] or background
            line += bytes((c[2], c[1], c[0]))
        data += line + bytes(row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 14 + len(header)))
        f.write(header + data)


def icon(draw):
    c = Canvas(16, 16)
    draw(c)
    return c


GREEN, RED, BLUE, GREY, DARK = (0, 150, 60), (200, 30, 30), (30, 90, 200), (110, 110, 110), (40, 40, 40)
ORANGE, WHITE, YELLOW = (230, 130, 0), (255, 255, 255), (240, 200, 40)


def bid(c):  # a gavel head on its handle
    c.rect(2, 2, 9, 6, GREEN)
    c.line(6, 6, 13, 13, DARK, 2)


def cancel(c):
    c.line(3, 3, 12, 12, RED, 2)
    c.line(12, 3, 3, 12, RED, 2)


def refresh(c):
    c.disc(7.5, 7.5, 6.5, BLUE, 4.0)
    c.rect(9, 0, 15, 6, None)
    c.triangle_down(12, 4, 3, BLUE)


def delete(c):
    c.rect(3, 4, 12, 14, GREY)
    c.rect(2, 2, 13, 3, DARK)
    for x in (5, 8, 10):
        c.line(x, 6, x, 12, WHITE)


def import_(c):
    c.rect(6, 1, 9, 8, BLUE)
    c.triangle_down(7, 8, 5, BLUE)
    c.rect(2, 13, 13, 14, DARK)


def clock(c):
    c.disc(7.5, 7.5, 7, DARK, 5.6)
    c.disc(7.5, 7.5, 5.6, WHITE)
    c.line(7, 7, 7, 3, DARK)
    c.line(7, 7, 10, 9, DARK)


def options(c):
    c.disc(7.5, 7.5, 7, GREY, 2.5)
    for (x, y) in ((7, 0), (7, 14), (0, 7), (14, 7)):
        c.rect(x, y, x + 1, y + 1, None)


def update(c):
    c.triangle_up(7, 7, 6, GREEN)
    c.rect(5, 7, 10, 14, GREEN)


def web_sync(colour):
    def draw(c):
        c.disc(7.5, 7.5, 7, colour, 5.5)
        c.triangle_down(3, 6, 3, colour)
        c.triangle_up(12, 9, 3, colour)
    return draw


def log(colour):
    def draw(c):
        c.rect(2, 1, 13, 14, WHITE)
        c.frame(2, 1, 13, 14, colour)
        for y in (4, 7, 10):
            c.line(4, y, 11, y, colour)
    return draw


def browser(colour):
    def draw(c):
        c.disc(7.5, 7.5, 7, colour)
        c.line(7, 1, 7, 14, WHITE)
        c.line(1, 7, 14, 7, WHITE)
        c.disc(7.5, 7.5, 4.5, WHITE, 3.6)
    return draw


def details(colour):
    def draw(c):
        c.disc(7.5, 7.5, 7, colour)
        c.rect(7, 3, 8, 4, WHITE)
        c.rect(7, 6, 8, 12, WHITE)
    return draw


def pictures(c):
    c.rect(1, 2, 14, 13, (150, 200, 250))
    c.frame(1, 2, 14, 13, DARK)
    c.triangle_up(6, 12, 5, GREEN)
    c.disc(11, 5.5, 1.6, YELLOW)


def clear(c):
    c.line(4, 4, 11, 11, GREY, 2)
    c.line(11, 4, 4, 11, GREY, 2)


def drop(colour):
    def draw(c):
        c.triangle_down(7, 6, 4, colour)
    return draw


def find(c):
    c.disc(6, 6, 5, DARK, 3.4)
    c.line(9, 9, 13, 13, DARK, 2)


def glyph(rows, colour, left=0, top=0):
    """Draws a picture given as rows of text: '#' is the colour, the rest is
    left alone."""
    def draw(c):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch == '#':
                    c.set(left + x, top + y, colour)
    return draw


def notes(c):  # a page with lines and a pencil across it
    c.rect(2, 1, 11, 14, WHITE)
    c.frame(2, 1, 11, 14, DARK)
    for y in (4, 7, 10):
        c.line(4, y, 9, y, GREY)
    c.line(14, 3, 7, 12, ORANGE, 2)
    c.set(6, 13, DARK)


def bell(colour, mark=None):
    def draw(c):
        c.disc(7.5, 6.5, 4.5, colour)
        c.rect(3, 6, 12, 11, colour)
        c.rect(1, 11, 14, 12, colour)
        c.frame(1, 11, 14, 12, DARK)
        c.rect(6, 13, 9, 14, DARK)
        c.rect(7, 0, 8, 1, DARK)
        if mark:
            c.disc(12, 3, 2.6, mark)
    return draw


def reserve(c):  # a red "no entry" sign
    c.disc(7.5, 7.5, 7, RED)
    c.rect(3, 6, 12, 9, WHITE)


QUESTION = [
    '..####..',
    '.##..##.',
    '.....##.',
    '....##..',
    '...##...',
    '...##...',
    '........',
    '...##...',
    '...##...',
]


def unknown_bidder(c):
    c.disc(7.5, 7.5, 7, BLUE)
    glyph(QUESTION, WHITE, 4, 3)(c)


def group_properties(c):  # the group folder with a gear on it
    c.rect(1, 4, 12, 12, YELLOW)
    c.rect(1, 2, 6, 4, YELLOW)
    c.frame(1, 4, 12, 12, DARK)
    c.disc(11.5, 11.5, 4, GREY, 1.6)
    for (x, y) in ((11, 7), (11, 15), (7, 11), (15, 11)):
        c.set(x, y, None)


def price_history(c):  # axes and a rising line
    c.rect(1, 1, 14, 14, WHITE)
    c.line(2, 2, 2, 13, DARK)
    c.line(2, 13, 13, 13, DARK)
    c.line(4, 11, 7, 7, GREEN)
    c.line(7, 7, 9, 9, GREEN)
    c.line(9, 9, 13, 3, GREEN)


def refreshing(c):
    c.disc(7.5, 7.5, 6.5, ORANGE, 4.0)
    c.rect(9, 0, 15, 6, None)
    c.triangle_down(12, 4, 3, ORANGE)
    c.disc(7.5, 7.5, 1.5, ORANGE)


DOLLAR = [
    '...##...',
    '.######.',
    '##.##...',
    '##.##...',
    '.#####..',
    '...####.',
    '...##.##',
    '...##.##',
    '######..',
    '...##...',
]


def currency(c):
    glyph(DOLLAR, GREEN, 4, 3)(c)


LETTER_P = [
    '#####.',
    '##..##',
    '##..##',
    '#####.',
    '##....',
    '##....',
    '##....',
]


def paypal(c):  # a white P on a blue card
    c.rect(1, 2, 14, 13, BLUE)
    glyph(LETTER_P, WHITE, 5, 4)(c)


def arrow(pointing_left):
    def draw(c):
        for i in range(6):
            x = 4 + i if pointing_left else 11 - i
            c.line(x, 7 - i, x, 8 + i, BLUE)
    return draw


ICONS = {
    143: web_sync(BLUE), 145: options, 152: drop(DARK), 159: delete, 161: refresh, 163: clock,
    169: drop(GREY), 176: cancel, 179: bid, 180: import_, 187: update, 198: pictures, 203: browser(BLUE),
    208: log(DARK), 212: clear, 213: details(DARK), 217: web_sync(ORANGE), 312: browser(DARK),
    441: find, 444: log(BLUE), 445: details(BLUE),
    # The detail pane's and the item dialog's small buttons.
    149: group_properties, 168: bell(GREY), 177: bell(YELLOW, RED), 207: currency, 222: notes,
    225: web_sync(RED), 226: price_history, 243: refreshing, 324: reserve, 447: unknown_bidder,
    451: arrow(True), 452: arrow(False), 453: paypal,
}


def hand_cursor():
    c = Canvas(32, 32)
    outline, fill = (0, 0, 0), WHITE
    c.rect(5, 0, 8, 10, outline)        # the pointing finger
    c.rect(6, 1, 7, 10, fill)
    c.rect(8, 8, 17, 21, outline)       # the knuckles and the palm
    c.rect(2, 11, 17, 21, outline)
    c.rect(3, 12, 16, 20, fill)
    c.rect(6, 9, 7, 12, fill)
    c.rect(9, 9, 16, 12, fill)
    c.line(10, 8, 10, 12, outline)
    c.line(13, 8, 13, 12, outline)
    return c


def state_strip():
    """72 images: the group pane's group, add, properties, delete and
    drop-down marks, then one coloured dot per auction state image."""
    count = 72
    c = Canvas(16 * count, 16)

    def cell(i, draw):
        sub = icon(draw)
        for y in range(16):
            for x in range(16):
                if sub.px[y][x] is not None:
                    c.set(16 * i + x, y, sub.px[y][x])

    cell(0, lambda s: (s.rect(2, 5, 13, 12, YELLOW), s.rect(2, 3, 7, 5, YELLOW), s.frame(2, 5, 13, 12, DARK)))
    cell(1, lambda s: (s.rect(7, 2, 8, 13, GREEN), s.rect(2, 7, 13, 8, GREEN)))
    cell(2, options)
    cell(3, cancel)
    cell(4, drop(DARK))
    hues = [GREEN, RED, BLUE, ORANGE, GREY, (150, 60, 180), (0, 160, 160), YELLOW]
    for i in range(5, count):
        colour = hues[i % len(hues)]
        cell(i, lambda s, colour=colour: s.disc(7.5, 7.5, 5, colour))
    return c


def compare_picture():
    """24 x 22: two version boxes side by side on blue, for cjpeg."""
    w, h = 24, 22
    c = Canvas(w, h, (30, 90, 200))
    c.rect(3, 5, 10, 16, WHITE)
    c.rect(13, 5, 20, 16, YELLOW)
    return c


def main():
    for number, draw in ICONS.items():
        write_ico(os.path.join(HERE, 'icon_%d.ico' % number), icon(draw))
    write_ico(os.path.join(HERE, 'hand.cur'), hand_cursor(), cursor_hotspot=(6, 0))
    write_bmp(os.path.join(HERE, 'group_states.bmp'), state_strip(), TEAL)
    picture = compare_picture()
    ppm = b'P6 %d %d 255\n' % (picture.w, picture.h) + b''.join(
        bytes(picture.px[y][x]) for y in range(picture.h) for x in range(picture.w))
    with open(os.path.join(HERE, 'compare.jpg'), 'wb') as out:
        subprocess.run(['cjpeg', '-quality', '90'], input=ppm, stdout=out, check=True)


if __name__ == '__main__':
    main()
