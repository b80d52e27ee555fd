#!/usr/bin/env python3
"""Writes the default alert sounds (resources/sounds/*.wav).

Each is a short chime of plain sine tones with a soft start and end, as
8-bit mono PCM at 11,025 samples a second, so the seven files together stay
small enough to live in the program's resources. The program writes them
into its settings folder at start-up when they are missing there.

Run from the repository's root:  python3 scripts/make-alert-sounds.py
"""
import math
import os
import struct
import sys

RATE = 11025
FADE_SECONDS = 0.012
GAP_SECONDS = 0.04

# File name -> notes (frequency in Hz, seconds). A frequency of 0 is a rest.
SOUNDS = {
    "Won.wav": [(523.25, 0.12), (659.25, 0.12), (783.99, 0.24)],
    "OutBid.wav": [(659.25, 0.14), (493.88, 0.26)],
    "ChangedBid.wav": [(880.0, 0.08), (0, 0.05), (880.0, 0.08)],
    "ChangedWatch.wav": [(698.46, 0.12)],
    "EndSoon.wav": [(1046.5, 0.07), (0, 0.04), (1046.5, 0.07), (0, 0.04), (1046.5, 0.07)],
    "EndSoonWatch.wav": [(783.99, 0.08), (0, 0.05), (783.99, 0.08)],
    "EndSoonNoBid.wav": [(392.0, 0.35)],
}


def tone(frequency, seconds):
    count = int(RATE * seconds)
    fade = max(1, int(RATE * FADE_SECONDS))
    samples = []
    for i in range(count):
        level = 0.0
        if frequency > 0:
            envelope = min(1.0, i / fade, (count - 1 - i) / fade)
            level = 0.6 * envelope * math.sin(2 * math.pi * frequency * i / RATE)
        samples.append(int(round(128 + 127 * level)))
    return samples


def wave_file(notes):
    samples = []
    for frequency, seconds in notes:
        samples += tone(frequency, seconds)
        samples += [128] * int(RATE * GAP_SECONDS)
    data = bytes(samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)  # PCM, mono, 8 bits
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    folder = os.path.join("resources", "sounds")
    if not os.path.isdir("resources"):
        sys.exit("run from the repository's root")
    os.makedirs(folder, exist_ok=True)
    for name, notes in SOUNDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(wave_file(notes))


if __name__ == "__main__":
    main()
