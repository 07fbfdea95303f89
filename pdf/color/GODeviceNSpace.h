#pragma once

#include <optional>

#include "pdf/color/GOSpecialColorSpace.h"
#include "pdf/objects/GADict.h"

// Colorant name to the Separation space that stands for it.
using GOColorantSpaceMap = GHashMap<GBuffer, GRef<GOSeparationSpace>>;

// [/DeviceN names alternate tintTransform attributes]: n colorants, whose
// values are n-component values, all 1.0 by default. The attributes
// dictionary (read only when the array has five elements) may mark the
// NChannel form (Subtype), give each colorant a Separation space
// (Colorants), name the process space and its colorants (Process) and say
// how they mix (MixingHints). Renaming reaches every place a name occurs.
class GODeviceNSpace : public GOSpecialColorSpace {
public:
    explicit GODeviceNSpace(const GAObject& array, int32_t count = 0)
        : GOSpecialColorSpace(array), count(count) {}
    ~GODeviceNSpace() override;

    // {..., special space, DeviceN}.
    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kDeviceN; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Visits this space, then offers the colorants' Separation spaces to the
    // visitor's strategy; when one is replaced, a copy of this space that
    // refers to the replacement is recorded as this space's replacement.
    void Accept(GOVisitor* visitor) override;
    // Drops n too.
    void ClearCachedState() override;

    void NormalizeValue(GOColorValue& value) const override;
    // An n-value of n components stays; a value of another kind with n
    // components becomes an n-value; else null.
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // The same names in the same order, both NChannel or neither, and the
    // same Process definition where either is not a standard one.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    // Through the tint transform; null for a value that is no n-value.
    std::unique_ptr<GOColor> CreateResolvedColor(const GOColorValue& value) override;
    // The length of the names array, kept; 1112009 when there is none.
    int32_t GetComponentCount() const override;
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // 1112011 when the names are no array of names.
    void GetColorantNames(GArray<GBuffer>& names) const override;
    // A new array of the names as element 1; the attributes stay.
    void SetColorantNames(const GArray<GBuffer>& names) override;
    // In the names, the Colorants entries and their Separation arrays,
    // PrintingOrder, the Process Components and the keys of Solidities and
    // DotGain. A map that would rename a colorant onto one that stays (or
    // two onto one) raises 1112012 and writes nothing.
    bool RenameColorants(const GOColorantRenameMap& map) override;
    // The Colorants entry of a name when it makes a Separation space.
    GRef<GOSeparationSpace> GetColorantSpace(const GBuffer& name) override;

    // Subtype NChannel in the attributes.
    bool IsNChannel() const;
    // The attributes' entries; the null object when absent.
    GAObject GetProcess() const;
    GAObject GetColorants() const;
    // The MixingHints dictionary; none when absent.
    std::optional<GADict> GetMixingHints() const;
    // Appends the names of Process Components (skipping others); whether
    // Process is a dictionary with a Components array.
    bool GetProcessComponents(GArray<GBuffer>& components) const;
    // Whether Process names a space and components other than the standard
    // ones of DeviceGray, DeviceRGB or DeviceCMYK (None matching any).
    bool HasNonStandardProcess() const;
    bool HasColorant(const GBuffer& name) const;

    // Stores the space's array (imported) in Colorants under its colorant
    // name, making the attributes and Colorants when missing; 1112028.
    void AddColorantSpace(GOSeparationSpace* space);
    void RemoveColorantSpace(const GBuffer& name);
    // Renames each colorant to its space's colorant name, then stores the
    // spaces in Colorants.
    void ReplaceColorants(const GOColorantSpaceMap& spaces);
    // Subtype NChannel becomes DeviceN; 1112029.
    void SetSubtypeDeviceN();
    // A CMYK process space (DeviceCMYK or a four-component ICCBased) merged
    // into the colorants: its components renamed to Cyan, Magenta, Yellow
    // and Black and Process removed. 1 done, 0 nothing to do, -1 another
    // process space (nothing changed).
    int32_t MergeCMYKProcess();
    // The CMYK merge, then Process, MixingHints and Subtype NChannel
    // removed: 1 changed, 0 nothing to change, -1 as the merge.
    int32_t ConvertToDeviceN();
    void RenameProcessToCMYK(const GADict& process);
    // Moves the values of the keys the map holds to their new keys (all
    // removals before all insertions, so swaps work); 1112012 for a rename
    // onto a key that stays. True when one moved.
    bool RenameDictionaryKeys(GADict& dict, const GOColorantRenameMap& map);

private:
    // The attributes dictionary; none unless the array has five elements
    // and element 4 is a dictionary.
    std::optional<GADict> GetAttributes() const;

    mutable int32_t count = 0;
};
