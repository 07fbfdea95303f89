#include "core/flow/PlainWildcards.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MXCore {

namespace {

// Above every ASCII character a plain name holds: "?" in a pattern.
constexpr char16_t kAny = 0x80;
constexpr uint64_t kLanes = 0x0001000100010001;

char16_t FoldAscii(char16_t c) { return char16_t(c - u'A') < 26 ? char16_t(c | 0x20) : c; }

// A-Z to small letters in each 16-bit lane of ASCII characters: bit 7 of a
// lane plus 0x80 - 'A' is set from 'A' on, of a lane plus 0x80 - 'Z' - 1
// from past 'Z' on, and no lane carries into the next.
uint64_t FoldLanes(uint64_t lanes) {
    const uint64_t fromA = lanes + kLanes * (0x80 - 'A');
    const uint64_t pastZ = lanes + kLanes * (0x80 - 'Z' - 1);
    return lanes | ((fromA & ~pastZ & (kLanes * 0x80)) >> 2);
}

uint64_t Load(const char16_t* at, uint32_t width) {
    uint64_t lanes = 0;
    switch (width) {
        case 4:
            std::memcpy(&lanes, at, 8);
            break;
        case 2:
            std::memcpy(&lanes, at, 4);
            break;
        default:
            std::memcpy(&lanes, at, 2);
            break;
    }
    return lanes;
}

}  // namespace

bool PlainWildcards::isPlainPattern(QStringView pattern) {
    for (QChar c : pattern)
        if (c.unicode() > 0x7f || c == u'[') return false;
    return true;
}

bool PlainWildcards::isPlainName(QStringView name) {
    for (QChar c : name)
        if (c.unicode() > 0x7f || c == u'/') return false;
    return true;
}

QStringView PlainWildcards::lastName(QStringView path, bool& plain) {
    const char16_t* const chars = path.utf16();
    qsizetype start = path.size();
    char16_t seen = 0;
#if defined(__SSE2__)
    // Eight characters a step from the end: where a "/" is, and which are
    // above ASCII.
    const __m128i slash = _mm_set1_epi16('/');
    const __m128i wide = _mm_set1_epi16(short(0xff80));
    const __m128i zero = _mm_setzero_si128();
    while (start >= 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + start - 8));
        const unsigned slashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, slash)));
        unsigned above =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, wide), zero))) ^ 0xffff;
        if (slashes) {
            // The bytes past the last "/" of the block.
            const int last = 31 - __builtin_clz(slashes);
            above &= ~((2u << last) - 1);
            plain = !above;
            start -= 8 - (last + 1) / 2;
            return path.sliced(start);
        }
        if (above) seen = 0x80;
        start -= 8;
    }
#endif
    while (start > 0 && chars[start - 1] != u'/') seen |= chars[--start];
    plain = seen < 0x80;
    return path.sliced(start);
}

void PlainWildcards::addPart(Pattern& pattern, QStringView run) {
    const auto size = uint32_t(run.size());
    Part part{uint32_t(mChunks.size()), 0, size, kAny, kAny};
    // Chunks of four, two or one characters; the last one of a width may
    // overlap the one before, which compares those characters twice.
    const auto chunk = [&](uint32_t offset, uint32_t width) {
        Chunk compiled{0, 0, offset, width};
        for (uint32_t lane = 0; lane < width; ++lane) {
            const QChar c = run[offset + lane];
            if (c == u'?') continue;
            compiled.value |= uint64_t(FoldAscii(c.unicode())) << (16 * lane);
            compiled.mask |= uint64_t(0xffff) << (16 * lane);
        }
        mChunks.push_back(compiled);
    };
    const uint32_t width = size >= 4 ? 4 : size >= 2 ? 2 : 1;
    if (size > 0) {
        for (uint32_t offset = 0; offset + width < size; offset += width) chunk(offset, width);
        chunk(size - width, width);
    }
    part.chunkEnd = uint32_t(mChunks.size());
    if (size > 0 && run[0] != u'?') {
        part.first = FoldAscii(run[0].unicode());
        part.firstUpper = part.first >= u'a' && part.first <= u'z' ? char16_t(part.first - 0x20) : part.first;
    }
    mParts.push_back(part);
    pattern.minLength += size;
}

void PlainWildcards::add(QStringView pattern, qsizetype index) {
    Pattern compiled{index, 0, uint32_t(mParts.size()), 0, false};
    const qsizetype firstStar = pattern.indexOf(u'*');
    if (firstStar < 0) {
        addPart(compiled, pattern);
    } else {
        compiled.star = true;
        const qsizetype lastStar = pattern.lastIndexOf(u'*');
        addPart(compiled, pattern.first(firstStar));
        for (qsizetype from = firstStar + 1; from < lastStar;) {
            const qsizetype next = pattern.indexOf(u'*', from);
            if (next > from) addPart(compiled, pattern.sliced(from, next - from));
            from = next + 1;
        }
        addPart(compiled, pattern.sliced(lastStar + 1));
    }
    compiled.end = uint32_t(mParts.size());
    mPatterns.push_back(compiled);
}

void PlainWildcards::remove(qsizetype index) {
    std::erase_if(mPatterns, [index](const Pattern& pattern) { return pattern.index == index; });
    for (Pattern& pattern : mPatterns)
        if (pattern.index > index) --pattern.index;
}

bool PlainWildcards::partAt(const Part& part, const char16_t* name) const {
    // The last chunk first: extensions differ there.
    for (uint32_t i = part.chunkEnd; i-- > part.chunkBegin;) {
        const Chunk& chunk = mChunks[i];
        if ((FoldLanes(Load(name + chunk.offset, chunk.width)) & chunk.mask) != chunk.value) return false;
    }
    return true;
}

bool PlainWildcards::matches(const Pattern& pattern, const char16_t* name, qsizetype size) const {
    if (!pattern.star) return size == pattern.minLength && partAt(mParts[pattern.begin], name);
    if (size < pattern.minLength) return false;
    const Part& head = mParts[pattern.begin];
    const Part& tail = mParts[pattern.end - 1];
    const qsizetype stop = size - tail.size;
    if (!partAt(tail, name + stop) || !partAt(head, name)) return false;
    qsizetype at = head.size;
    for (uint32_t p = pattern.begin + 1; p + 1 < pattern.end; ++p) {
        const Part& part = mParts[p];
        const qsizetype place = find(part, name, at, stop - part.size, size);
        if (place < 0) return false;
        at = place + part.size;
    }
    return true;
}

qsizetype PlainWildcards::find(const Part& part, const char16_t* name, qsizetype from, qsizetype last,
                               qsizetype size) const {
    qsizetype place = from;
    if (part.first == kAny) {
        while (place <= last && !partAt(part, name + place)) ++place;
        return place <= last ? place : -1;
    }
#if defined(__SSE2__)
    // Eight places a step, tried only where the part's first character
    // stands.
    const __m128i small = _mm_set1_epi16(short(part.first));
    const __m128i capital = _mm_set1_epi16(short(part.firstUpper));
    while (place <= last && place + 8 <= size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + place));
        unsigned hits = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, small), _mm_cmpeq_epi16(block, capital))));
        while (hits) {
            const qsizetype candidate = place + __builtin_ctz(hits) / 2;
            if (candidate > last) return -1;
            if (partAt(part, name + candidate)) return candidate;
            // Both bytes of the lane.
            hits &= hits - 1;
            hits &= hits - 1;
        }
        place += 8;
    }
#endif
    // Skips to the places of the part's first character.
    for (; place <= last; ++place) {
        const char16_t c = name[place];
        if ((c == part.first || c == part.firstUpper) && partAt(part, name + place)) return place;
    }
    return -1;
}

bool PlainWildcards::anyMatches(QStringView name) const {
    const char16_t* chars = name.utf16();
    const qsizetype size = name.size();
    return std::any_of(mPatterns.begin(), mPatterns.end(),
                       [&](const Pattern& pattern) { return matches(pattern, chars, size); });
}

}  // namespace MXCore
