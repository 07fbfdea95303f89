#include "fonts/encodings/GFTTStream.h"

#include <algorithm>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GPaddedInStream.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFSfntBytes.h"

namespace {

using GFSfnt::Put16;
using GFSfnt::Put32;

constexpr uint32_t kHeadTag = 0x68656164;  // 'head'

}  // namespace

GFTTStream::GFTTStream(const GFTTTableMap& tables) : GFTTStream(Assemble(tables)) {}

GFTTStream::GFTTStream(std::vector<std::unique_ptr<GInStream>> members) : GInStreamConnector(members) {}

GFTTStream::~GFTTStream() = default;

uint32_t GFTTStream::Checksum(const char* bytes, int64_t length) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    int64_t i = 0;
    for (; i + 4 <= length; i += 4) {
        sum += static_cast<uint32_t>(p[i]) << 24 | static_cast<uint32_t>(p[i + 1]) << 16 |
               static_cast<uint32_t>(p[i + 2]) << 8 | p[i + 3];
    }
    uint32_t last = 0;
    for (int32_t k = 0; k < 4; ++k) last = last << 8 | (i + k < length ? p[i + k] : 0u);
    return i < length ? sum + last : sum;
}

std::vector<std::unique_ptr<GInStream>> GFTTStream::Assemble(const GFTTTableMap& tables) {
    struct Table {
        uint32_t tag;
        GRef<GSharedBufferHolder> bytes;
    };
    GArray<Table> sorted;
    tables.ForEach([&](const uint32_t& tag, const GRef<GSharedBufferHolder>& bytes) {
        GRef<GSharedBufferHolder> held = bytes;
        if (!held || !held->buffer)
            held = GRef<GSharedBufferHolder>(new GSharedBufferHolder(std::make_unique<GBuffer>()));
        if (tag == kHeadTag) {
            // 'head' is edited: a copy of its own keeps the caller's bytes.
            auto copy = std::make_unique<GBuffer>(*held->buffer);
            if (copy->GetLength() > 11) std::memset(copy->GetWritableData() + 8, 0, 4);
            held = GRef<GSharedBufferHolder>(new GSharedBufferHolder(std::move(copy)));
        }
        sorted.Append(Table{tag, held});
    });
    std::sort(sorted.begin(), sorted.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

    const uint32_t n = static_cast<uint32_t>(sorted.GetCount());
    uint32_t power = 1;
    uint32_t log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    auto header = std::make_unique<GBuffer>();
    Put32(*header, 0x00010000);
    Put16(*header, n);
    Put16(*header, n == 0 ? 0 : 16 * power);
    Put16(*header, n == 0 ? 0 : log);
    Put16(*header, n == 0 ? 0 : 16 * n - 16 * power);
    uint32_t offset = 12 + 16 * n;
    uint32_t total = 0;
    GBuffer* head = nullptr;
    for (const Table& t : sorted) {
        const GBuffer& bytes = *t.bytes->buffer;
        const uint32_t length = static_cast<uint32_t>(bytes.GetLength());
        const uint32_t sum = Checksum(bytes.GetData(), length);
        Put32(*header, t.tag);
        Put32(*header, sum);
        Put32(*header, offset);
        Put32(*header, length);
        offset += (length + 3) & ~3u;
        total += sum;
        if (t.tag == kHeadTag) head = t.bytes->buffer.get();
    }
    // Every table starts on a 4-byte boundary, so the font's sum is the
    // header's plus the tables'.
    total += Checksum(header->GetData(), header->GetLength());
    if (head && head->GetLength() > 11) {
        const uint32_t adjustment = kChecksumMagic - total;
        char* p = head->GetWritableData() + 8;
        p[0] = static_cast<char>(adjustment >> 24);
        p[1] = static_cast<char>(adjustment >> 16);
        p[2] = static_cast<char>(adjustment >> 8);
        p[3] = static_cast<char>(adjustment);
    }

    std::vector<std::unique_ptr<GInStream>> members;
    members.push_back(std::make_unique<GFMemoryInStream>(std::move(header)));
    for (const Table& t : sorted) {
        std::unique_ptr<GInStream> table = std::make_unique<GFMemoryInStream>(t.bytes);
        if (t.bytes->buffer->GetLength() % 4 != 0)
            table = std::make_unique<GPaddedInStream>(std::move(table), 4, 0);
        members.push_back(std::move(table));
    }
    return members;
}
