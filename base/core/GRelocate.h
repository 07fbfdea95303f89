#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/core/GAllocator.h"

// Storage and element moves shared by GArray and GHashMap.
//
// Elements are relocated with a plain byte copy where the language allows it
// (trivially copyable types). Every other type is relocated by move
// construction followed by destruction of the source, which costs the same for
// the engine's handle types (their move constructors steal a pointer) and keeps
// the program defined. Types whose move may throw are copied instead, so that a
// failed growth leaves the container as it was.
namespace GRelocate {

// Throws GMemoryException: the containers' way to fail for a size that does
// not fit, out of line so that their header needs no exception classes.
[[noreturn]] void ThrowOutOfMemory();

template <class T>
inline constexpr bool kBitwise = std::is_trivially_copyable_v<T>;

// True when relocation cannot throw.
template <class T>
inline constexpr bool kNothrow = kBitwise<T> || std::is_nothrow_move_constructible_v<T>;

// Bytes for n elements; a request that does not fit in memory at all is an
// out-of-memory condition, not a wrapped size.
inline uint64_t StorageBytes(int64_t n, uint64_t elementSize) {
    if (n <= 0) return 0;
    if (static_cast<uint64_t>(n) > UINT64_MAX / 2 / elementSize) ThrowOutOfMemory();
    return static_cast<uint64_t>(n) * elementSize;
}

template <class T>
T* Allocate(int64_t n) {
    static_assert(alignof(T) <= 8, "GAllocator blocks are 8-byte aligned");
    uint64_t bytes = StorageBytes(n, sizeof(T));
    if (bytes == 0) return nullptr;
    return static_cast<T*>(GAllocator::GetInstance().Allocate(bytes));
}

template <class T>
void Free(T* p, int64_t n) {
    if (p) GAllocator::GetInstance().Free(p, StorageBytes(n, sizeof(T)));
}

// Destroys n elements from the last to the first.
template <class T>
void DestroyRange(T* p, int32_t n) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        for (int32_t i = n; i-- > 0;) p[i].~T();
    }
}

// Copy-constructs n elements into the uninitialised dst; when a copy throws,
// the copies already made are destroyed.
template <class T>
void CopyRange(T* dst, const T* src, int32_t n) {
    int32_t built = 0;
    try {
        for (; built < n; ++built) ::new (static_cast<void*>(dst + built)) T(src[built]);
    } catch (...) {
        DestroyRange(dst, built);
        throw;
    }
}

// Moves n elements from src into the uninitialised, non-overlapping dst and
// leaves src uninitialised. When a copying relocation throws, the elements
// already built in dst are destroyed and src is untouched.
template <class T>
void RelocateRange(T* dst, T* src, int32_t n) noexcept(kNothrow<T>) {
    if (n <= 0 || dst == nullptr || src == nullptr) return;
    if constexpr (kBitwise<T>) {
        std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                    sizeof(T) * static_cast<size_t>(n));
    } else if constexpr (std::is_nothrow_move_constructible_v<T>) {
        for (int32_t i = 0; i < n; ++i) {
            ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
            src[i].~T();
        }
    } else {
        CopyRange(dst, src, n);
        DestroyRange(src, n);
    }
}

// Moves one element into uninitialised dst and leaves src uninitialised.
// Only for types that relocate without throwing.
template <class T>
void RelocateOne(T* dst, T* src) noexcept {
    static_assert(kNothrow<T>);
    if constexpr (kBitwise<T>) {
        std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T));
    } else {
        ::new (static_cast<void*>(dst)) T(std::move(*src));
        src->~T();
    }
}

}  // namespace GRelocate
