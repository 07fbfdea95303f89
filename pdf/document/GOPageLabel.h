#pragma once

#include <cstdint>

#include "base/core/GString.h"
#include "pdf/objects/GADict.h"

class GADoc;

// The label of one page (the catalog's PageLabels): a numbering style, a
// prefix and the number the label shows. A plain value.
class GOPageLabel {
public:
    // The numbering styles; 0 is the prefix alone.
    enum Style : int32_t {
        kNone = 0,
        kDecimal = 1,
        kUpperRoman = 2,
        kLowerRoman = 3,
        kUpperLetters = 4,
        kLowerLetters = 5,
    };

    GOPageLabel() = default;
    GOPageLabel(int32_t style, const GString& prefix, int32_t number)
        : style(style), prefix(prefix), number(number) {}
    GOPageLabel(const GADict& dict, int32_t offset) { Read(dict, offset); }

    // S, P and St of a page-label dictionary; values of other types read as
    // style 0, no prefix and first number 1. number = offset + St, the
    // sum saturated to 32 bits.
    void Read(const GADict& dict, int32_t offset);
    // The prefix followed by the numeral of the number in the style.
    GString Format() const;
    // A new indirect dictionary: Type PageLabel, S for styles 1 to 5, P when
    // there is a prefix, St when the number is not 1.
    GADict MakeDictionary(const GADoc& doc) const;

    int32_t GetStyle() const { return style; }
    void SetStyle(int32_t value) { style = value; }
    const GString& GetPrefix() const { return prefix; }
    void SetPrefix(const GString& value) { prefix = value; }
    int32_t GetNumber() const { return number; }
    void SetNumber(int32_t value) { number = value; }

    bool operator==(const GOPageLabel& other) const;
    bool operator!=(const GOPageLabel& other) const { return !(*this == other); }
    // The number is previous's + 1, in the same style with the same prefix.
    bool Continues(const GOPageLabel& previous) const;

    // The numerals alone; the roman ones of numbers below 1 and the letters
    // of numbers below 1 are empty.
    static GBuffer Roman(int64_t number, bool upper);
    static GBuffer Letters(int64_t number, bool upper);

private:
    int32_t style = kNone;
    GString prefix;
    int32_t number = 1;
};
