#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncoding.h"

// The loops the single-byte encodings (ASCII and the table encodings) share;
// included by their sources only.
namespace GSingleByteCodes {

// One character code per byte.
inline void Split(const GBuffer& text, GArray<GCharCode>& codes) {
    codes.SetSize(0);
    codes.Reserve(text.GetLength());
    for (int i = 0; i < text.GetLength(); ++i) codes.Append(GCharCode(uint8_t(text.GetData()[i])));
}

// out becomes the text as host-order UTF-16. append(out, byte) appends the
// units of a byte and returns false when the byte has none; such a byte
// becomes the replacement character.
template <class Append>
int32_t ToUnicode(const GBuffer& text, GBuffer& out, Append append) {
    out.Assign(nullptr, 0);
    int length = text.GetLength();
    if (length == 0) return GEncoding::kConverted;
    out.Reserve(2 * length);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.GetData());
    int32_t status = GEncoding::kConverted;
    for (int i = 0; i < length; ++i) {
        if (!append(out, p[i])) {
            out.AppendUInt16(GEncoding::GetReplacementChar());
            status = GEncoding::kReplaced;
        }
    }
    return status;
}

}  // namespace GSingleByteCodes
