#include "base/core/GUUIDGenerator.h"

#include "base/core/GArray.h"
#include "base/io/GHexEncode.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/platform/PMacXSystemInfo.h"
#include "base/platform/PSystemClock.h"

namespace {

uint32_t Random() { return PMacFileSystemImp::RandomNumber(0); }

}  // namespace

GUUIDGenerator::GUUIDGenerator() : clockSequence(0), lastTimestamp(0) {
    GArray<GBuffer> addresses;
    PMacXSystemInfo::GetMACAddressBytes(addresses);
    ChooseNode(addresses);
}

GUUIDGenerator::GUUIDGenerator(const GArray<GBuffer>& addresses) : clockSequence(0), lastTimestamp(0) {
    ChooseNode(addresses);
}

GUUIDGenerator::~GUUIDGenerator() = default;

void GUUIDGenerator::ChooseNode(const GArray<GBuffer>& addresses) {
    if (addresses.GetCount() > 0 && addresses[0].GetLength() == 6) {
        node = addresses[0];
        node.GetWritableData();
    } else {
        node.SetLength(6);
        uint32_t high = Random();
        uint32_t low = Random();
        char* bytes = node.GetWritableData();
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(high >> (8 * i));
        bytes[4] = static_cast<char>(low);
        bytes[5] = static_cast<char>(low >> 8);
    }
    node.GetWritableData()[0] |= static_cast<char>(0x80);
    // Seeded from the system's random source, so two processes started
    // together do not share a sequence.
    clockSequence = static_cast<uint16_t>(Random());
}

uint64_t GUUIDGenerator::Now() const {
    int64_t seconds = 0;
    int32_t microseconds = 0;
    PSystemClock::GetTimeOfDay(seconds, microseconds);
    return static_cast<uint64_t>(seconds) * 10000000u + static_cast<uint64_t>(microseconds) * 10u +
           kEpochOffset;
}

void GUUIDGenerator::Generate(GBuffer& out) {
    uint64_t t = Now();
    // A clock that stands still or steps back would repeat an identifier.
    if (t <= lastTimestamp) ++clockSequence;
    lastTimestamp = t;
    uint8_t id[16];
    for (int i = 0; i < 4; ++i) id[i] = static_cast<uint8_t>(t >> (24 - 8 * i));
    id[4] = static_cast<uint8_t>(t >> 40);
    id[5] = static_cast<uint8_t>(t >> 32);
    id[6] = static_cast<uint8_t>(((t >> 56) & 0x0F) | 0x10);
    id[7] = static_cast<uint8_t>(t >> 48);
    // The RFC 4122 variant (binary 10) in the top bits of byte 8.
    id[8] = static_cast<uint8_t>(((clockSequence >> 8) & 0x3F) | 0x80);
    id[9] = static_cast<uint8_t>(clockSequence);
    for (int i = 0; i < 6; ++i) id[10 + i] = static_cast<uint8_t>(node.GetData()[i]);
    if (out.OwnsStorage()) {
        out.SetLength(0);
    } else {
        out = GBuffer();
    }
    out.Append(id, 16);
}

void GUUIDGenerator::GenerateHex(GBuffer& out) {
    GBuffer id;
    Generate(id);
    GHexEncode::EncodeBuffer(id, out);
}
