#!/usr/bin/env python3
"""Writes the example colour maps into examples/ (or the directory given as the argument).

Each map is 256 registers of 6-bit DAC levels, written as the program writes a .MAP file:
the level times 4, each value followed by two blanks, lines ended by CR LF.
"""

import math
import pathlib
import sys


def gradient(stops):
    """Linear blend between (register, (red, green, blue)) stops; the first at 0, the last at 255."""
    levels = []
    for i in range(256):
        for (start, low), (end, high) in zip(stops, stops[1:]):
            if start <= i <= end:
                t = (i - start) / (end - start)
                levels.append(tuple(round(a + (b - a) * t) for a, b in zip(low, high)))
                break
    return levels


def rainbow():
    """Three cosine waves a third of a turn apart: smooth, and register 255 runs on into 0."""
    levels = []
    for i in range(256):
        angle = 2 * math.pi * i / 256
        levels.append(tuple(round(31.5 + 31.5 * math.cos(angle - k * 2 * math.pi / 3))
                            for k in range(3)))
    return levels


MAPS = {
    "FIRE.MAP": gradient([(0, (0, 0, 0)), (64, (44, 0, 0)), (112, (63, 14, 0)),
                          (160, (63, 38, 0)), (208, (63, 63, 10)), (255, (63, 63, 63))]),
    "OCEAN.MAP": gradient([(0, (0, 0, 8)), (96, (0, 10, 40)), (176, (0, 42, 56)),
                           (224, (20, 60, 63)), (255, (63, 63, 63))]),
    "RAINBOW.MAP": rainbow(),
    "GREY.MAP": [(i // 4,) * 3 for i in range(256)],
    "SUNSET.MAP": gradient([(0, (4, 0, 16)), (80, (34, 0, 34)), (150, (60, 14, 10)),
                            (210, (63, 40, 0)), (255, (63, 60, 34))]),
    "ICE.MAP": gradient([(0, (0, 0, 0)), (96, (8, 16, 40)), (176, (24, 44, 60)),
                         (255, (63, 63, 63))]),
}


def map_text(levels):
    assert len(levels) == 256
    lines = []
    for rgb in levels:
        assert all(0 <= level <= 63 for level in rgb), rgb
        lines.append("".join(f"{level * 4}  " for level in rgb) + "\r\n")
    return "".join(lines)


def main():
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "examples"
    target.mkdir(parents=True, exist_ok=True)
    for name, levels in MAPS.items():
        (target / name).write_bytes(map_text(levels).encode("ascii"))
        print(target / name)


if __name__ == "__main__":
    main()
