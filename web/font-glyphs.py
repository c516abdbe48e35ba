#!/usr/bin/env python3
"""Prints the code points the game's screens can show, for cutting the fonts down: printable
ASCII and Latin-1, and every other character written in the given folders' text files (the
screens' texts live in the code, the tables and the data assets).

usage: font-glyphs.py DIR...   (prints U+XXXX,U+YYYY,... on one line)
"""
import os
import sys

SUFFIXES = ('.cpp', '.h', '.json', '.txt', '.tsv', '.csv')
points = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
points |= {0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2013, 0x2014, 0x20AC, 0xFFFD}
for top in sys.argv[1:]:
    for folder, _, files in os.walk(top):
        for name in files:
            if not name.endswith(SUFFIXES):
                continue
            with open(os.path.join(folder, name), encoding='utf-8', errors='ignore') as f:
                points |= {ord(c) for c in f.read() if ord(c) > 0x7F and c.isprintable()}
print(','.join('U+%04X' % p for p in sorted(points)))
