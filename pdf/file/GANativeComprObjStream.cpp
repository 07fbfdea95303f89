#include "pdf/file/GANativeComprObjStream.h"

#include <algorithm>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GTokenizer.h"
#include "pdf/file/PdfObjectParser.h"

namespace {

const GBuffer& Prefix() {
    static const GBuffer prefix("[ ");
    return prefix;
}

const GBuffer& Suffix() {
    static const GBuffer suffix(" ]\0", 3);
    return suffix;
}

}  // namespace

GANativeComprObjStream::GANativeComprObjStream(std::unique_ptr<GInStream> adopted)
    : source(std::move(adopted)), pending(Prefix()) {}

GANativeComprObjStream::~GANativeComprObjStream() = default;

std::unique_ptr<GInStream> GANativeComprObjStream::Clone() const {
    std::unique_ptr<GInStream> copy = source->Clone();
    if (!copy) return nullptr;
    auto clone = std::make_unique<GANativeComprObjStream>(std::move(copy));
    clone->pending = pending;
    clone->suffixAdded = suffixAdded;
    return clone;
}

int32_t GANativeComprObjStream::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return -1;
    if (pending.GetLength() > 0) {
        out.Swap(pending);
        EmptyForRead(pending);
    }
    if (out.GetLength() < max) {
        GBuffer more;
        if (source->Read(more, max - out.GetLength()) > 0) out += more;
    }
    if (out.GetLength() < max && !suffixAdded) {
        out += Suffix();
        suffixAdded = true;
    }
    if (out.GetLength() > max) {
        pending.Assign(out.GetData() + max, out.GetLength() - max);
        out.SetLength(max);
    }
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

void GANativeComprObjStream::Reset() {
    source->Reset();
    pending = Prefix();
    suffixAdded = false;
}

namespace {

// The next integer token, passing over any other; false at the end.
bool NextInteger(GTokenizer& tokenizer, int64_t& value) {
    for (int32_t t = tokenizer.NextToken(); t != GTokenizer::kEnd; t = tokenizer.NextToken()) {
        if (t == GTokenizer::kInteger) {
            value = tokenizer.GetInt64Value();
            return true;
        }
    }
    return false;
}

}  // namespace

bool GAReadObjectStreamHeader(std::unique_ptr<GInStream> data, int32_t count, GArray<uint32_t>& numbers,
                              GArray<int64_t>& offsets) {
    static const GHashMap<GBuffer, int> kNoKeywords;
    GTokenizer tokenizer(std::move(data), kNoKeywords, GTokenizer::DefaultDelimiters);
    for (int32_t i = 0; i < count; ++i) {
        int64_t number = 0;
        int64_t offset = 0;
        if (!NextInteger(tokenizer, number) || !NextInteger(tokenizer, offset)) return false;
        // A number out of range names no object (0), never another one.
        const bool valid = number > 0 && number <= PdfObjectParser::kMaxObjectNumber;
        numbers.Append(valid ? static_cast<uint32_t>(number) : 0u);
        offsets.Append(offset);
    }
    return true;
}

namespace {

// The tokenizer's default delimiters: 9, 8, 11, 13, 10, 0 and 32 (not the
// form feed).
bool IsHeaderDelimiter(unsigned char c) { return c == ' ' || (c <= 13 && c >= 8 && c != 12) || c == 0; }

// The common header of digits and delimiters alone, read straight from the
// bytes; false when some other byte or a longer run of digits comes before
// count pairs are read, which the tokenizer then reads from the start.
bool ReadPlainHeader(const char* bytes, int64_t length, int32_t count, GArray<uint32_t>& numbers,
                     GArray<int64_t>& offsets, bool& complete) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    // Up to 18 digits cannot leave 64 bits, as the tokenizer reads them.
    constexpr int64_t kMaxDigits = 18;
    complete = false;
    // A pair takes at least three bytes: room for what the bytes can hold.
    const int64_t room = std::min<int64_t>(count, length / 3 + 1);
    if (room > 0) {
        numbers.Reserve(numbers.GetCount() + static_cast<int32_t>(room));
        offsets.Reserve(offsets.GetCount() + static_cast<int32_t>(room));
    }
    for (int32_t i = 0; i < count; ++i) {
        int64_t pair[2] = {0, 0};
        for (int64_t& slot : pair) {
            while (p < end && IsHeaderDelimiter(*p)) ++p;
            // The end before a pair is complete: the header is short.
            if (p == end) return true;
            const unsigned char* start = p;
            const unsigned char* stop = end - start > kMaxDigits ? start + kMaxDigits : end;
            int64_t value = 0;
            for (; p < stop && *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
            if (p == start || (p < end && !IsHeaderDelimiter(*p))) return false;
            slot = value;
        }
        const bool valid = pair[0] > 0 && pair[0] <= PdfObjectParser::kMaxObjectNumber;
        numbers.Append(valid ? static_cast<uint32_t>(pair[0]) : 0u);
        offsets.Append(pair[1]);
    }
    complete = true;
    return true;
}

}  // namespace

bool GAReadObjectStreamHeader(const GBuffer& bytes, int64_t first, int32_t count, GArray<uint32_t>& numbers,
                              GArray<int64_t>& offsets) {
    const int64_t length = first < bytes.GetLength() ? first : bytes.GetLength();
    const int32_t numbersBefore = numbers.GetCount();
    const int32_t offsetsBefore = offsets.GetCount();
    bool complete = false;
    if (ReadPlainHeader(bytes.GetData(), length < 0 ? 0 : length, count, numbers, offsets, complete))
        return complete;
    numbers.SetSize(numbersBefore);
    offsets.SetSize(offsetsBefore);
    GBuffer head;
    head.Attach(bytes.GetData(), static_cast<int>(length < 0 ? 0 : length));
    return GAReadObjectStreamHeader(std::make_unique<GMemoryInStream>(head), count, numbers, offsets);
}
