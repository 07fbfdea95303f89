#include "certification/kp2/KP2AltText.h"

#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Toolkit.h"

namespace KP2 {

namespace {

const char kXDefaultTag[] = "x-default";

std::string GenericOf(const std::string& language) { return language.substr(0, language.find('-')); }

}  // namespace

AltText::AltText(const std::string& text) { Clear(text); }

void AltText::Clear(const std::string& text) {
    pairs.clear();
    SetText(std::string(), Toolkit::GetDefaultLanguage(), text);
}

bool AltText::IsEmpty() const {
    for (const Pair& pair : pairs)
        if (!pair.second.empty()) return false;
    return true;
}

AltText::Match AltText::Choose(const std::string& generic, const std::string& specific,
                               const Pair** chosen) const {
    *chosen = nullptr;
    if (pairs.empty()) return kNoItem;
    for (const Pair& pair : pairs) {
        if (pair.first == specific) {
            *chosen = &pair;
            return kSpecific;
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (GenericOf(pairs[i].first) != generic) continue;
        *chosen = &pairs[i];
        for (size_t j = i + 1; j < pairs.size(); ++j)
            if (GenericOf(pairs[j].first) == generic) return kMultipleGeneric;
        return kSingleGeneric;
    }
    for (const Pair& pair : pairs) {
        if (pair.first == kXDefaultTag) {
            *chosen = &pair;
            return kXDefault;
        }
    }
    *chosen = &pairs.front();
    return kFirstItem;
}

bool AltText::GetText(const std::string& generic, const std::string& specific, std::string& text) const {
    const Pair* chosen = nullptr;
    if (Choose(generic, specific, &chosen) == kNoItem) {
        text.clear();
        return false;
    }
    text = chosen->second;
    return true;
}

void AltText::SetText(const std::string& genericTag, const std::string& specificTag,
                      const std::string& text) {
    const std::string generic = NormalizeLanguage(genericTag);
    const std::string specific = NormalizeLanguage(specificTag);
    const Pair* chosen = nullptr;
    switch (Choose(generic, specific, &chosen)) {
        case kSpecific:
        case kSingleGeneric: {
            Pair& pair = pairs[static_cast<size_t>(chosen - pairs.data())];
            if (specific != kXDefaultTag) {
                for (Pair& other : pairs) {
                    if (&other != &pair && other.first == kXDefaultTag && other.second == pair.second) {
                        other.second = text;
                        break;
                    }
                }
            }
            pair.second = text;
            if (pairs.size() == 1 && pairs.front().first != kXDefaultTag)
                pairs.insert(pairs.begin(), {kXDefaultTag, text});
            break;
        }
        case kMultipleGeneric:
        case kFirstItem:
            pairs.emplace_back(specific, text);
            break;
        case kXDefault:
            if (pairs.size() == 1) pairs.front().second = text;
            pairs.emplace_back(specific, text);
            break;
        case kNoItem:
            pairs.emplace_back(kXDefaultTag, text);
            if (specific != kXDefaultTag) pairs.emplace_back(specific, text);
            break;
    }
}

std::string AltText::GetDefaultText() const {
    std::string text;
    GetText(std::string(), Toolkit::GetDefaultLanguage(), text);
    return text;
}

}  // namespace KP2
