#pragma once

#include <QStringView>
#include <cstdint>
#include <vector>

namespace MXCore {

// Wildcard patterns of ASCII without a character set ("[...]"), compiled once
// into parts in small letters and matched on names of ASCII without "/" as
// Qt's case-insensitive wildcard expressions answer there: the whole name,
// "*" any run, "?" any one character, the rest itself in either case. No
// letter of such a name has a case partner outside ASCII, so folding A-Z is
// all the case rule asks.
class PlainWildcards {
public:
    static bool isPlainPattern(QStringView pattern);
    static bool isPlainName(QStringView name);
    // What follows the last "/" of the path, and whether it is a plain name.
    static QStringView lastName(QStringView path, bool& plain);

    // Adds a plain pattern under the index of its value.
    void add(QStringView pattern, qsizetype index);
    // Forgets the pattern of that index; later indexes move down by one.
    void remove(qsizetype index);
    bool isEmpty() const { return mPatterns.empty(); }
    // Whether any pattern covers the plain name.
    bool anyMatches(QStringView name) const;

private:
    // Up to four characters of a part, compared at once: the name's
    // characters at "offset" with A-Z folded, where "mask" keeps the lanes
    // that are no "?", must give "value".
    struct Chunk {
        uint64_t value;
        uint64_t mask;
        uint32_t offset;
        uint32_t width;
    };
    // A run of the pattern between two "*".
    struct Part {
        uint32_t chunkBegin;
        uint32_t chunkEnd;
        uint32_t size;
        // The first character in both cases, for the search of a middle
        // part; kAny for "?".
        char16_t first;
        char16_t firstUpper;
    };
    // Without a "*" the one part is the whole name; with one the first part
    // stands at the start, the last at the end, and each part between takes
    // its first place after the one before.
    struct Pattern {
        qsizetype index;
        qsizetype minLength;
        uint32_t begin;
        uint32_t end;
        bool star;
    };

    void addPart(Pattern& pattern, QStringView run);
    [[gnu::always_inline]] inline bool partAt(const Part& part, const char16_t* name) const;
    [[gnu::always_inline]] inline bool matches(const Pattern& pattern, const char16_t* name,
                                               qsizetype size) const;
    // The first place from "from" up to "last" where the middle part stands
    // in the name of "size" characters; -1 where there is none.
    qsizetype find(const Part& part, const char16_t* name, qsizetype from, qsizetype last,
                   qsizetype size) const;

    std::vector<Chunk> mChunks;
    std::vector<Part> mParts;
    std::vector<Pattern> mPatterns;
};

}  // namespace MXCore
