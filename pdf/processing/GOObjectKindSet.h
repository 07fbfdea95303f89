#pragma once

#include <cstdint>

// A set of object kinds 1 to 96 in three 32-bit words: kind n is bit
// (n - 1) mod 32 of word (n - 1) / 32.
class GOObjectKindSet {
public:
    static constexpr int32_t kMaxKind = 96;

    // The empty set.
    constexpr GOObjectKindSet() = default;
    // The set of one kind; a kind outside 1 to 96 gives the empty set.
    explicit constexpr GOObjectKindSet(int32_t kind) {
        if (kind >= 1 && kind <= kMaxKind) words[(kind - 1) / 32] = uint32_t(1) << ((kind - 1) % 32);
    }
    // Every kind.
    static constexpr GOObjectKindSet All() {
        GOObjectKindSet set;
        set.words[0] = set.words[1] = set.words[2] = 0xFFFFFFFFu;
        return set;
    }

    constexpr GOObjectKindSet operator|(const GOObjectKindSet& other) const {
        GOObjectKindSet set;
        for (int i = 0; i < 3; ++i) set.words[i] = words[i] | other.words[i];
        return set;
    }
    constexpr bool Intersects(const GOObjectKindSet& other) const {
        return (words[0] & other.words[0]) != 0 || (words[1] & other.words[1]) != 0 ||
               (words[2] & other.words[2]) != 0;
    }
    constexpr bool Contains(int32_t kind) const { return Intersects(GOObjectKindSet(kind)); }
    constexpr bool operator==(const GOObjectKindSet& other) const {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2];
    }
    // Word 0, 1 or 2.
    constexpr uint32_t GetWord(int32_t index) const { return words[index]; }

private:
    uint32_t words[3] = {0, 0, 0};
};

// The kinds the model's classes name.
namespace GOObjectKind {
constexpr int32_t kObject = 1;
constexpr int32_t kDocument = 2;
constexpr int32_t kPage = 3;
constexpr int32_t kContainer = 4;
constexpr int32_t kContent = 5;
constexpr int32_t kSoftMaskContent = 10;
constexpr int32_t kContentObject = 12;
constexpr int32_t kMark = 16;
constexpr int32_t kElement = 18;
constexpr int32_t kForm = 28;
constexpr int32_t kClippingGroup = 49;
constexpr int32_t kTextClippingGroup = 50;
constexpr int32_t kUnknownObject = 55;
constexpr int32_t kPatternColorSpace = 72;
}  // namespace GOObjectKind
