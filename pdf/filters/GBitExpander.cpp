#include "pdf/filters/GBitExpander.h"

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "pdf/filters/GFilterSupport.h"

GBitExpander::GBitExpander(GInStream& src, int32_t bitsPerSample) : source(src) { Init(bitsPerSample); }

GBitExpander::GBitExpander(std::unique_ptr<GInStream> adopted, int32_t bitsPerSample)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    Init(bitsPerSample);
}

GBitExpander::~GBitExpander() = default;

void GBitExpander::Init(int32_t bitsPerSample) {
    if (bitsPerSample < 1) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    bits = bitsPerSample;
    samplesPerByte = bits == 1 ? 8 : bits == 2 ? 4 : bits == 4 ? 2 : 1;
    firstMask = bits == 1 ? 0x80u : bits == 2 ? 0xC0u : bits == 4 ? 0xF0u : 0xFFu;
}

std::unique_ptr<GInStream> GBitExpander::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    auto clone = std::make_unique<GBitExpander>(std::move(sourceClone), bits);
    clone->pending = pending;
    return clone;
}

void GBitExpander::Reset() {
    if (source) source->Reset();
    EmptyForRead(pending);
}

int32_t GBitExpander::Read(GBuffer& out, int32_t max) {
    if (max <= 0 || !source) {
        EmptyForRead(out);
        return -1;
    }
    if (bits >= 8) {
        EmptyForRead(out);
        GFilterSupport::AppendFull(*source, out, max);
        return out.GetLength() > 0 ? out.GetLength() : -1;
    }
    GFilterSupport::TakePending(pending, out);
    const int32_t have = out.GetLength();
    if (have < max) {
        const int32_t ask = static_cast<int32_t>((int64_t{max} - have + samplesPerByte - 1) / samplesPerByte);
        EmptyForRead(packed);
        const int32_t got = GFilterSupport::AppendFull(*source, packed, ask);
        if (got > 0) {
            char* data = GFilterSupport::Grow(out, have + int64_t{got} * samplesPerByte,
                                              have + int64_t{got} * samplesPerByte);
            char* to = data + have;
            const auto* from = reinterpret_cast<const uint8_t*>(packed.GetData());
            for (int32_t i = 0; i < got; ++i) {
                const uint32_t byte = from[i];
                for (int32_t k = 0; k < samplesPerByte; ++k)
                    *to++ = static_cast<char>((byte & (firstMask >> (k * bits))) >> (8 - (k + 1) * bits));
            }
            out.SetLength(have + got * samplesPerByte);
        }
    }
    return GFilterSupport::HoldBack(out, max, pending);
}

GImageBitExpander::GImageBitExpander(GInStream& src, int32_t w, int32_t h, int32_t c, int32_t bpc)
    : source(src) {
    Init(w, h, c, bpc);
}

GImageBitExpander::GImageBitExpander(std::unique_ptr<GInStream> adopted, int32_t w, int32_t h, int32_t c,
                                     int32_t bpc)
    : source(GMaybeOwned<GInStream>(std::move(adopted))) {
    Init(w, h, c, bpc);
}

GImageBitExpander::GImageBitExpander(const GImageBitExpander& other, std::unique_ptr<GInStream> sourceClone)
    : GInStream(other),
      source(GMaybeOwned<GInStream>(std::move(sourceClone))),
      width(other.width),
      height(other.height),
      components(other.components),
      bitsPerComponent(other.bitsPerComponent),
      samplesPerRow(other.samplesPerRow),
      fillSamples(other.fillSamples),
      pending(other.pending) {}

GImageBitExpander::~GImageBitExpander() = default;

void GImageBitExpander::Init(int32_t w, int32_t h, int32_t c, int32_t bpc) {
    GFilterSupport::CheckedRowBytes(w, c, bpc);
    if (int64_t{w} * c > GBuffer::kMaxLength / 8) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    width = w;
    height = h;
    components = c;
    bitsPerComponent = bpc;
    samplesPerRow = w * c;
    // The samples that fill up the last byte of a packed row; the remainder
    // is taken non-negative.
    const int64_t rowBits = int64_t{samplesPerRow} * bpc;
    fillSamples = bpc < 8 ? static_cast<int32_t>(((8 - rowBits % 8) % 8) / bpc) : 0;
    if (bpc < 8 && source) {
        // The expander takes over the source as this stream held it.
        std::unique_ptr<GInStream> expander;
        if (source.IsOwned()) {
            std::unique_ptr<GInStream> inner(source.Get());
            source.Disown();
            expander = std::make_unique<GBitExpander>(std::move(inner), bpc);
        } else {
            expander = std::make_unique<GBitExpander>(*source, bpc);
        }
        source = GMaybeOwned<GInStream>(std::move(expander));
    }
}

std::unique_ptr<GInStream> GImageBitExpander::Clone() const {
    std::unique_ptr<GInStream> sourceClone;
    if (!GFilterSupport::CloneSource(source, sourceClone)) return nullptr;
    return std::unique_ptr<GInStream>(new GImageBitExpander(*this, std::move(sourceClone)));
}

void GImageBitExpander::Reset() {
    if (source) source->Reset();
    EmptyForRead(pending);
}

int32_t GImageBitExpander::Read(GBuffer& out, int32_t max) {
    if (max <= 0 || !source) {
        EmptyForRead(out);
        return -1;
    }
    GFilterSupport::TakePending(pending, out);
    while (out.GetLength() < max) {
        const int32_t got = GFilterSupport::AppendFull(*source, out, samplesPerRow);
        if (got <= 0) break;
        if (fillSamples > 0) {
            EmptyForRead(scratch);
            GFilterSupport::AppendFull(*source, scratch, fillSamples);
        }
    }
    return GFilterSupport::HoldBack(out, max, pending);
}
