#include "base/platform/PUnicodeNormalizer.h"

#include <unicode/unorm2.h>

#include <cstring>
#include <vector>

#include "base/core/GBuffer.h"

namespace {

const UNormalizer2* GetNormalizer(PUnicodeNormalizer::Form form) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = nullptr;
    switch (form) {
        case PUnicodeNormalizer::kNFC:
            normalizer = unorm2_getNFCInstance(&status);
            break;
        case PUnicodeNormalizer::kNFD:
            normalizer = unorm2_getNFDInstance(&status);
            break;
        case PUnicodeNormalizer::kNFKC:
            normalizer = unorm2_getNFKCInstance(&status);
            break;
        case PUnicodeNormalizer::kNFKD:
            normalizer = unorm2_getNFKDInstance(&status);
            break;
    }
    return U_SUCCESS(status) ? normalizer : nullptr;
}

}  // namespace

bool PUnicodeNormalizer::Normalize(GBuffer& text, Form form) {
    int length = text.GetLength();
    int units = length / 2;
    if (units == 0) return true;
    const UNormalizer2* normalizer = GetNormalizer(form);
    if (!normalizer) return false;

    // The buffer's bytes need not be aligned for 16-bit reads: copy them out.
    std::vector<UChar> source(units);
    std::memcpy(source.data(), text.GetData(), size_t(units) * 2);

    UErrorCode status = U_ZERO_ERROR;
    int32_t prefix = unorm2_spanQuickCheckYes(normalizer, source.data(), units, &status);
    if (U_FAILURE(status)) return false;
    if (prefix == units) return true;

    // Decomposition can grow the text; ask for the size when the first guess
    // is too small.
    std::vector<UChar> result(size_t(units) * 2 + 16);
    status = U_ZERO_ERROR;
    int32_t produced =
        unorm2_normalize(normalizer, source.data(), units, result.data(), int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(size_t(produced));
        status = U_ZERO_ERROR;
        produced = unorm2_normalize(normalizer, source.data(), units, result.data(), int32_t(result.size()),
                                    &status);
    }
    if (U_FAILURE(status) || int64_t(produced) * 2 + (length & 1) > GBuffer::kMaxLength) return false;

    GBuffer normalized;
    normalized.Reserve(produced * 2 + (length & 1));
    normalized.Append(result.data(), produced * 2);
    if (length & 1) normalized.Append(text.GetData() + length - 1, 1);
    text.Swap(normalized);
    return true;
}
