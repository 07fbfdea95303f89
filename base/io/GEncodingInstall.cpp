// The start and stop of the standard encodings, kept apart from GEncoding.cpp
// so that code using an encoding does not pull every encoding in.
#include "base/io/GASCIIEncoding.h"
#include "base/io/GEncoding.h"
#include "base/io/GMacExpertEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GPDFDocEncoding.h"
#include "base/io/GStandardEncoding.h"
#include "base/io/GUTF8Encoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/io/GWinAnsiEncoding.h"

void GEncoding::InstallStandardEncodings() {
    // MacExpert and Standard take their values from the glyph names through
    // the Unicode encoding, which must be in its slot before them; they are
    // made at their first use.
    SetASCII(new GASCIIEncoding());
    GMacRomanEncoding::Set(new GMacRomanEncoding());
    GPDFDocEncoding::Set(new GPDFDocEncoding());
    SetUnicode(new GUnicodeEncoding());
    GMacExpertEncoding::Arm();
    GStandardEncoding::Arm();
    SetUTF8(new GUTF8Encoding());
    GWinAnsiEncoding::SetShared(new GWinAnsiEncoding());
}

void GEncoding::ReleaseStandardEncodings() {
    GWinAnsiEncoding::SetShared(nullptr);
    SetUTF8(nullptr);
    SetUnicode(nullptr);
    GStandardEncoding::SetShared(nullptr);
    GPDFDocEncoding::Set(nullptr);
    GMacRomanEncoding::Set(nullptr);
    GMacExpertEncoding::Set(nullptr);
    SetASCII(nullptr);
}
