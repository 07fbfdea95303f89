#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KP2 {

// A localized text: (language, text) pairs in order, languages normalised
// (NormalizeLanguage). "x-default" is the XMP default language; the plain
// get and set use the layer's default language (Toolkit::GetDefaultLanguage).
class AltText {
public:
    using Pair = std::pair<std::string, std::string>;

    // How Choose found its pair.
    enum Match : int32_t {
        kSpecific = 0,
        kSingleGeneric = 1,
        kMultipleGeneric = 2,
        kXDefault = 3,
        kFirstItem = 4,
        kNoItem = 5,
    };

    AltText() = default;
    // As Clear with the text.
    explicit AltText(const std::string& text);

    // Empties the list, then sets the text for the default language.
    void Clear(const std::string& text);
    // No pair with a non-empty text.
    bool IsEmpty() const;
    // The pair for a generic language (the part before its first "-") and a
    // specific one: the first exact match, else the first generic one, else
    // "x-default", else the first pair. chosen is null for kNoItem.
    Match Choose(const std::string& generic, const std::string& specific, const Pair** chosen) const;
    // The chosen text; false (and empty) without pairs.
    bool GetText(const std::string& generic, const std::string& specific, std::string& text) const;
    void SetText(const std::string& generic, const std::string& specific, const std::string& text);
    // The text for the default language, or empty.
    std::string GetDefaultText() const;

    const std::vector<Pair>& GetPairs() const { return pairs; }
    std::vector<Pair>& GetPairs() { return pairs; }

    // Pair by pair, in order.
    bool operator==(const AltText& other) const { return pairs == other.pairs; }
    bool operator!=(const AltText& other) const { return !(*this == other); }

private:
    std::vector<Pair> pairs;
};

}  // namespace KP2
