#include "fonts/encodings/GFSubsetEncodingAdapter.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingSimple.h"

namespace {

const GBuffer kBuiltIn("BuiltInEncoding");

bool IsBuiltIn(const GFEncoding* encoding) {
    const auto* simple = dynamic_cast<const GFEncodingSimple*>(encoding);
    return simple != nullptr && simple->GetBaseEncodingName() == kBuiltIn;
}

}  // namespace

GFSubsetEncodingAdapter::GFSubsetEncodingAdapter(const GFEncoding& encoding) : encoding(encoding) {}

int32_t GFSubsetEncodingAdapter::GetKind() const {
    if (dynamic_cast<const GFEncodingSimple*>(&encoding) != nullptr) return kSimple;
    if (dynamic_cast<const GFEncodingComposite*>(&encoding) != nullptr) return kComposite;
    return kOther;
}

bool GFSubsetEncodingAdapter::SplitCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    return encoding.SplitCharCodes(text, codes);
}

int32_t GFSubsetEncodingAdapter::CodeToGID(const GCharCode& code) const {
    int32_t gid = 0;
    if (!encoding.CodeToGID(code, gid) || gid < 0) return 0;
    return gid;
}

const GFFont* GFSubsetEncodingAdapter::GetFont() const {
    return encoding.HasFont() ? &encoding.GetFont() : nullptr;
}

bool GFSubsetEncodingAdapter::UsesBuiltInEncoding() const {
    const auto* simple = dynamic_cast<const GFEncodingSimple*>(&encoding);
    return simple != nullptr && (IsBuiltIn(simple) || IsBuiltIn(simple->GetGlyphEncoding()));
}

bool GFSubsetEncodingAdapter::HasCIDToGIDMap() const {
    const auto* composite = dynamic_cast<const GFEncodingComposite*>(&encoding);
    return composite != nullptr && composite->GetCIDToGIDMap() != nullptr;
}

bool GFSubsetEncodingAdapter::HasUnicodeMap() const { return encoding.HasUnicodeMap(); }

bool GFSubsetEncodingAdapter::IsCMapUnicodeBased() const {
    const auto* composite = dynamic_cast<const GFEncodingComposite*>(&encoding);
    if (composite == nullptr) return false;
    GString name;
    composite->GetCMap().GetCMapName(name);
    GBuffer bytes;
    name.ConvertTo(bytes, GEncoding::GetUTF8());
    const std::string text(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    return text.find("-UCS2-") != std::string::npos || text.find("-UTF16-") != std::string::npos;
}
