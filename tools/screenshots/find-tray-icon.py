#!/usr/bin/python3
"""Prints the screen centre of the program's tray icon from an `xwininfo -root -tree` dump:
the deepest small window below the tray host's window."""
import re
import sys

GEOMETRY = re.compile(r"^(\s*)0x[0-9a-f]+ (.*?): \(.*?\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)")

def main(path):
    inside, depth, best = False, None, None
    for line in open(path, encoding="utf-8", errors="replace"):
        m = GEOMETRY.match(line)
        if not m:
            continue
        indent = len(m.group(1))
        if '"panel"' in m.group(2) or "trayer" in m.group(2).lower():
            inside, depth = True, indent
            continue
        if inside and indent <= depth:
            inside = False
        w, h, x, y = (int(m.group(i)) for i in range(3, 7))
        if inside and 8 <= w <= 64 and 8 <= h <= 64:
            best = (x + w // 2, y + h // 2)
    print(*(best or (1250, 16)))

main(sys.argv[1])
