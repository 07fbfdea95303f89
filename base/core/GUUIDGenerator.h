#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"

template <class T>
class GArray;

// Makes 16-byte time-based identifiers in the layout of RFC 4122 version 1
// and writes them as hexadecimal text. A generator takes no lock; one owner
// uses it on one thread at a time.
class GUUIDGenerator {
public:
    // The node is the machine's first Ethernet address, else random; the
    // clock sequence comes from the system's random source.
    GUUIDGenerator();
    // The node from the first of these addresses when it is 6 bytes long,
    // else random.
    explicit GUUIDGenerator(const GArray<GBuffer>& addresses);
    virtual ~GUUIDGenerator();

    // out becomes the 16 bytes of a new identifier.
    void Generate(GBuffer& out);
    // Appends a new identifier as 32 lower-case hex digits.
    void GenerateHex(GBuffer& out);

    const GBuffer& GetNode() const { return node; }
    uint16_t GetClockSequence() const { return clockSequence; }

    // 100-ns intervals from 1582-10-15 to 1970-01-01.
    static constexpr uint64_t kEpochOffset = 0x01B21DD213814000ull;

protected:
    // The current time in 100-ns intervals since 1582-10-15 (UTC).
    virtual uint64_t Now() const;

private:
    void ChooseNode(const GArray<GBuffer>& addresses);

    GBuffer node;
    uint16_t clockSequence;
    uint64_t lastTimestamp;
};
