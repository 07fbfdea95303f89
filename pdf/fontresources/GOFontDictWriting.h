#pragma once

// What the font dictionary writers share: the direct values they put and
// the one stream form of every stream they write.

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"

class GADoc;
class GBuffer;
class GInStream;
class GString;

namespace GOFontDictWriting {

inline GANumber Number(const GADoc& doc, double value) { return GANumber(doc, kGADirect, value); }

inline GAName Name(const GADoc& doc, const GBuffer& bytes) { return GAName(doc, bytes, kGADirect); }

// Text as PDFDocEncoding bytes; text of no encoding is taken as it stands.
GBuffer PDFDocBytes(const GString& text);

// A new stream of data with a new direct dictionary (dict) and one Flate
// filter: predictor 1, one colour, one column, 8 bits.
GAStream NewFlateStream(const GADoc& doc, const GADict& dict, GInStream& data);

}  // namespace GOFontDictWriting
