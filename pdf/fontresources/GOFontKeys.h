/*
 * Gives the font code one shared set of names for reading and writing PDF font dictionaries.
 * Dictionary keys are GName constants for Get, Put, Has and Remove, while the name values found
 * under such keys are GBuffer constants. IsOfType is the check to make before an entry is
 * converted to a number, name, array, dictionary or stream.
 */
#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAObject.h"

// The PDF keys and name values of the font resources, made once when the
// library is loaded.
namespace GOFontKeys {

// A descriptor can hold its font program under any of these three keys, so code that looks for or
// removes a program has to treat all of them.
inline const GName kFontFile("FontFile");
inline const GName kFontFile2("FontFile2");
inline const GName kFontFile3("FontFile3");
inline const GName kFontDescriptor("FontDescriptor");
inline const GName kCIDToGIDMap("CIDToGIDMap");
inline const GName kSubtype("Subtype");
inline const GName kFontName("FontName");
inline const GName kBaseFont("BaseFont");
inline const GName kName("Name");
inline const GName kDescendantFonts("DescendantFonts");
inline const GName kType("Type");
inline const GName kFlags("Flags");
inline const GName kFontBBox("FontBBox");
inline const GName kFontMatrix("FontMatrix");
inline const GName kItalicAngle("ItalicAngle");
inline const GName kAscent("Ascent");
inline const GName kDescent("Descent");
inline const GName kCapHeight("CapHeight");
inline const GName kStemV("StemV");
inline const GName kStemH("StemH");
inline const GName kLength1("Length1");
inline const GName kLength2("Length2");
inline const GName kLength3("Length3");
inline const GName kEncoding("Encoding");
inline const GName kCMapName("CMapName");
inline const GName kCIDSystemInfo("CIDSystemInfo");
inline const GName kRegistry("Registry");
inline const GName kOrdering("Ordering");
inline const GName kSupplement("Supplement");
inline const GName kWMode("WMode");
inline const GName kUseCMap("UseCMap");
inline const GName kToUnicode("ToUnicode");
inline const GName kDW("DW");
inline const GName kW("W");
inline const GName kDW2("DW2");
inline const GName kW2("W2");
inline const GName kFirstChar("FirstChar");
inline const GName kLastChar("LastChar");
inline const GName kWidths("Widths");
inline const GName kMissingWidth("MissingWidth");
inline const GName kBaseEncoding("BaseEncoding");
inline const GName kDifferences("Differences");
inline const GName kCharProcs("CharProcs");

// Whether a value (missing values included) is of a type.
inline bool IsOfType(const GAObject& value, GAObjectType type) {
    // Validity is tested first, so a missing entry is of no type, not even the null type; code
    // that treats both as absent has to ask for both.
    return value.IsValid() && value.GetType() == type;
}

// Byte buffers, because they are compared with the bytes of a name object: a Subtype of Type0 is
// recognised when GetBytes equals kType0Value.
inline const GBuffer kFontValue("Font");
inline const GBuffer kType0Value("Type0");
inline const GBuffer kCIDFontType0Value("CIDFontType0");
inline const GBuffer kCIDFontType0CValue("CIDFontType0C");
inline const GBuffer kCIDFontType2Value("CIDFontType2");
inline const GBuffer kType1Value("Type1");
inline const GBuffer kType1CValue("Type1C");
inline const GBuffer kType3Value("Type3");
inline const GBuffer kTrueTypeValue("TrueType");
inline const GBuffer kOpenTypeValue("OpenType");
inline const GBuffer kMMType1Value("MMType1");
inline const GBuffer kCMapValue("CMap");

}  // namespace GOFontKeys
