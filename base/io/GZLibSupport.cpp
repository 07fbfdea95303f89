#include "base/io/GZLibSupport.h"

#include <cstdlib>
#include <cstring>

#include "base/io/GInStream.h"

namespace {

constexpr uintptr_t kPage = 4096;
// Room in front of a block for the address malloc gave, kept 16-byte aligned.
constexpr uintptr_t kFront = 16;

voidpf Allocate(voidpf opaque, uInt items, uInt size) {
    size_t bytes = size_t{items} * size;
    char* raw = static_cast<char*>(std::malloc(bytes + kPage + kFront));
    if (!raw) return Z_NULL;
    const auto* zs = static_cast<const z_stream*>(opaque);
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kFront;
    uintptr_t output = reinterpret_cast<uintptr_t>(zs->next_out) & ~(kFront - 1);
    uintptr_t wanted = (output + kPage / 2) & (kPage - 1);
    char* block = raw + kFront + ((wanted - start) & (kPage - 1));
    std::memcpy(block - sizeof raw, &raw, sizeof raw);
    return block;
}

void Free(voidpf, voidpf address) {
    char* raw;
    std::memcpy(&raw, static_cast<char*>(address) - sizeof raw, sizeof raw);
    std::free(raw);
}

}  // namespace

void GZLibSupport::PlaceBlocks(z_stream& zs) {
    zs.zalloc = Allocate;
    zs.zfree = Free;
    zs.opaque = &zs;
}

int32_t GZLibSupport::TakeInput(GInStream* source, GBuffer& input, int32_t chunk, const char*& view) {
    if (!source) return 0;
    int32_t got = source->ReadView(view, GBuffer::kMaxLength);
    if (got > 0) return got;
    if (source->Read(input, chunk) <= 0) return 0;
    view = input.GetData();
    return input.GetLength();
}
