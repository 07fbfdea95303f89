#include "base/core/GGlyphNames.h"

#include <atomic>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GHashMap.h"
#include "base/core/GRecursiveMutex.h"
#include "base/io/GEncodingTables.h"

uint8_t GGlyphTables::macRomanReverse[256] = {};
uint8_t GGlyphTables::winAnsiReverse[256] = {};
uint8_t GGlyphTables::pdfDocReverse[256] = {};
GHashMap<GCharCode, GCharCode>* GGlyphTables::compatibilityMap = nullptr;
GHashMap<GBuffer, GCharCode>* GGlyphTables::glyphNameToCode = nullptr;
GHashMap<GCharCode, GBuffer>* GGlyphTables::codeToGlyphName = nullptr;
GHashMap<GCharCode, GArray<GBuffer>>* GGlyphTables::codeToGlyphNames = nullptr;

namespace {

// Armed: the hash tables are built at the first lookup. Built: they stand
// and are read without the lock.
GRecursiveMutex buildLock;
std::atomic<bool> armed{false};
std::atomic<bool> built{false};

// Sizes given to the code tables up front, so that the build never regrows
// them; the built-in lists fill them with 3,286 and 588 codes.
constexpr int32_t kCodeToNameSize = 4068;
constexpr int32_t kCodeToNamesSize = 581;

// One unit as a 2-byte code, two units as a 4-byte code, high half first.
GCharCode CodeOf(uint32_t value) {
    if (value <= 0xFFFF) return GCharCode(static_cast<uint16_t>(value));
    return GCharCode(value, 4);
}

GBuffer Borrowed(const char* name) {
    GBuffer buffer;
    buffer.AttachCString(name);
    return buffer;
}

bool IsNumbered(const char* name, int32_t length) {
    if (length < 1 || name[0] != 'a') return false;
    for (int32_t i = 1; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

bool IsPreferred(const GBuffer& current, const GBuffer& candidate) {
    return GIsPreferredGlyphName(current.GetData(), current.GetLength(), candidate.GetData(),
                                 candidate.GetLength());
}

void FillReverse(uint8_t* reverse, const uint16_t* forward) {
    for (int32_t code = 0; code < 256; ++code) {
        uint16_t c = forward[code];
        if (c != 0 && c < 256 && reverse[c] == 0) reverse[c] = static_cast<uint8_t>(code);
    }
}

void AddName(const GBuffer& name, const GCharCode& code) {
    auto& single = *GGlyphTables::codeToGlyphName;
    auto& multiple = *GGlyphTables::codeToGlyphNames;
    GGlyphTables::glyphNameToCode->Set(name, code);
    if (GBuffer* first = single.Find(code)) {
        GArray<GBuffer> names;
        names.Append(*first);
        if (IsPreferred(*first, name)) {
            names.InsertAt(0, name);
        } else {
            names.Append(name);
        }
        multiple.Set(code, names);
        single.Remove(code);
    } else if (GArray<GBuffer>* names = multiple.Find(code)) {
        if (names->IsEmpty() || IsPreferred((*names)[0], name)) {
            names->InsertAt(0, name);
        } else {
            names->Append(name);
        }
    } else {
        single.Set(code, name);
    }
}

}  // namespace

bool GIsPreferredGlyphName(const char* current, int32_t currentLength, const char* candidate,
                           int32_t candidateLength) {
    bool currentNumbered = IsNumbered(current, currentLength);
    bool candidateNumbered = IsNumbered(candidate, candidateLength);
    if (currentNumbered != candidateNumbered) return currentNumbered;
    return candidateLength < currentLength;
}

namespace {

void FillAllReverse() {
    FillReverse(GGlyphTables::macRomanReverse, GEncodingTables::kMacRomanUnicode);
    FillReverse(GGlyphTables::winAnsiReverse, GEncodingTables::kWinAnsiUnicode);
    FillReverse(GGlyphTables::pdfDocReverse, GEncodingTables::kPDFDocUnicode);
}

void FreeHashTables() {
    delete GGlyphTables::compatibilityMap;
    GGlyphTables::compatibilityMap = nullptr;
    delete GGlyphTables::glyphNameToCode;
    GGlyphTables::glyphNameToCode = nullptr;
    delete GGlyphTables::codeToGlyphName;
    GGlyphTables::codeToGlyphName = nullptr;
    delete GGlyphTables::codeToGlyphNames;
    GGlyphTables::codeToGlyphNames = nullptr;
}

// Under the lock.
void BuildHashTables() {
    // A second build without a stop in between starts afresh.
    FreeHashTables();

    GGlyphTables::compatibilityMap = new GHashMap<GCharCode, GCharCode>(kGCompatibilityCount);
    for (const GCompatibilityPair* pair = GCompatibilityList; pair->character != 0; ++pair) {
        GGlyphTables::compatibilityMap->Set(GCharCode(static_cast<uint16_t>(pair->character)),
                                            CodeOf(pair->replacement));
    }

    GGlyphTables::codeToGlyphName = new GHashMap<GCharCode, GBuffer>(kCodeToNameSize);
    GGlyphTables::codeToGlyphNames = new GHashMap<GCharCode, GArray<GBuffer>>(kCodeToNamesSize);
    GGlyphTables::glyphNameToCode = new GHashMap<GBuffer, GCharCode>(kGGlyphListCount);
    for (const GGlyphListEntry* entry = GGlyphList; entry->name != nullptr; ++entry) {
        AddName(Borrowed(entry->name), CodeOf(entry->value));
    }
    built.store(true, std::memory_order_release);
}

// Whether the hash tables stand, building them when they are armed.
bool Ready() {
    if (built.load(std::memory_order_acquire)) return true;
    if (!armed.load(std::memory_order_acquire)) return false;
    GMutexLocker hold(buildLock);
    if (!built.load(std::memory_order_relaxed) && armed.load(std::memory_order_relaxed)) {
        try {
            BuildHashTables();
        } catch (...) {
            FreeHashTables();
            throw;
        }
    }
    return built.load(std::memory_order_relaxed);
}

}  // namespace

void GBuildGlyphTables() {
    FillAllReverse();
    GMutexLocker hold(buildLock);
    built.store(false, std::memory_order_release);
    BuildHashTables();
    armed.store(true, std::memory_order_release);
}

void GArmGlyphTables() {
    FillAllReverse();
    GMutexLocker hold(buildLock);
    armed.store(true, std::memory_order_release);
}

void GFreeGlyphTables() {
    GMutexLocker hold(buildLock);
    armed.store(false, std::memory_order_release);
    built.store(false, std::memory_order_release);
    FreeHashTables();
}

bool GFindGlyphCode(const GBuffer& name, GCharCode& code) {
    if (!Ready()) return false;
    return GGlyphTables::glyphNameToCode->Find(name, code);
}

bool GFindGlyphNames(const GCharCode& code, GArray<GBuffer>& names) {
    if (!Ready()) return false;
    if (const GBuffer* name = GGlyphTables::codeToGlyphName->Find(code)) {
        names.Append(*name);
        return true;
    }
    if (const GArray<GBuffer>* list = GGlyphTables::codeToGlyphNames->Find(code)) {
        names.Append(*list);
        return !list->IsEmpty();
    }
    return false;
}

bool GFindCompatibility(const GCharCode& code, GCharCode& replacement) {
    if (!Ready()) return false;
    return GGlyphTables::compatibilityMap->Find(code, replacement);
}
