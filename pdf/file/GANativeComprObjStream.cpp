#include "pdf/file/GANativeComprObjStream.h"

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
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
