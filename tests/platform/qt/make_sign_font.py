#!/usr/bin/env python3
"""Writes a TrueType font that claims the given characters and draws each as
a filled box, except the blank ones, which it claims and draws as nothing:
a desktop font that holds a sign in its table and leaves it blank.

usage: make_sign_font.py OUT.ttf FAMILY INKED BLANK
INKED and BLANK are strings of characters."""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def main(out, family, inked, blank):
    names = {}
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for character in inked + blank:
        name = "u%04X" % ord(character)
        names[ord(character)] = name
        glyphs[name] = TTGlyphPen(None).glyph() if character in blank else box()
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(list(glyphs))
    builder.setupCharacterMap(names)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (600, 0) for name in glyphs})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": family, "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    builder.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:5])
