#!/usr/bin/python3
"""Writes a copy of AR PL UMing CN that Wine draws like small Song text on
Windows: up to SMALLEST_SMOOTHED - 1 pixels per em without grey smoothing, from
the font's own hand-made bitmaps, and smoothed above.

  crisp-song-font.py SOURCE.ttc OUT.ttf FAMILY

Two tables change. Wine smooths at a size only when the font's `gasp' table
asks for it there. And the face gets a (do-nothing) pre-program: a face
without any makes FreeType's automatic hinter measure it, which narrows many
Latin letters by a pixel at 11 to 16 pixels, while the bitmaps Wine then draws
keep their full width, so a box sized by the measure cuts off its text's end.
With a pre-program the measure is the rounded design width, the bitmaps' own.
"""

import sys

from fontTools.ttLib import TTCollection, newTable
from fontTools.ttLib.tables import ttProgram

# 96 dpi draws 9-point text at 12 pixels and 8-point text at 11; 144 dpi at 18
# and 16.
SMALLEST_SMOOTHED = 16

GASP_GRIDFIT = 0x0001
GASP_DOGRAY = 0x0002


def main():
    source, out, family = sys.argv[1:4]
    font = TTCollection(source, lazy=True).fonts[0]  # the CN face

    gasp = newTable("gasp")
    gasp.version = 0
    gasp.gaspRange = {SMALLEST_SMOOTHED - 1: GASP_GRIDFIT, 0xFFFF: GASP_DOGRAY}
    font["gasp"] = gasp

    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly(["PUSHB[ ]", "0", "POP[ ]"])
    font["prep"] = prep

    # A family of its own, so that it never stands in for the original.
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (3, 6):
            names.setName(family.replace(" ", ""), record.nameID, record.platformID,
                          record.platEncID, record.langID)
    font.save(out)


if __name__ == "__main__":
    main()
