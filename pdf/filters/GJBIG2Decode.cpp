#include "pdf/filters/GJBIG2Decode.h"

#include <jbig2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

int GJBIG2StreamInput::GetChar() {
    if (cursor >= chunk.GetLength()) {
        chunk.SetLength(0);
        cursor = 0;
        if (source->Read(chunk, kChunk) <= 0) {
            chunk.SetLength(0);
            return -1;
        }
    }
    return static_cast<unsigned char>(chunk.GetData()[cursor++]);
}

void GJBIG2StreamInput::Reset() {
    source->Reset();
    chunk.SetLength(0);
    cursor = 0;
}

namespace {

// An allocator that refuses what would pass the decoder's memory cap; the
// caller turns a refusal into GMemoryException once the library returned.
struct CappedAllocator {
    Jbig2Allocator pub;
    int64_t limit = 0;
    int64_t used = 0;
    bool refused = false;
};

constexpr size_t kHeader = 16;

extern "C" void* CappedAlloc(Jbig2Allocator* a, size_t size) {
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    if (size > static_cast<size_t>(self->limit) || self->used + static_cast<int64_t>(size) > self->limit) {
        self->refused = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        self->refused = true;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    self->used += static_cast<int64_t>(size);
    return block + kHeader;
}

extern "C" void CappedFree(Jbig2Allocator* a, void* p) {
    if (!p) return;
    auto* self = reinterpret_cast<CappedAllocator*>(a);
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    self->used -= static_cast<int64_t>(size);
    std::free(block);
}

extern "C" void* CappedRealloc(Jbig2Allocator* a, void* p, size_t size) {
    if (!p) return CappedAlloc(a, size);
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    void* fresh = CappedAlloc(a, size);
    if (!fresh) return nullptr;
    std::memcpy(fresh, p, std::min(old, size));
    CappedFree(a, p);
    return fresh;
}

// Fatal errors of the decoder mark the page damaged; the rest is silent.
struct Errors {
    bool fatal = false;
};

extern "C" void OnError(void* data, const char*, Jbig2Severity severity, uint32_t) {
    if (severity == JBIG2_SEVERITY_FATAL) static_cast<Errors*>(data)->fatal = true;
}

std::vector<unsigned char> ReadAll(JBIG2StreamInput& input) {
    input.Reset();
    std::vector<unsigned char> bytes;
    for (int c; (c = input.GetChar()) >= 0;) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

// Whether every segment header and data part is there in full. A segment of
// unknown data length ends the check: only its own end marker ends it.
// Declared pages over the pixel cap are found here, before any decoding.
bool SegmentsComplete(const std::vector<unsigned char>& d, int64_t maxPixels, bool& tooLarge) {
    const size_t n = d.size();
    size_t at = 0;
    auto U32 = [&](size_t p) {
        return (uint32_t{d[p]} << 24) | (uint32_t{d[p + 1]} << 16) | (uint32_t{d[p + 2]} << 8) | d[p + 3];
    };
    while (at < n) {
        if (n - at < 6) return false;
        const uint32_t number = U32(at);
        const unsigned flags = d[at + 4];
        at += 5;
        uint64_t referred = d[at] >> 5;
        if (referred == 7) {
            if (n - at < 4) return false;
            referred = U32(at) & 0x1FFFFFFFu;
            const uint64_t retention = (referred + 8) / 8;
            if (n - at - 4 < retention) return false;
            at += 4 + static_cast<size_t>(retention);
        } else {
            at += 1;
        }
        const uint64_t size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        const uint64_t tail = referred * size + ((flags & 0x40) ? 4 : 1) + 4;
        if (n - at < tail) return false;
        at += static_cast<size_t>(tail);
        const uint32_t length = U32(at - 4);
        if ((flags & 63) == 48 && length != 0xFFFFFFFFu && length >= 8 && n - at >= 8) {
            // Page information: an unknown height (all 1 bits) grows by stripes.
            const uint32_t height = U32(at + 4);
            if (height != 0xFFFFFFFFu && uint64_t{U32(at)} * height > uint64_t(maxPixels)) tooLarge = true;
        }
        if (length == 0xFFFFFFFFu) return true;
        if (n - at < length) return false;
        at += length;
        if ((flags & 63) == 51) return true;  // end of file
    }
    return true;
}

class JBIG2DecDecoder final : public GJBIG2Decoder {
public:
    JBIG2DecDecoder(std::unique_ptr<JBIG2StreamInput> page, std::unique_ptr<JBIG2StreamInput> globals,
                    const GJBIG2Limits& limits)
        : pageInput(std::move(page)), globalsInput(std::move(globals)), limits(limits) {
        allocator.pub = {CappedAlloc, CappedFree, CappedRealloc};
        allocator.limit = std::max<int64_t>(limits.memory, 1);
        if (globalsInput) {
            const std::vector<unsigned char> bytes = ReadAll(*globalsInput);
            Jbig2Ctx* ctx =
                jbig2_ctx_new(&allocator.pub, JBIG2_OPTIONS_EMBEDDED, nullptr, OnError, &globalErrors);
            if (!ctx) ThrowIfRefused(true);
            if (!bytes.empty()) jbig2_data_in(ctx, bytes.data(), bytes.size());
            global.context = jbig2_make_global_ctx(ctx);
            if (allocator.refused) throw GMemoryException();
        }
        Reset();
    }

    void Reset() override {
        page.SetLength(0);
        width = height = 0;
        Errors errors = globalErrors;
        const std::vector<unsigned char> bytes = ReadAll(*pageInput);
        bool declaredTooLarge = false;
        const bool segmentsComplete = SegmentsComplete(bytes, limits.pagePixels, declaredTooLarge);
        if (declaredTooLarge) throw GMemoryException();
        allocator.refused = false;
        Jbig2Ctx* ctx =
            jbig2_ctx_new(&allocator.pub, JBIG2_OPTIONS_EMBEDDED, global.context, OnError, &errors);
        if (!ctx) ThrowIfRefused(true);
        if (!bytes.empty()) jbig2_data_in(ctx, bytes.data(), bytes.size());
        Jbig2Image* image = jbig2_page_out(ctx);
        if (!image) {
            jbig2_complete_page(ctx);
            image = jbig2_page_out(ctx);
        }
        bool tooLarge = false;
        if (image && !allocator.refused) {
            const uint64_t pixels = uint64_t{image->width} * image->height;
            tooLarge = pixels > uint64_t(limits.pagePixels);
            if (!tooLarge) Copy(*image);
        }
        if (image) jbig2_release_page(ctx, image);
        jbig2_ctx_free(ctx);
        if (allocator.refused || tooLarge) {
            page.SetLength(0);
            width = height = 0;
            throw GMemoryException();
        }
        // Data without a page information segment holds no image: the page
        // stays empty and the stream delivers nothing.
        complete = !errors.fatal && segmentsComplete;
    }

    const GBuffer& GetPage() const override { return page; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    bool IsComplete() const override { return complete; }
    JBIG2StreamInput& GetPageInput() override { return *pageInput; }
    JBIG2StreamInput* GetGlobalsInput() override { return globalsInput.get(); }

private:
    void ThrowIfRefused(bool failed) {
        if (failed || allocator.refused) throw GMemoryException();
    }

    void Copy(const Jbig2Image& image) {
        const int64_t rowBytes = (int64_t{image.width} + 7) / 8;
        // At most 2^28 bytes: the page passed the pixel cap.
        page.SetLength(static_cast<int>(rowBytes * image.height));
        char* out = page.GetWritableData();
        for (uint32_t y = 0; y < image.height; ++y) {
            std::memcpy(out + rowBytes * y, image.data + int64_t{image.stride} * y,
                        static_cast<size_t>(rowBytes));
        }
        width = static_cast<int32_t>(image.width);
        height = static_cast<int32_t>(image.height);
    }

    // The global segments, freed also when the constructor throws; declared
    // after the allocator and the errors the library keeps pointers to.
    struct Globals {
        Jbig2GlobalCtx* context = nullptr;
        Globals() = default;
        Globals(const Globals&) = delete;
        Globals& operator=(const Globals&) = delete;
        ~Globals() {
            if (context) jbig2_global_ctx_free(context);
        }
    };

    std::unique_ptr<JBIG2StreamInput> pageInput;
    std::unique_ptr<JBIG2StreamInput> globalsInput;
    GJBIG2Limits limits;
    CappedAllocator allocator;
    Errors globalErrors;
    Globals global;
    GBuffer page;
    int32_t width = 0;
    int32_t height = 0;
    bool complete = true;
};

std::unique_ptr<JBIG2StreamInput> InputOver(GMaybeOwned<GInStream> source) {
    if (!source) return nullptr;
    return std::make_unique<GJBIG2StreamInput>(std::move(source));
}

}  // namespace

std::unique_ptr<GJBIG2Decoder> GJBIG2Decoder::Create(std::unique_ptr<JBIG2StreamInput> page,
                                                     std::unique_ptr<JBIG2StreamInput> globals,
                                                     const GJBIG2Limits& limits) {
    return std::make_unique<JBIG2DecDecoder>(std::move(page), std::move(globals), limits);
}

GJBIG2Decode::GJBIG2Decode(GInStream& page, GInStream* globals)
    : decoder(GJBIG2Decoder::Create(
          InputOver(GMaybeOwned<GInStream>(page)),
          globals ? InputOver(GMaybeOwned<GInStream>(*globals)) : std::unique_ptr<JBIG2StreamInput>())) {}

GJBIG2Decode::GJBIG2Decode(std::unique_ptr<GInStream> page, std::unique_ptr<GInStream> globals,
                           const GJBIG2Limits& limits)
    : decoder(GJBIG2Decoder::Create(InputOver(GMaybeOwned<GInStream>(std::move(page))),
                                    InputOver(GMaybeOwned<GInStream>(std::move(globals))), limits)),
      limits(limits) {}

GJBIG2Decode::~GJBIG2Decode() = default;

std::unique_ptr<GInStream> GJBIG2Decode::Clone() const {
    auto* pageInput = static_cast<GJBIG2StreamInput*>(&decoder->GetPageInput());
    auto* globalsInput = static_cast<GJBIG2StreamInput*>(decoder->GetGlobalsInput());
    std::unique_ptr<GInStream> page = pageInput->GetSource()->Clone();
    if (!page) return nullptr;
    std::unique_ptr<GInStream> globals;
    if (globalsInput) {
        globals = globalsInput->GetSource()->Clone();
        if (!globals) return nullptr;
    }
    auto clone = std::make_unique<GJBIG2Decode>(std::move(page), std::move(globals), limits);
    clone->position = position;
    return clone;
}

int32_t GJBIG2Decode::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    const GBuffer& bitmap = decoder->GetPage();
    const int64_t left = bitmap.GetLength() - position;
    if (left <= 0) return -1;
    if (max <= 0) return 0;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, max));
    out.SetLength(n);
    const auto* from = reinterpret_cast<const unsigned char*>(bitmap.GetData()) + position;
    auto* to = reinterpret_cast<unsigned char*>(out.GetWritableData());
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(~from[i]);
    position += n;
    return n;
}

void GJBIG2Decode::Reset() {
    decoder->Reset();
    position = 0;
}
