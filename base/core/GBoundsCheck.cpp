/*
 * Prints a failed index check to stderr and aborts the process and, in AddressSanitizer builds,
 * tells the sanitizer which bytes of a container's storage may be touched.
 */
#include "base/core/GBoundsCheck.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#ifdef VANDREL_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

void GIndexOutOfRange(const char* what, int64_t index, int64_t limit) noexcept {
    std::fprintf(stderr, "%s: index %" PRId64 " is outside [0, %" PRId64 ")\n", what, index, limit);
#ifdef VANDREL_ASAN
    __sanitizer_print_stack_trace();
#endif
    std::abort();
}

#ifdef VANDREL_ASAN
void GAnnotateSpare(const void* begin, const void* end, const void* oldMid, const void* newMid) noexcept {
    // An empty block or an unmoved boundary needs no call.
    if (begin == end || oldMid == newMid) return;
    __sanitizer_annotate_contiguous_container(begin, end, oldMid, newMid);
}
#endif
