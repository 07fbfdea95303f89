#!/usr/bin/env python3
"""Writes base/io/GEncodingTables.cpp: the built-in tables of the single-byte
encodings.

- byte -> UTF-16 value tables of MacRoman, WinAnsi and PDFDoc (0 = no value);
- the Latin character set (glyph name and its StandardEncoding, MacRomanEncoding,
  WinAnsiEncoding and PDFDocEncoding codes), 229 rows sorted by glyph name, and
  two more rows for the second codes of "hyphen" and "space";
- the 165 (code, glyph name) pairs of MacExpertEncoding.

The Latin set is exactly the set of glyphs PDFDocEncoding names; the codes of
the other three encodings are found from the character of each glyph through
Python's codecs (mac_roman, cp1252) with the differences of the PDF tables, and
the counts are checked (149, 208, 218, 229).

Run from the repository root:  python3 tools/gen_encoding_tables.py
"""

import codecs
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "base", "io", "GEncodingTables.cpp")

# ---------------------------------------------------------------------------
# PDFDocEncoding as published: code -> (glyph name, character).

ASCII_NAMES = [
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
    "colon", "semicolon", "less", "equal", "greater", "question", "at",
] + [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave",
] + [chr(c) for c in range(ord("a"), ord("z") + 1)] + [
    "braceleft", "bar", "braceright", "asciitilde",
]
assert len(ASCII_NAMES) == 0x7F - 0x20

LATIN1_NAMES = [  # 0xA1 .. 0xFF, None for the soft hyphen 0xAD
    "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis",
    "copyright", "ordfeminine", "guillemotleft", "logicalnot", None, "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph",
    "periodcentered", "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter",
    "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex",
    "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis",
    "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn",
    "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex",
    "idieresis", "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis",
    "divide", "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn",
    "ydieresis",
]
assert len(LATIN1_NAMES) == 0x100 - 0xA1

PDFDOC_SPECIAL = {  # code: (glyph name, published character)
    0x18: ("breve", 0x02D8), 0x19: ("caron", 0x02C7), 0x1A: ("circumflex", 0x02C6),
    0x1B: ("dotaccent", 0x02D9), 0x1C: ("hungarumlaut", 0x02DD), 0x1D: ("ogonek", 0x02DB),
    0x1E: ("ring", 0x02DA), 0x1F: ("tilde", 0x02DC),
    0x80: ("bullet", 0x2022), 0x81: ("dagger", 0x2020), 0x82: ("daggerdbl", 0x2021),
    0x83: ("ellipsis", 0x2026), 0x84: ("emdash", 0x2014), 0x85: ("endash", 0x2013),
    0x86: ("florin", 0x0192), 0x87: ("fraction", 0x2044), 0x88: ("guilsinglleft", 0x2039),
    0x89: ("guilsinglright", 0x203A), 0x8A: ("minus", 0x2212), 0x8B: ("perthousand", 0x2030),
    0x8C: ("quotedblbase", 0x201E), 0x8D: ("quotedblleft", 0x201C), 0x8E: ("quotedblright", 0x201D),
    0x8F: ("quoteleft", 0x2018), 0x90: ("quoteright", 0x2019), 0x91: ("quotesinglbase", 0x201A),
    0x92: ("trademark", 0x2122), 0x93: ("fi", 0xFB01), 0x94: ("fl", 0xFB02),
    0x95: ("Lslash", 0x0141), 0x96: ("OE", 0x0152), 0x97: ("Scaron", 0x0160),
    0x98: ("Ydieresis", 0x0178), 0x99: ("Zcaron", 0x017D), 0x9A: ("dotlessi", 0x0131),
    0x9B: ("lslash", 0x0142), 0x9C: ("oe", 0x0153), 0x9D: ("scaron", 0x0161),
    0x9E: ("zcaron", 0x017E),
    0xA0: ("Euro", 0x20AC),
}

pdfdoc = {}  # code -> (name, character)
for i, n in enumerate(ASCII_NAMES):
    pdfdoc[0x20 + i] = (n, 0x20 + i)
for i, n in enumerate(LATIN1_NAMES):
    if n is not None:
        pdfdoc[0xA1 + i] = (n, 0xA1 + i)
pdfdoc.update(PDFDOC_SPECIAL)
assert len(pdfdoc) == 229

# StandardEncoding: the printable ASCII codes carry the ASCII glyphs except
# 0x27 (quoteright) and 0x60 (quoteleft); the upper half as published.
STANDARD_UPPER = {
    "exclamdown": 0xA1, "cent": 0xA2, "sterling": 0xA3, "fraction": 0xA4, "yen": 0xA5,
    "florin": 0xA6, "section": 0xA7, "currency": 0xA8, "quotesingle": 0xA9,
    "quotedblleft": 0xAA, "guillemotleft": 0xAB, "guilsinglleft": 0xAC, "guilsinglright": 0xAD,
    "fi": 0xAE, "fl": 0xAF, "endash": 0xB1, "dagger": 0xB2, "daggerdbl": 0xB3,
    "periodcentered": 0xB4, "paragraph": 0xB6, "bullet": 0xB7, "quotesinglbase": 0xB8,
    "quotedblbase": 0xB9, "quotedblright": 0xBA, "guillemotright": 0xBB, "ellipsis": 0xBC,
    "perthousand": 0xBD, "questiondown": 0xBF, "grave": 0xC1, "acute": 0xC2,
    "circumflex": 0xC3, "tilde": 0xC4, "macron": 0xC5, "breve": 0xC6, "dotaccent": 0xC7,
    "dieresis": 0xC8, "ring": 0xCA, "cedilla": 0xCB, "hungarumlaut": 0xCD, "ogonek": 0xCE,
    "caron": 0xCF, "emdash": 0xD0, "AE": 0xE1, "ordfeminine": 0xE3, "Lslash": 0xE8,
    "Oslash": 0xE9, "OE": 0xEA, "ordmasculine": 0xEB, "ae": 0xF1, "dotlessi": 0xF5,
    "lslash": 0xF8, "oslash": 0xF9, "oe": 0xFA, "germandbls": 0xFB,
}


def standard_code(name, ch):
    if name == "quoteright":
        return 0x27
    if name == "quoteleft":
        return 0x60
    if 0x20 <= ch <= 0x7E and name not in ("quotesingle", "grave"):
        return ch
    return STANDARD_UPPER.get(name, 0)


def single(codec, ch):
    try:
        b = chr(ch).encode(codec)
    except UnicodeEncodeError:
        return 0
    return b[0] if len(b) == 1 else 0


def macroman_code(name, ch):
    if name == "currency":
        return 0xDB  # the PDF table keeps the currency sign where Mac OS later put the euro
    if name == "Euro":
        return 0
    return single("mac_roman", ch)


def winansi_code(name, ch):
    return single("cp1252", ch)


rows = []
for code, (name, ch) in pdfdoc.items():
    rows.append((name, standard_code(name, ch), macroman_code(name, ch), winansi_code(name, ch), code))
rows.sort(key=lambda r: r[0].encode("ascii"))

# Spot checks against the published table.
published = {
    "ring": (0xCA, 0xFB, 0, 0x1E), "quotesingle": (0xA9, 0x27, 0x27, 0x27),
    "Ydieresis": (0, 0xD9, 0x9F, 0x98), "trademark": (0, 0xAA, 0x99, 0x92),
    "bullet": (0xB7, 0xA5, 0x95, 0x80), "minus": (0, 0, 0, 0x8A), "mu": (0, 0xB5, 0xB5, 0xB5),
    "Euro": (0, 0, 0x80, 0xA0), "currency": (0xA8, 0xDB, 0xA4, 0xA4),
}
for r in rows:
    if r[0] in published:
        assert tuple(r[1:]) == published[r[0]], r
rows.append(("hyphen", 0, 0, 0xAD, 0))
rows.append(("space", 0, 0xCA, 0xA0, 0))
assert len(rows) == 231
# Codes per encoding over all rows, the second codes included.
counts = [sum(1 for r in rows if r[i]) for i in (1, 2, 3, 4)]
assert counts == [149, 208, 218, 229], counts

# ---------------------------------------------------------------------------
# Byte -> UTF-16 value tables.

NO_MAC_VALUE = {0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0xC6, 0xD7, 0xF0}
mac = [0] * 256
for c in range(1, 256):
    mac[c] = ord(bytes([c]).decode("mac_roman"))
for c in NO_MAC_VALUE:
    mac[c] = 0
mac[0xCA] = 0x0020
mac[0xDB] = 0x00A4

win = [0] * 256
for c in range(256):
    try:
        win[c] = ord(bytes([c]).decode("cp1252"))
    except UnicodeDecodeError:
        win[c] = 0x2022
for c in list(range(0x00, 0x09)) + [0x0B, 0x0C] + list(range(0x0E, 0x20)):
    win[c] = 0
win[0x7F] = 0x2022
win[0xA0] = 0x0020
win[0xAD] = 0x002D

pdf = [0] * 256
for c in (0x09, 0x0A, 0x0D):
    pdf[c] = c
for code, (name, ch) in pdfdoc.items():
    pdf[code] = ch
pdf[0x87] = 0x00F7  # differs from the published fraction slash
pdf[0x8A] = 0x002D  # differs from the published minus sign

# ---------------------------------------------------------------------------
# MacExpertEncoding: code -> glyph name.

EXPERT = {
    0x20: "space", 0x21: "exclamsmall", 0x22: "Hungarumlautsmall", 0x23: "centoldstyle",
    0x24: "dollaroldstyle", 0x25: "dollarsuperior", 0x26: "ampersandsmall", 0x27: "Acutesmall",
    0x28: "parenleftsuperior", 0x29: "parenrightsuperior", 0x2A: "twodotenleader",
    0x2B: "onedotenleader", 0x2C: "comma", 0x2D: "hyphen", 0x2E: "period", 0x2F: "fraction",
    0x3A: "colon", 0x3B: "semicolon", 0x3D: "threequartersemdash", 0x3F: "questionsmall",
    0x44: "Ethsmall", 0x47: "onequarter", 0x48: "onehalf", 0x49: "threequarters",
    0x4A: "oneeighth", 0x4B: "threeeighths", 0x4C: "fiveeighths", 0x4D: "seveneighths",
    0x4E: "onethird", 0x4F: "twothirds", 0x56: "ff", 0x57: "fi", 0x58: "fl", 0x59: "ffi",
    0x5A: "ffl", 0x5B: "parenleftinferior", 0x5D: "parenrightinferior", 0x5E: "Circumflexsmall",
    0x5F: "hypheninferior", 0x60: "Gravesmall", 0x7B: "colonmonetary", 0x7C: "onefitted",
    0x7D: "rupiah", 0x7E: "Tildesmall", 0x81: "asuperior", 0x82: "centsuperior",
    0x87: "Aacutesmall", 0x88: "Agravesmall", 0x89: "Acircumflexsmall", 0x8A: "Adieresissmall",
    0x8B: "Atildesmall", 0x8C: "Aringsmall", 0x8D: "Ccedillasmall", 0x8E: "Eacutesmall",
    0x8F: "Egravesmall", 0x90: "Ecircumflexsmall", 0x91: "Edieresissmall", 0x92: "Iacutesmall",
    0x93: "Igravesmall", 0x94: "Icircumflexsmall", 0x95: "Idieresissmall", 0x96: "Ntildesmall",
    0x97: "Oacutesmall", 0x98: "Ogravesmall", 0x99: "Ocircumflexsmall", 0x9A: "Odieresissmall",
    0x9B: "Otildesmall", 0x9C: "Uacutesmall", 0x9D: "Ugravesmall", 0x9E: "Ucircumflexsmall",
    0x9F: "Udieresissmall", 0xA1: "eightsuperior", 0xA2: "fourinferior", 0xA3: "threeinferior",
    0xA4: "sixinferior", 0xA5: "eightinferior", 0xA6: "seveninferior", 0xA7: "Scaronsmall",
    0xA9: "centinferior", 0xAA: "twoinferior", 0xAC: "Dieresissmall", 0xAE: "Caronsmall",
    0xAF: "osuperior", 0xB0: "fiveinferior", 0xB2: "commainferior", 0xB3: "periodinferior",
    0xB4: "Yacutesmall", 0xB6: "dollarinferior", 0xB9: "Thornsmall", 0xBB: "nineinferior",
    0xBC: "zeroinferior", 0xBD: "Zcaronsmall", 0xBE: "AEsmall", 0xBF: "Oslashsmall",
    0xC0: "questiondownsmall", 0xC1: "oneinferior", 0xC2: "Lslashsmall", 0xC9: "Cedillasmall",
    0xCF: "OEsmall", 0xD0: "figuredash", 0xD1: "hyphensuperior", 0xD6: "exclamdownsmall",
    0xD8: "Ydieresissmall", 0xDA: "onesuperior", 0xDB: "twosuperior", 0xDC: "threesuperior",
    0xDD: "foursuperior", 0xDE: "fivesuperior", 0xDF: "sixsuperior", 0xE0: "sevensuperior",
    0xE1: "ninesuperior", 0xE2: "zerosuperior", 0xE4: "esuperior", 0xE5: "rsuperior",
    0xE6: "tsuperior", 0xE9: "isuperior", 0xEA: "ssuperior", 0xEB: "dsuperior",
    0xF1: "lsuperior", 0xF2: "Ogoneksmall", 0xF3: "Brevesmall", 0xF4: "Macronsmall",
    0xF5: "bsuperior", 0xF6: "nsuperior", 0xF7: "msuperior", 0xF8: "commasuperior",
    0xF9: "periodsuperior", 0xFA: "Dotaccentsmall", 0xFB: "Ringsmall",
}
for i, n in enumerate(["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]):
    EXPERT[0x30 + i] = n + "oldstyle"
for i in range(26):
    EXPERT[0x61 + i] = chr(ord("A") + i) + "small"
assert len(EXPERT) == 165, len(EXPERT)
assert EXPERT[0xBE] == "AEsmall" and EXPERT[0x87] == "Aacutesmall"

# ---------------------------------------------------------------------------


def table(name, values):
    lines = [f"const uint16_t {name}[256] = {{"]
    for i in range(0, 256, 8):
        lines.append("    " + ", ".join(f"0x{v:04X}" for v in values[i:i + 8]) + f",  // 0x{i:02X}")
    lines.append("};")
    return "\n".join(lines)


out = []
out.append("// Generated by tools/gen_encoding_tables.py; edit the script, not this file.")
out.append('#include "base/io/GEncodingTables.h"')
out.append("")
out.append("namespace GEncodingTables {")
out.append("")
out.append("// Byte code -> UTF-16 value; 0 means the code has no value.")
out.append(table("kMacRomanUnicode", mac))
out.append("")
out.append(table("kWinAnsiUnicode", win))
out.append("")
out.append(table("kPDFDocUnicode", pdf))
out.append("")
out.append("const GExpertCode kMacExpertCodes[kMacExpertCount] = {")
for code in sorted(EXPERT):
    out.append(f'    {{0x{code:02X}, "{EXPERT[code]}"}},')
out.append("};")
out.append("")
out.append("}  // namespace GEncodingTables")
out.append("")
out.append("// Glyph name, then its StandardEncoding, MacRomanEncoding, WinAnsiEncoding and")
out.append("// PDFDocEncoding codes (0 where the encoding lacks it); the last two rows give")
out.append("// the second codes of hyphen and space.")
out.append("const GLatinCharacter GLatinCharacterTable[kGLatinCharacterCount] = {")
for name, s, m, w, p in rows:
    out.append(f'    {{0x{s:02X}, 0x{m:02X}, 0x{w:02X}, 0x{p:02X}, "{name}"}},')
out.append("};")
out.append("")

text = "\n".join(out)
if "--check" in sys.argv:
    with open(OUT) as f:
        sys.exit(0 if f.read() == text else 1)
with open(OUT, "w") as f:
    f.write(text)
print("wrote", os.path.normpath(OUT))
