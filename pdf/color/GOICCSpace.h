#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/color/GOCalibratedColorSpace.h"
#include "pdf/objects/GAStream.h"

class GInStream;

// ICCBased: [/ICCBased stream], the stream's dictionary giving N (1 to 15),
// Alternate and Range. Values are n-component values of N components, never
// clamped. N and the alternate space are read once and kept until the
// space is rebound or its cached state cleared.
class GOICCSpace : public GOCalibratedColorSpace {
public:
    static constexpr int32_t kMaxComponents = 15;

    explicit GOICCSpace(const GAObject& array) : GOCalibratedColorSpace(array) {}
    ~GOICCSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kICCBased; }
    // The copy reads N and the alternate again.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void ClearCachedState() override;
    void NormalizeValue(GOColorValue&) const override {}
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // The same N and ranges within the tolerance, and family arrays that
    // are equal apart from Alternate, Metadata and Range.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    // N; 1112009 when it is unreadable or outside 1..15.
    int32_t GetComponentCount() const override;
    // Range, 2N numbers; else by the alternate: (0, 100), (-128, 127),
    // (-128, 127) for a Lab alternate when N is 3, (0, 1) per component for
    // any other. 1112015 for a short Range or a Lab alternate with N not 3.
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // The Alternate entry's space; without one, or when it names this space
    // again through a chain of ICC spaces, the space of the profile's data
    // colour space when its component count is N, else the device space of
    // N (1, 3 or 4; 1112022 for another). Not counted; kept by this space.
    GOColorSpaceResource* GetAlternateSpace() const;
    // A new stream over the decoded profile; 1112017.
    std::unique_ptr<GInStream> GetProfileStream() const;
    // Replaces the profile stream by a new one of data with the old
    // dictionary's entries (stored as given, unfiltered); 1112018.
    void SetProfileData(GInStream& data);
    // Writes N (1 to 15); 1112010.
    void SetComponentCount(int32_t count);
    // Writes Range; 1112016.
    void SetRange(const GArray<double>& ranges);

    // A new profile stream in doc for a new ICCBased array: the data
    // Flate-compressed, with N and, when given, Range.
    static GAStream CreateProfileStream(const GADoc& doc, const GBuffer& profile, int32_t count,
                                        const GArray<double>* ranges);

private:
    GAStream GetProfile() const;
    GADict GetProfileDict() const { return GetProfile().GetDict(); }

    mutable GRef<GOColorSpaceResource> alternate;
    mutable int32_t componentCount = -1;
};
