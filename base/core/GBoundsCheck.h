#pragma once

#include <cstdint>

// Index checks and AddressSanitizer annotations of the containers. Debug and
// sanitizer builds check indexes and stop with a report; Release builds
// compile the checks away.

#if defined(__SANITIZE_ADDRESS__)
#define VANDREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANDREL_ASAN 1
#endif
#endif

#if !defined(NDEBUG) || defined(VANDREL_SANITIZE) || defined(VANDREL_ASAN)
#define VANDREL_CHECK_BOUNDS 1
#endif

// Writes "<what>: index <index> is outside [0, <limit>)" to stderr and aborts.
[[noreturn]] void GIndexOutOfRange(const char* what, int64_t index, int64_t limit) noexcept;

#ifdef VANDREL_CHECK_BOUNDS
#define G_CHECK_INDEX(what, index, limit)                                                            \
    ((static_cast<int64_t>(index) >= 0 && static_cast<int64_t>(index) < static_cast<int64_t>(limit)) \
         ? (void)0                                                                                   \
         : GIndexOutOfRange(what, static_cast<int64_t>(index), static_cast<int64_t>(limit)))
#else
#define G_CHECK_INDEX(what, index, limit) ((void)0)
#endif

// Storage [begin, end) of a container whose bytes from oldMid on were not
// addressable now has them from newMid on; under AddressSanitizer a read or
// write of the spare part is then reported. begin must be 8-byte aligned; a
// block must be wholly addressable again before it is freed.
#ifdef VANDREL_ASAN
void GAnnotateSpare(const void* begin, const void* end, const void* oldMid, const void* newMid) noexcept;
#else
inline void GAnnotateSpare(const void*, const void*, const void*, const void*) noexcept {}
#endif
