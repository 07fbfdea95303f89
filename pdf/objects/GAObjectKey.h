#pragma once

#include <cstdint>

class GAObject;
class GAObjectImp;

// The identity of an object in the strategies' maps: an indirect object by
// its document and number, a direct one by its implementation.
struct GAObjectKey {
    static constexpr uint32_t kDirectBit = 0x80000000u;
    static constexpr uint32_t kNumberMask = 0x1FFFFFFFu;

    // The empty key.
    GAObjectKey() = default;
    explicit GAObjectKey(const GAObject& object);

    bool IsDirect() const { return (number & kDirectBit) != 0; }
    uint32_t Hash() const {
        const uint32_t n = number & kNumberMask;
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(doc)) ^
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)) ^ n ^
               ((number << 6) + (n >> 2) + generation + 0x9E3779B9u);
    }
    bool operator==(const GAObjectKey& other) const {
        return doc == other.doc && object == other.object &&
               (number & kNumberMask) == (other.number & kNumberMask) && generation == other.generation;
    }

    // The document implementation of an indirect object, else null.
    const void* doc = nullptr;
    // The implementation of a direct object, else null.
    GAObjectImp* object = nullptr;
    uint32_t number = 0;
    uint16_t generation = 0;
};
