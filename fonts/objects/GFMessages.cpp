#include "fonts/objects/GFMessages.h"

#include <iterator>

namespace {

using Row = GStringFileManager::StringRow;
using namespace GFMessage;

// The texts are the interface: callers and logs match them as they stand,
// misspellings included.
const Row kMessages[] = {
    {kFreeTypeError, "freetype internal error %1"},
    {kFreeTypeErrorText, "freetype internal error %1, %2"},
    {kNoData, "internal font or cmap parsing error, no data to process"},
    {kFontNotFound, "font not found"},
    {kFormatNotSupported, "font format not supported"},
    {kNotType1, "font format is not Type 1"},
    {kNotTrueType, "font format is not Truetype"},
    {kNotCollection, "font is not a collection"},
    {kNotOpenType, "font format is not OpenType"},
    {kCMapNotFound, "CMap not found"},
    {kCMapFormatNotSupported, "CMap format not supported"},
    {kCMapNotUnicode, "CMap does not map to Unicode"},
    {kCMapNotCID, "CMap does not map to CID"},
    {kCMapBaseMismatch, "CMap's base map type does not match"},
    {kGlyphNotFound, "glyph not found"},

    {kInvalidFont, "invalid font"},
    {kNoSubsetLicence, "license does not allow subsetting"},
    {kUnsupportedFontType, "unsupported font type"},
    {kCharStringToCodes, "could not convert charstring to char codes"},
    {kSubsetFontNotFound, "font not found"},
    {kTextRunFontMismatch, "textrun font does not match original font"},
    {kInvalidGlyphID, "%1 is not a valid glyph ID"},
    {kSubsetCompleted, "subset data added after subsetting was completed"},
    {kNoFontFace, "no font face found"},
    {kCouldNotLoadFont, "could not load font into memory"},
    {kNoFontData, "no font data found"},
    {kEmptyFontName, "empty fontname"},

    {kLabel, "%1: %2"},
    {kInvalidOpcode, "invalid opcode at offset %1"},
    {kIndexOutOfBounds, "index out of bounds"},
    {kCorruptDict, "corrupt DICT"},
    {kItemOutsideIndex, "item %1 points to data outside INDEX"},
    {kInvalidOffSize, "invalid offsize (%1)"},
    {kCorruptIndex, "corrupt INDEX"},
    {kNoCFFData, "no CFF data found"},
    {kUnsupportedVersion, "CFF version %1.%2 is not supported"},
    {kNoDataAfterHeader, "no data after header"},
    {kNoHeader, "no header found"},
    {kMissingName, "name INDEX is missing item %1"},
    {kOffsetOutOfBounds, "offset out of bounds"},
    {kCorruptData, "corrupt data"},
    {kNotWritten, "object not found after write"},
    {kInconsistentOffSize, "inconsistent offset size"},
    {kCouldNotWriteLength, "could not write length"},
    {kCouldNotWriteOffset, "could not write offset"},
    {kTooLarge, "CFF data too large"},
    {kTopDictCount, "unexpected amount of TopDicts"},
    {kNoCharStrings, "charstrings not found"},
    {kNoLocalSubrs, "could not find local subroutines for %1"},
    {kCorruptDictIndex, "corrupt DICTINDEX"},
    {kCorruptCharString, "corrupt char string"},
    {kInvalidCharStringType, "invalid char string type"},
    {kInvalidCharStringTypeValue, "invalid char string type (%1)"},
    {kInvalidGlyph, "invalid glyph ID (%1)"},
    {kNoDataFound, "no data found"},
    {kNotEnoughData, "not enough data"},
    {kWrongOperandCount, "wrong operand count"},
    {kNotOneName, "There is not exactly one font name after subsetting"},
    {kNotOneTopDict, "There is not exactly one TopDict after subsetting"},
    {kRemovedKey, "removed invalid key (not a CID font)"},
    {kMadeROSFirst, "made ROS the first operator"},
    {kNoFDArray, "FDArray not defined"},
    {kNoFDSelect, "FDSelect not defined"},
    {kKeyWithoutData, "key is present but data is missing"},
    {kNoSIDs, "does not contain SID(s)"},
    {kDataAfterNumbers, "garbadge data after number(s)"},
    {kNotPredefinedCharset, "%1 is not a predefined charset"},
    {kDataAfterObject, "garbadge data at end of object"},
    {kUnsupportedFormat, "format %1 is not supported"},
    {kWrongCharsetCount, "wrong amount of elements in the charset"},
    {kUnsupportedOperator, "unsupported charstring operator %1"},
    {kCIDSeac, "CID-keyed fonts don't support seac"},
    {kSeacCodeOutOfBounds, "seac character code out of bounds (%1)"},
    {kSeacGlyphMissing, "missing glyph for seac character code (%1)"},
    {kPredefinedCharsetTooShort, "predefined charset %1 has less then %2 entries"},
    {kCorruptEncodingFormat, "corrupt encoding format"},
    {kNotPredefinedEncoding, "not a predefined encoding"},
    {kMissingOperator, "missing operator at end of dict"},
    {kInvalidDictOperator, "(%1) is not a valid CFF dict operator"},

    {kTableOutside, "table %1 is outside the font"},
    {kTableMissing, "table %1 is missing"},
    {kGlyphLocation, "could not lookup glyph location"},
    {kGlyphOutside, "glyph %1 is outside the font"},
    {kGlyphTooShort, "glyph %1 has not enough data"},
    {kTableCorrupt, "table %1 is corrupt, length is %2"},

    {kType1ToCFF, "could not be converted from Type 1 to CFF"},
    {kNoEncodingArray, "encoding array is missing"},
    {kVerticalAdvanceIgnored, "vertical advancement component ignored"},
    {kNotType2Number, "%1 is not a valid number in a Type 2 charstring"},
    {kType1Operator, "Type 1 charstring only operator (%1) used"},
    {kWidthNotAtStart, "width can only be at start"},
    {kOperatorNotValidAfter, "operator (%1) is not valid after %2"},
    {kMultipleMoves, "multiple moves in between subpaths"},
    {kStemHMAfterStem, "...stemhm cannot be used after ...stem"},
    {kStemAfterStemHM, "...stem cannot be used after ...stemhm"},
    {kMaskWithoutStemHM, "...mask cannot be used without ...stemhm"},
    {kMaskLength, "...mask data length does not match"},
    {kMultipleMasterArguments, "wrong multiple master argument count"},
    {kOtherSubrArguments, "wrong callothersubr argument count"},
    {kCIDData, "could not read CID data"},
    {kHintParameters, "not enough parameters for hint operator"},
    {kCounterGroupMissing, "missing cntr stem group data"},
    {kCounterGroupCount, "cntr stem group count is not an integer"},
    {kConvertToCFF, "could not convert font to CFF"},
};

}  // namespace

const GStringFileManager::StringRow* GFMessage::GetTable(int32_t& count) {
    count = static_cast<int32_t>(std::size(kMessages));
    return kMessages;
}

void GFMessage::Register() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kMessages,
                                        static_cast<int32_t>(std::size(kMessages)), false);
}
