#!/usr/bin/env python3
"""Writes base/core/GGlyphNamesData.cpp: the built-in glyph list and the
compatibility list from which GBuildGlyphTables makes its hash tables.

Glyph list (4,650 entries, then a null name):
- the Adobe Glyph List (fontTools.agl) in its alphabetical order, without the
  five entries whose value takes three or more UTF-16 units: 4,276 entries, 76
  of them with two units;
- for each ITC Zapf Dingbats glyph in the order of the font's built-in encoding
  (codes 0x21 to 0xFE), its Unicode character name and then its glyph name,
  both with the same value. The fourteen ornament brackets at codes 0x80 to
  0x8D (a85 to a96, a205, a206) are left out: they had only private-use values
  when the table was first made, so they have no character name in it. That
  leaves 187 pairs, from a1 to a191.

Compatibility list (675 pairs, then a zero pair), in character order:
- every BMP character whose decomposition in the Unicode Character Database
  carries the <compat> tag, with that decomposition as its replacement when it
  has one or two UTF-16 units (484), and U+00A0 with its <noBreak> one;
- U+00AD -> U+002D;
- the 189 <compat> characters whose decomposition is longer; they get its
  first two units.

Needs the fontTools package (Debian: python3-fonttools, for the system's
/usr/bin/python3). Run from anywhere:
    /usr/bin/python3 tools/gen_glyph_tables.py
"""

import collections
import os
import sys
import unicodedata

try:
    from fontTools import agl
except ImportError:
    sys.exit("fontTools is missing (apt-get install python3-fonttools)")

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "base", "core", "GGlyphNamesData.cpp")

# The built-in encoding of ITC Zapf Dingbats, codes 0x21 to 0x7E, 0x80 to 0x8D
# and 0xA1 to 0xFE (0xF0 is unused).
ZAPF_ENCODING_ORDER = """
a1 a2 a202 a3 a4 a5 a119 a118 a117 a11 a12 a13 a14 a15 a16 a105 a17 a18 a19 a20 a21 a22 a23 a24 a25 a26
a27 a28 a6 a7 a8 a9 a10 a29 a30 a31 a32 a33 a34 a35 a36 a37 a38 a39 a40 a41 a42 a43 a44 a45 a46 a47 a48
a49 a50 a51 a52 a53 a54 a55 a56 a57 a58 a59 a60 a61 a62 a63 a64 a65 a66 a67 a68 a69 a70 a71 a72 a73 a74
a203 a75 a204 a76 a77 a78 a79 a81 a82 a83 a84 a97 a98 a99 a100
a89 a90 a93 a94 a91 a92 a205 a85 a206 a86 a87 a88 a95 a96
a101 a102 a103 a104 a106 a107 a108 a112 a111 a110 a109 a120 a121 a122 a123 a124 a125 a126 a127 a128
a129 a130 a131 a132 a133 a134 a135 a136 a137 a138 a139 a140 a141 a142 a143 a144 a145 a146 a147 a148
a149 a150 a151 a152 a153 a154 a155 a156 a157 a158 a159 a160 a161 a163 a164 a196 a165 a192 a166 a167
a168 a169 a170 a171 a172 a173 a162 a174 a175 a176 a177 a178 a179 a193 a180 a199 a181 a200 a182 a201
a183 a184 a197 a185 a194 a198 a186 a195 a187 a188 a189 a190 a191
""".split()
ZAPF_PRIVATE_USE = set("a89 a90 a93 a94 a91 a92 a205 a85 a206 a86 a87 a88 a95 a96".split())

# Characters per high byte of the compatibility list.
COMPAT_BLOCKS = {
    0x2F: 214, 0x31: 94, 0x32: 79, 0x24: 66, 0x33: 56, 0x21: 46, 0x20: 24, 0x01: 18, 0x03: 13, 0xFB: 13,
    0x00: 7, 0xFE: 7, 0x02: 6, 0x30: 6, 0x06: 4, 0x0E: 4, 0x1F: 4, 0x22: 4, 0x2A: 4, 0x0F: 2, 0x2E: 2,
    0x05: 1, 0x1E: 1,
}


def pack(units):
    """One or two UTF-16 units as the list's 32-bit value."""
    assert 1 <= len(units) <= 2
    return units[0] if len(units) == 1 else (units[0] << 16) | units[1]


def utf16_units(codepoints):
    units = []
    for cp in codepoints:
        if cp > 0xFFFF:
            cp -= 0x10000
            units += [0xD800 | (cp >> 10), 0xDC00 | (cp & 0x3FF)]
        else:
            units.append(cp)
    return units


def glyph_list():
    entries = []
    names = []
    for line in agl._aglText.splitlines():
        if not line or line.startswith("#"):
            continue
        name, values = line.split(";")
        names.append(name)
        units = utf16_units([int(v, 16) for v in values.split()])
        if len(units) >= 3:
            continue
        entries.append((name, pack(units)))
    if names != sorted(names):
        sys.exit("the glyph list is not in alphabetical order")
    if len(entries) != 4276 or sum(1 for _, v in entries if v > 0xFFFF) != 76:
        sys.exit("unexpected glyph list: %d entries" % len(entries))
    if entries[0] != ("A", 0x41) or entries[-1] != ("zukatakana", 0x30BA):
        sys.exit("unexpected ends of the glyph list")

    if len(ZAPF_ENCODING_ORDER) != 201 or len(set(ZAPF_ENCODING_ORDER)) != 201:
        sys.exit("bad Zapf Dingbats encoding order")
    pairs = 0
    for glyph in ZAPF_ENCODING_ORDER:
        if glyph in ZAPF_PRIVATE_USE:
            continue
        char = agl.toUnicode(glyph, isZapfDingbats=True)
        if len(char) != 1:
            sys.exit("no value for " + glyph)
        value = ord(char)
        entries.append((unicodedata.name(char), value))
        entries.append((glyph, value))
        pairs += 1
    if pairs != 187 or len(entries) != 4650:
        sys.exit("unexpected dingbats: %d pairs" % pairs)
    if len(set(name for name, _ in entries)) != len(entries):
        sys.exit("duplicate glyph names")
    return entries


def compatibility_list():
    rows = {}
    long_rows = 0
    for cp in range(0x10000):
        decomposition = unicodedata.decomposition(chr(cp))
        if cp == 0xA0:
            assert decomposition == "<noBreak> 0020"
        elif not decomposition.startswith("<compat>"):
            continue
        units = utf16_units([int(v, 16) for v in decomposition.split()[1:]])
        if len(units) > 2:
            long_rows += 1
            units = units[:2]
        rows[cp] = pack(units)
    rows[0xAD] = 0x2D
    if len(rows) != 675 or long_rows != 189:
        sys.exit("unexpected compatibility list: %d rows, %d long" % (len(rows), long_rows))
    blocks = collections.Counter(cp >> 8 for cp in rows)
    if dict(blocks) != COMPAT_BLOCKS:
        sys.exit("unexpected compatibility blocks: %r" % dict(blocks))
    for cp, replacement in [(0xA8, 0x00200308), (0xAD, 0x2D), (0xA0, 0x20), (0xB5, 0x3BC), (0x132, 0x0049004A),
                            (0xFB01, 0x00660069), (0xFE4D, 0x5F)]:
        assert rows[cp] == replacement, hex(cp)
    return sorted(rows.items())


def c_hex(value):
    return "0x%04X" % value if value <= 0xFFFF else "0x%08X" % value


def c_string(name):
    assert all(32 < ord(c) < 127 and c not in '"\\' for c in name.replace(" ", "x"))
    return '"%s"' % name


def main():
    glyphs = glyph_list()
    compat = compatibility_list()
    out = []
    out.append("// Generated by tools/gen_glyph_tables.py; edit the script, not this file.")
    out.append("// Glyph names: Adobe Glyph List and ITC Zapf Dingbats Glyph List (Adobe,")
    out.append("// BSD-3-Clause); character names and decompositions: Unicode Character")
    out.append("// Database %s." % unicodedata.unidata_version)
    out.append("")
    out.append('#include "base/core/GGlyphNames.h"')
    out.append("")
    out.append("// One entry a line, as written here; the formatter leaves the tables alone.")
    out.append("// clang-format off")
    out.append("const GGlyphListEntry GGlyphList[kGGlyphListCount + 1] = {")
    for name, value in glyphs:
        out.append("    {%s, %s}," % (c_string(name), c_hex(value)))
    out.append("    {nullptr, 0},")
    out.append("};")
    out.append("")
    out.append("const GCompatibilityPair GCompatibilityList[kGCompatibilityCount + 1] = {")
    for cp, replacement in compat:
        out.append("    {0x%04X, %s}," % (cp, c_hex(replacement)))
    out.append("    {0, 0},")
    out.append("};")
    out.append("// clang-format on")
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %s: %d glyph entries, %d compatibility pairs" % (OUT, len(glyphs), len(compat)))


if __name__ == "__main__":
    main()
