#pragma once

#include <cstdint>

#include "base/io/GStringFileManager.h"

// The font engine's message codes, one name per code, with their English
// texts in the one table of GFMessages.cpp. Every part of the font engine
// throws and reports these names; none keeps a copy of a code.
namespace GFMessage {
// Font handles, streams and FreeType.
constexpr int32_t kFreeTypeError = 700001;
constexpr int32_t kFreeTypeErrorText = 700002;
constexpr int32_t kNoData = 700010;
constexpr int32_t kFontNotFound = 700021;
constexpr int32_t kFormatNotSupported = 700022;
constexpr int32_t kNotType1 = 700024;
constexpr int32_t kNotTrueType = 700025;
constexpr int32_t kNotCollection = 700029;
constexpr int32_t kNotOpenType = 700030;
constexpr int32_t kCMapNotFound = 700040;
constexpr int32_t kCMapFormatNotSupported = 700041;
constexpr int32_t kCMapNotUnicode = 700042;
constexpr int32_t kCMapNotCID = 700043;
constexpr int32_t kCMapBaseMismatch = 700044;
constexpr int32_t kGlyphNotFound = 700050;

// Subsets.
constexpr int32_t kInvalidFont = 700204;
constexpr int32_t kNoSubsetLicence = 700205;
constexpr int32_t kUnsupportedFontType = 700206;
constexpr int32_t kCharStringToCodes = 700207;
constexpr int32_t kSubsetFontNotFound = 700209;
constexpr int32_t kTextRunFontMismatch = 700210;
constexpr int32_t kInvalidGlyphID = 700211;
constexpr int32_t kSubsetCompleted = 700212;
constexpr int32_t kNoFontFace = 700213;
constexpr int32_t kCouldNotLoadFont = 700214;
constexpr int32_t kNoFontData = 700215;
constexpr int32_t kEmptyFontName = 700216;

// CFF data and charstrings.
constexpr int32_t kLabel = 700300;
constexpr int32_t kInvalidOpcode = 700301;
constexpr int32_t kIndexOutOfBounds = 700302;
constexpr int32_t kCorruptDict = 700303;
constexpr int32_t kItemOutsideIndex = 700304;
constexpr int32_t kInvalidOffSize = 700305;
constexpr int32_t kCorruptIndex = 700306;
constexpr int32_t kNoCFFData = 700307;
constexpr int32_t kUnsupportedVersion = 700308;
constexpr int32_t kNoDataAfterHeader = 700309;
constexpr int32_t kNoHeader = 700310;
constexpr int32_t kMissingName = 700311;
constexpr int32_t kOffsetOutOfBounds = 700312;
constexpr int32_t kCorruptData = 700313;
constexpr int32_t kNotWritten = 700315;
constexpr int32_t kInconsistentOffSize = 700316;
constexpr int32_t kCouldNotWriteLength = 700317;
constexpr int32_t kCouldNotWriteOffset = 700318;
constexpr int32_t kTooLarge = 700319;
constexpr int32_t kTopDictCount = 700320;
constexpr int32_t kNoCharStrings = 700321;
constexpr int32_t kNoLocalSubrs = 700322;
constexpr int32_t kCorruptDictIndex = 700323;
constexpr int32_t kCorruptCharString = 700324;
constexpr int32_t kInvalidCharStringType = 700325;
constexpr int32_t kInvalidCharStringTypeValue = 700326;
constexpr int32_t kInvalidGlyph = 700327;
constexpr int32_t kNoDataFound = 700328;
constexpr int32_t kNotEnoughData = 700329;
constexpr int32_t kWrongOperandCount = 700330;
constexpr int32_t kNotOneName = 700331;
constexpr int32_t kNotOneTopDict = 700332;
constexpr int32_t kRemovedKey = 700333;
constexpr int32_t kMadeROSFirst = 700334;
constexpr int32_t kNoFDArray = 700335;
constexpr int32_t kNoFDSelect = 700336;
constexpr int32_t kKeyWithoutData = 700337;
constexpr int32_t kNoSIDs = 700338;
constexpr int32_t kDataAfterNumbers = 700339;
constexpr int32_t kNotPredefinedCharset = 700340;
constexpr int32_t kDataAfterObject = 700341;
constexpr int32_t kUnsupportedFormat = 700343;
constexpr int32_t kWrongCharsetCount = 700344;
constexpr int32_t kUnsupportedOperator = 700345;
constexpr int32_t kCIDSeac = 700347;
constexpr int32_t kSeacCodeOutOfBounds = 700348;
constexpr int32_t kSeacGlyphMissing = 700349;
constexpr int32_t kPredefinedCharsetTooShort = 700350;
constexpr int32_t kCorruptEncodingFormat = 700351;
constexpr int32_t kNotPredefinedEncoding = 700352;
constexpr int32_t kMissingOperator = 700353;
constexpr int32_t kInvalidDictOperator = 700354;

// TrueType tables and glyphs.
constexpr int32_t kTableOutside = 700500;
constexpr int32_t kTableMissing = 700501;
constexpr int32_t kGlyphLocation = 700502;
constexpr int32_t kGlyphOutside = 700503;
constexpr int32_t kGlyphTooShort = 700504;
constexpr int32_t kTableCorrupt = 700505;

// Charstring and Type 1 conversion.
constexpr int32_t kType1ToCFF = 700600;
constexpr int32_t kNoEncodingArray = 700601;
constexpr int32_t kVerticalAdvanceIgnored = 700604;
constexpr int32_t kNotType2Number = 700605;
constexpr int32_t kType1Operator = 700606;
constexpr int32_t kWidthNotAtStart = 700607;
constexpr int32_t kOperatorNotValidAfter = 700609;
constexpr int32_t kMultipleMoves = 700610;
constexpr int32_t kStemHMAfterStem = 700611;
constexpr int32_t kStemAfterStemHM = 700612;
constexpr int32_t kMaskWithoutStemHM = 700613;
constexpr int32_t kMaskLength = 700614;
constexpr int32_t kMultipleMasterArguments = 700615;
constexpr int32_t kOtherSubrArguments = 700616;
constexpr int32_t kCIDData = 700618;
constexpr int32_t kHintParameters = 700620;
constexpr int32_t kCounterGroupMissing = 700621;
constexpr int32_t kCounterGroupCount = 700622;
constexpr int32_t kConvertToCFF = 700624;

// The English table: registered under "enUS" by the font engine's start.
const GStringFileManager::StringRow* GetTable(int32_t& count);
void Register();
}  // namespace GFMessage
