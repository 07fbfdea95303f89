#pragma once

#include <cstdint>

#include "fonts/encodings/GFSubsetterBase.h"

class GFEncoding;

// What the subsetters ask of the codes of a text, answered by a simple or a
// composite font encoding (any other kind counts as kOther). The encoding
// must outlive the adapter and is read by one thread at a time.
class GFSubsetEncodingAdapter : public GFSubsetEncoding {
public:
    explicit GFSubsetEncodingAdapter(const GFEncoding& encoding);

    int32_t GetKind() const override;
    bool SplitCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    int32_t CodeToGID(const GCharCode& code) const override;
    const GFFont* GetFont() const override;
    bool UsesBuiltInEncoding() const override;
    bool HasCIDToGIDMap() const override;
    bool HasUnicodeMap() const override;
    bool IsCMapUnicodeBased() const override;

private:
    const GFEncoding& encoding;
};
