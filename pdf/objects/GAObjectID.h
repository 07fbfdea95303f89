#pragma once

#include <cstdint>

// How an object's key travels: the key word (bits 0-28 the object number;
// bit 29 modified, bit 30 new, bit 31 direct) and the generation. Equality
// and hashing look at the number and the generation only.
struct GAObjectID {
    static constexpr uint32_t kNumberMask = 0x1FFFFFFF;
    static constexpr uint32_t kDirectBit = 0x80000000;

    uint32_t key = kDirectBit;
    uint16_t generation = 0;

    constexpr GAObjectID() = default;
    constexpr GAObjectID(uint32_t number, uint16_t gen) : key(number & kNumberMask), generation(gen) {}

    constexpr uint32_t GetNumber() const { return key & kNumberMask; }
    // The null id stands for no object.
    constexpr bool IsNull() const { return GetNumber() == 0; }

    constexpr bool operator==(const GAObjectID& other) const {
        return GetNumber() == other.GetNumber() && generation == other.generation;
    }
    constexpr bool operator!=(const GAObjectID& other) const { return !(*this == other); }

    uint32_t Hash() const {
        uint32_t n = GetNumber();
        return n ^ ((n << 6) + (n >> 2) + generation + 0x9E3779B9u);
    }
};
