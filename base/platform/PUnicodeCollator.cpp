#include "base/platform/PUnicodeCollator.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GRecursiveMutex.h"

namespace {

// The two collators of the current locale, made on first use. ICU collators
// may be shared for comparing, but not while being replaced: the lock covers
// both.
struct CollatorState {
    GRecursiveMutex mutex;
    bool useDefault = true;
    std::string locale;
    bool opened = false;
    UCollator* tertiary = nullptr;
    UCollator* secondary = nullptr;

    ~CollatorState() { Close(); }

    void Close() {
        if (tertiary) ucol_close(tertiary);
        if (secondary) ucol_close(secondary);
        tertiary = secondary = nullptr;
        opened = false;
    }

    static UCollator* Open(const char* name, UColAttributeValue strength) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open(name, &status);
        if (U_FAILURE(status)) {
            if (c) ucol_close(c);
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
            if (U_FAILURE(status)) {
                if (c) ucol_close(c);
                return nullptr;
            }
        }
        ucol_setStrength(c, strength);
        status = U_ZERO_ERROR;
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        return c;
    }

    void EnsureOpen() {
        if (opened) return;
        std::string name = locale;
        if (useDefault) {
            const char* d = uloc_getDefault();
            name = d ? d : "";
            if (name == "en_US_POSIX" || name == "c" || name == "C" || name.rfind("en_US_POSIX", 0) == 0)
                name = "";
        }
        tertiary = Open(name.c_str(), UCOL_TERTIARY);
        secondary = Open(name.c_str(), UCOL_SECONDARY);
        opened = true;
    }
};

CollatorState& State() {
    static CollatorState state;
    return state;
}

std::vector<UChar> Units(const GBuffer& text) {
    std::vector<UChar> units(size_t(text.GetLength() / 2));
    if (!units.empty()) std::memcpy(units.data(), text.GetData(), units.size() * 2);
    return units;
}

}  // namespace

int PUnicodeCollator::Compare(const GBuffer& a, const GBuffer& b, bool caseSensitive) {
    std::vector<UChar> ua = Units(a);
    std::vector<UChar> ub = Units(b);
    CollatorState& state = State();
    GMutexLocker lock(state.mutex);
    state.EnsureOpen();
    UCollator* c = caseSensitive ? state.tertiary : state.secondary;
    if (!c) {
        // Without a collator, code-unit order.
        size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
        for (size_t i = 0; i < n; ++i) {
            if (ua[i] != ub[i]) return ua[i] < ub[i] ? -1 : 1;
        }
        return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
    }
    UCollationResult r = ucol_strcoll(c, ua.data(), int32_t(ua.size()), ub.data(), int32_t(ub.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void PUnicodeCollator::SetLocale(const char* locale) {
    CollatorState& state = State();
    GMutexLocker lock(state.mutex);
    state.Close();
    state.useDefault = locale == nullptr;
    state.locale = locale ? locale : "";
}
