#include "pdf/objects/GAString.h"

#include <bit>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPDFDocEncoding.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

GAStringImp::~GAStringImp() = default;

GAString::GAString(const GADoc& doc, const GBuffer& bytes, GAObjectStorage storage)
    : GAString(doc.GetObjectFactory().CreateString(bytes, storage)) {}

GAString::GAString(const GADoc& doc, const GString& text, GAObjectStorage storage)
    : GAString(doc.GetObjectFactory().CreateTextString(text, storage)) {}

GAString::GAString(GAStringImp* imp) : GAObject(imp ? imp->GetObject() : nullptr) {}

GAString::GAString(const GAObject& other) : GAObject(other) {
    if (object && !object->AsString()) ThrowWrongType();
}

GBuffer GAString::GetBytes() const {
    GBuffer out;
    GetBytes(out);
    return out;
}

void GAString::GetText(GString& out) const { GADecodeTextString(GetBytes(), out); }

namespace {

// The byte-order marks, built when the library loads.
const GBuffer kUTF16Mark("\xFE\xFF", 2);
const GBuffer kUTF8Mark("\xEF\xBB\xBF", 3);

// Whether every character of text converts to target.
bool ConvertsFaithfully(const GString& text, GEncoding* target, GBuffer& out) {
    if (!target) return false;
    return text.ConvertTo(out, target) == GEncoding::kConverted;
}

}  // namespace

void GAEncodeTextString(const GString& text, int32_t mode, GBuffer& out) {
    GBuffer converted;
    if (mode == 1) {
        if (ConvertsFaithfully(text, GEncoding::GetASCII(), converted)) {
            out = converted;
            return;
        }
        text.ConvertTo(converted, GEncoding::GetUTF8());
        out = kUTF8Mark;
        out += converted;
        return;
    }
    if (ConvertsFaithfully(text, GPDFDocEncoding::Get(), converted)) {
        out = converted;
        return;
    }
    text.ConvertTo(converted, GEncoding::GetUnicode());
    // The units are in host order; a text string holds them big-endian.
    if constexpr (std::endian::native == std::endian::little) converted.ByteSwapUnits();
    out = kUTF16Mark;
    out += converted;
}

void GADecodeTextString(const GBuffer& bytes, GString& out) {
    GArray<GEncoding*> candidates;
    if (GEncoding* pdfDoc = GPDFDocEncoding::Get()) candidates.Append(pdfDoc);
    if (GEncoding* macRoman = GEncoding::GetMacRoman()) candidates.Append(macRoman);
    if (GEncoding* unicode = GEncoding::GetUnicode()) candidates.Append(unicode);
    if (GString::FromTextBytes(bytes, out, candidates)) return;
    out = GString(bytes, GPDFDocEncoding::Get(), false);
}
