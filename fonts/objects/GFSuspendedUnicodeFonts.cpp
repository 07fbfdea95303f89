#include "fonts/objects/GFSuspendedUnicodeFonts.h"

#include <mutex>

#include "base/core/GHashMap.h"
#include "fonts/objects/GFFontImp.h"

namespace {

struct Suspended {
    std::mutex lock;
    GHashMap<const GFFontImp*, int32_t> counts;
};

Suspended& Fonts() {
    static Suspended fonts;
    return fonts;
}

}  // namespace

GFSuspendedUnicodeFonts::Guard::Guard(const GFFontImp& f) : font(&f) {
    Suspended& s = Fonts();
    std::lock_guard<std::mutex> guard(s.lock);
    int32_t* count = s.counts.Find(&f);
    if (count) {
        ++*count;
    } else {
        s.counts.Set(&f, 1);
    }
}

GFSuspendedUnicodeFonts::Guard::~Guard() {
    Suspended& s = Fonts();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        int32_t* count = s.counts.Find(font.Get());
        if (count && --*count == 0) s.counts.Remove(font.Get());
    }
    // The reference goes after the lock: the font may be freed with it.
    font = nullptr;
}

bool GFSuspendedUnicodeFonts::IsSuspended(const GFFontImp& font) {
    Suspended& s = Fonts();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.counts.Contains(&font);
}
