#pragma once

#include <cstdint>

#include "base/core/GRef.h"

class GFFontImp;

// The fonts whose Unicode lookups are suspended for a while (the Type 1
// program reader asks the font's own encoding meanwhile). A guard holds a
// counted reference to its font, so a freed font is never suspended, and the
// suspension counts per font: an inner guard's end leaves an outer one's in
// force. Safe on any thread.
class GFSuspendedUnicodeFonts {
public:
    class Guard {
    public:
        explicit Guard(const GFFontImp& font);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        GRef<const GFFontImp> font;
    };

    static bool IsSuspended(const GFFontImp& font);
};
