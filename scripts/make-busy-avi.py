#!/usr/bin/env python3
"""Writes the import progress dialog's busy animation (resources/imports/busy.avi).

The common animation control plays only uncompressed or RLE8 DIB clips
without sound, so the clip is one 'vids' stream of 8-bit uncompressed frames
with a palette, an index and nothing else.

The picture is a row of eight small blocks; one of them is lit and moves
from left to right, the two before it fade behind. The top-left pixel is the
background: the control, asked for a transparent background, treats its
colour as see-through.

Run from the repository's root:  python3 scripts/make-busy-avi.py
"""
import os
import struct
import sys

WIDTH = 112  # a multiple of 4: DIB rows need no padding
HEIGHT = 16
BLOCKS = 8
BLOCK_WIDTH = 10
BLOCK_GAP = 4
BLOCK_LEFT = 2
BLOCK_TOP = 3  # counted from the top of the picture
BLOCK_HEIGHT = 10
FRAME_MICROSECONDS = 100000

# Palette indexes and their colours (red, green, blue).
BACKGROUND, IDLE, FADED, HALF, LIT = range(5)
COLOURS = {
    BACKGROUND: (240, 240, 240),
    IDLE: (200, 208, 220),
    FADED: (150, 180, 225),
    HALF: (70, 130, 210),
    LIT: (0, 84, 190),
}


def frame_pixels(frame):
    """The frame's rows from the top, one palette index a pixel."""
    rows = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    for block in range(BLOCKS):
        behind = (frame - block) % BLOCKS
        shade = {0: LIT, 1: HALF, 2: FADED}.get(behind, IDLE)
        left = BLOCK_LEFT + block * (BLOCK_WIDTH + BLOCK_GAP)
        for y in range(BLOCK_TOP, BLOCK_TOP + BLOCK_HEIGHT):
            for x in range(left, left + BLOCK_WIDTH):
                rows[y][x] = shade
    return rows


def frame_bytes(frame):
    # Bottom-up rows, as a DIB with a positive height stores them.
    return b"".join(bytes(row) for row in reversed(frame_pixels(frame)))


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def build():
    frames = [frame_bytes(f) for f in range(BLOCKS)]
    frame_size = len(frames[0])
    avih = struct.pack(
        "<14I",
        FRAME_MICROSECONDS,
        frame_size * 1000000 // FRAME_MICROSECONDS,
        0,  # padding granularity
        0x10,  # AVIF_HASINDEX
        len(frames),
        0,  # initial frames
        1,  # streams
        frame_size,
        WIDTH,
        HEIGHT,
        0, 0, 0, 0)
    strh = struct.pack(
        "<4s4sIHHIIIIIIiI4h",
        b"vids",
        b"DIB ",
        0,  # flags
        0,  # priority
        0,  # language
        0,  # initial frames
        FRAME_MICROSECONDS,  # scale
        1000000,  # rate: scale / rate seconds a frame
        0,  # start
        len(frames),
        frame_size,
        -1,  # quality: default
        0,  # sample size: frames vary
        0, 0, WIDTH, HEIGHT)
    palette = b"".join(struct.pack("<BBBB", *reversed(COLOURS[i]), 0) if i in COLOURS else b"\0\0\0\0"
                       for i in range(256))
    strf = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, frame_size, 0, 0, 0, 0) + palette
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)

    movi_body = b""
    index = b""
    for data in frames:
        # Index offsets count from the 'movi' type code.
        offset = 4 + len(movi_body)
        movi_body += chunk(b"00db", data)
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))  # AVIIF_KEYFRAME
    movi = riff_list(b"LIST", b"movi", movi_body)
    return riff_list(b"RIFF", b"AVI ", hdrl + movi + chunk(b"idx1", index))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(root, "resources", "imports", "busy.avi")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    data = build()
    with open(target, "wb") as out:
        out.write(data)
    sys.stdout.write("%s: %d bytes, %d frames of %dx%d\n" % (target, len(data), BLOCKS, WIDTH, HEIGHT))


if __name__ == "__main__":
    main()
