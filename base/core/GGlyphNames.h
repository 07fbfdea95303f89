#pragma once

#include <cstdint>

class GBuffer;
class GCharCode;
template <class T>
class GArray;
template <class K, class V>
class GHashMap;

// Process-wide character tables consulted by the Unicode encoding: the byte of
// MacRoman, WinAnsi and PDFDoc that stands for a character below 256, the
// glyph names of a character and the character of a glyph name, and a simpler
// compatible form of some characters.
//
// Character codes are big-endian UTF-16 GCharCodes of one unit (2 bytes) or
// two units (4 bytes). The glyph names are buffers that borrow the built-in
// strings.
//
// GArmGlyphTables runs at the base library's start, GFreeGlyphTables at its
// stop. Armed, the hash tables are built (under a lock, once) by the first
// lookup; built, they are read-only and read without the lock.
// GBuildGlyphTables builds them at once.
struct GGlyphTables {
    // For a character value from 1 to 255, the lowest byte code whose value
    // it is; 0 when none. Filled at the first build, kept until unload.
    static uint8_t macRomanReverse[256];
    static uint8_t winAnsiReverse[256];
    static uint8_t pdfDocReverse[256];

    // Null outside the library's start and stop, and before the first
    // lookup of an armed start.
    static GHashMap<GCharCode, GCharCode>* compatibilityMap;
    static GHashMap<GBuffer, GCharCode>* glyphNameToCode;
    // A code that has exactly one name.
    static GHashMap<GCharCode, GBuffer>* codeToGlyphName;
    // A code that has two or more names, the preferred one first.
    static GHashMap<GCharCode, GArray<GBuffer>>* codeToGlyphNames;
};

void GBuildGlyphTables();
void GArmGlyphTables();
void GFreeGlyphTables();

// Whether candidate should stand before current as a code's name: a plain
// name beats a numbered one ("a" alone or "a" and digits, as "a191"); between
// names of the same sort the strictly shorter wins.
bool GIsPreferredGlyphName(const char* current, int32_t currentLength, const char* candidate,
                           int32_t candidateLength);

// Lookups over the tables; all answer "none" while the tables are not built.
// The code of a glyph name.
bool GFindGlyphCode(const GBuffer& name, GCharCode& code);
// Appends every name of code, the preferred one first; false when it has none.
bool GFindGlyphNames(const GCharCode& code, GArray<GBuffer>& names);
// The compatible replacement of a one-unit code.
bool GFindCompatibility(const GCharCode& code, GCharCode& replacement);

// The built-in lists the tables are made from, each ending with a null or
// zero entry. A value above 0xFFFF holds two UTF-16 units, the high half first.
struct GGlyphListEntry {
    const char* name;
    uint32_t value;
};
struct GCompatibilityPair {
    uint32_t character;
    uint32_t replacement;
};
constexpr int32_t kGGlyphListCount = 4650;
constexpr int32_t kGCompatibilityCount = 675;
extern const GGlyphListEntry GGlyphList[kGGlyphListCount + 1];
extern const GCompatibilityPair GCompatibilityList[kGCompatibilityCount + 1];
