#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace testsupport {

// No move constructor, a copy that can be made to fail, and a live count:
// containers have to copy it when they relocate, and must not leak or lose
// elements when a copy throws.
struct CopyOnly {
    static inline int live = 0;
    static inline int copiesUntilThrow = -1;  // < 0: never
    std::string text;

    explicit CopyOnly(std::string t = "") : text(std::move(t)) { ++live; }
    CopyOnly(const CopyOnly& o) : text(o.text) {
        if (copiesUntilThrow == 0) throw std::runtime_error("copy");
        if (copiesUntilThrow > 0) --copiesUntilThrow;
        ++live;
    }
    CopyOnly& operator=(const CopyOnly& o) {
        text = o.text;
        return *this;
    }
    ~CopyOnly() { --live; }
    bool operator==(const CopyOnly& o) const { return text == o.text; }
};
static_assert(!std::is_nothrow_move_constructible_v<CopyOnly>);

}  // namespace testsupport
