#pragma once

#include <cstdint>
#include <initializer_list>

// The kinds the model's classes name, and the codes of the fixed unions.
// Every class of the graphics model reports the set of its own kind and
// the kinds of all its bases; 13, 14, 79 and 81 belong to no class.
namespace GOObjectKind {
constexpr int32_t kObject = 1;
constexpr int32_t kDocument = 2;
constexpr int32_t kPage = 3;
constexpr int32_t kContainer = 4;
constexpr int32_t kContent = 5;
constexpr int32_t kPageContent = 6;
constexpr int32_t kFormContent = 7;
constexpr int32_t kType3GlyphContent = 8;
constexpr int32_t kTilingPatternContent = 9;
constexpr int32_t kSoftMaskContent = 10;
constexpr int32_t kProcessOnceContent = 11;
constexpr int32_t kContentObject = 12;
constexpr int32_t kInlinePS = 15;
constexpr int32_t kMark = 16;
constexpr int32_t kSubPath = 17;
constexpr int32_t kElement = 18;
constexpr int32_t kInlineImage = 19;
constexpr int32_t kPathBase = 20;
constexpr int32_t kPath = 21;
constexpr int32_t kClipPath = 22;
constexpr int32_t kShading = 23;
constexpr int32_t kTextBase = 24;
constexpr int32_t kText = 25;
constexpr int32_t kClipText = 26;
constexpr int32_t kXObject = 27;
constexpr int32_t kForm = 28;
constexpr int32_t kImage = 29;
constexpr int32_t kPSXObject = 30;
constexpr int32_t kResource = 31;
constexpr int32_t kColorSpaceResource = 32;
constexpr int32_t kExtGStateResource = 33;
constexpr int32_t kFontResource = 34;
constexpr int32_t kType0FontResource = 35;
constexpr int32_t kSimpleFontResource = 36;
constexpr int32_t kMMFontResource = 37;
constexpr int32_t kType1FontResource = 38;
constexpr int32_t kTrueTypeFontResource = 39;
constexpr int32_t kType3FontResource = 40;
constexpr int32_t kPropertiesResource = 41;
constexpr int32_t kShadingResource = 42;
constexpr int32_t kTilingPatternResource = 43;
constexpr int32_t kXObjectResource = 44;
constexpr int32_t kFormResource = 45;
constexpr int32_t kImageResource = 46;
constexpr int32_t kPSXObjectResource = 47;
constexpr int32_t kClippingObject = 48;
constexpr int32_t kClippingGroup = 49;
constexpr int32_t kTextClippingGroup = 50;
constexpr int32_t kAnnotation = 51;
constexpr int32_t kBookmark = 52;
constexpr int32_t kImageInterface = 53;
constexpr int32_t kOCGroup = 54;
constexpr int32_t kUnknownObject = 55;
constexpr int32_t kUniformColorSpace = 56;
constexpr int32_t kIndexedSpace = 57;
constexpr int32_t kTilingBaseSpace = 58;
constexpr int32_t kCalibratedColorSpace = 59;
constexpr int32_t kCalibratedGraySpace = 60;
constexpr int32_t kCalibratedRGBSpace = 61;
constexpr int32_t kICCSpace = 62;
constexpr int32_t kLabSpace = 63;
constexpr int32_t kDeviceColorSpace = 64;
constexpr int32_t kDeviceCMYKSpace = 65;
constexpr int32_t kDeviceGraySpace = 66;
constexpr int32_t kDeviceRGBSpace = 67;
constexpr int32_t kSpecialColorSpace = 68;
constexpr int32_t kDeviceNSpace = 69;
constexpr int32_t kSeparationSpace = 70;
constexpr int32_t kEmptyPatternColorSpace = 71;
constexpr int32_t kPatternColorSpace = 72;
constexpr int32_t kShadingColorSpace = 73;
constexpr int32_t kTilingColorSpace = 74;
constexpr int32_t kColoredTilingColorSpace = 75;
constexpr int32_t kUncoloredTilingColorSpace = 76;
constexpr int32_t kSubPathEditable = 77;
constexpr int32_t kInteractiveFormField = 78;
constexpr int32_t kTextField = 80;
constexpr int32_t kSignatureField = 82;
constexpr int32_t kAppearanceContent = 83;

// Codes of sets that are no single kind.
constexpr int32_t kNone = 0;
constexpr int32_t kAll = 84;
// Every content class but the process-once content.
constexpr int32_t kAnyContent = 85;
// Page and form contents.
constexpr int32_t kPageOrFormContent = 86;
// Glyph, tiling-pattern and soft-mask contents: what a traversal counts as
// painted on behalf of another object.
constexpr int32_t kNestedContent = 87;
// The resources and colour spaces, without the empty and the generic
// pattern spaces.
constexpr int32_t kResources = 88;
// The colour spaces, without the empty pattern space.
constexpr int32_t kColorSpaces = 89;
// The content objects.
constexpr int32_t kContentObjects = 90;
// What paints: inline PostScript, subpaths, elements and their classes.
constexpr int32_t kPainting = 91;
constexpr int32_t kPaintingToo = 92;
// The clipping classes.
constexpr int32_t kClipping = 93;
}  // namespace GOObjectKind

// A set of object kinds 1 to 96 in three 32-bit words: kind n is bit
// (n - 1) mod 32 of word (n - 1) / 32. A plain value; the sets classes
// report are built once and never written again, so any thread may read
// them.
class GOObjectKindSet {
public:
    static constexpr int32_t kMaxKind = 96;

    // The empty set.
    constexpr GOObjectKindSet() = default;
    // The set a code names: 0 the empty set, 84 every kind, 85 to 93 the
    // unions of GOObjectKind, any other code from 1 to 96 that kind alone;
    // a code outside 0 to 96 gives the empty set.
    explicit constexpr GOObjectKindSet(int32_t code) {
        using namespace GOObjectKind;
        switch (code) {
            case kAll:
                words[0] = words[1] = words[2] = 0xFFFFFFFFu;
                return;
            case kAnyContent:
                AddRange(kContent, kSoftMaskContent);
                Add(kAppearanceContent);
                return;
            case kPageOrFormContent:
                AddRange(kPageContent, kFormContent);
                return;
            case kNestedContent:
                AddRange(kType3GlyphContent, kSoftMaskContent);
                return;
            case kResources:
                AddRange(kResource, kPSXObjectResource);
                AddRange(kUniformColorSpace, kSeparationSpace);
                AddRange(kShadingColorSpace, kUncoloredTilingColorSpace);
                return;
            case kColorSpaces:
                Add(kColorSpaceResource);
                AddRange(kUniformColorSpace, kSeparationSpace);
                AddRange(kPatternColorSpace, kUncoloredTilingColorSpace);
                return;
            case kContentObjects:
                AddRange(kContentObject, kPSXObject);
                Add(kClippingObject);
                Add(kUnknownObject);
                return;
            case kPainting:
            case kPaintingToo:
                for (int32_t kind : {kInlinePS, kSubPath, kElement, kInlineImage, kPath, kShading, kText,
                                     kXObject, kForm, kImage, kPSXObject})
                    Add(kind);
                return;
            case kClipping:
                for (int32_t kind :
                     {kClipPath, kClipText, kClippingObject, kClippingGroup, kTextClippingGroup})
                    Add(kind);
                return;
            default:
                Add(code);
        }
    }
    static constexpr GOObjectKindSet All() { return GOObjectKindSet(GOObjectKind::kAll); }

    constexpr GOObjectKindSet operator|(const GOObjectKindSet& other) const {
        GOObjectKindSet set;
        for (int i = 0; i < 3; ++i) set.words[i] = words[i] | other.words[i];
        return set;
    }
    constexpr GOObjectKindSet operator&(const GOObjectKindSet& other) const {
        GOObjectKindSet set;
        for (int i = 0; i < 3; ++i) set.words[i] = words[i] & other.words[i];
        return set;
    }
    // The kinds of this set that other lacks.
    constexpr GOObjectKindSet operator-(const GOObjectKindSet& other) const {
        GOObjectKindSet set;
        for (int i = 0; i < 3; ++i) set.words[i] = words[i] & ~other.words[i];
        return set;
    }
    // Whether the sets share a kind: the one question asked of kind sets.
    constexpr bool Intersects(const GOObjectKindSet& other) const {
        return ((words[0] & other.words[0]) | (words[1] & other.words[1]) | (words[2] & other.words[2])) != 0;
    }
    constexpr bool Contains(int32_t kind) const { return Intersects(GOObjectKindSet(kind)); }
    constexpr bool IsEmpty() const { return (words[0] | words[1] | words[2]) == 0; }
    constexpr bool operator==(const GOObjectKindSet& other) const {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2];
    }
    // Word 0, 1 or 2.
    constexpr uint32_t GetWord(int32_t index) const { return words[index]; }

private:
    constexpr void Add(int32_t kind) {
        if (kind >= 1 && kind <= kMaxKind) words[(kind - 1) / 32] |= uint32_t(1) << ((kind - 1) % 32);
    }
    constexpr void AddRange(int32_t first, int32_t last) {
        for (int32_t kind = first; kind <= last; ++kind) Add(kind);
    }

    uint32_t words[3] = {0, 0, 0};
};
