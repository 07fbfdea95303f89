#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/resources/GOColorSpaceResource.h"

// Indexed: [/Indexed base hival lookup]. A colour is an index into a table
// of colours of the base space, decoded once from the lookup string or
// stream: byte k of an entry scales into the range of base component k.
class GOIndexedSpace : public GOUniformColorSpace {
public:
    // The most entries a table holds.
    static constexpr int32_t kMaxHival = 255;

    explicit GOIndexedSpace(const GAObject& array) : GOUniformColorSpace(array) {}
    ~GOIndexedSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kIndexed; }
    // The copy decodes its own table again.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The colour-space visit, then the base space through the visitor's
    // processing strategy; a replaced base records a copy of this space.
    void Accept(GOVisitor* visitor) override;
    void ClearCachedState() override;
    // Clamps an indexed value into 0..hival.
    void NormalizeValue(GOColorValue& value) const override;
    // Indexed values kept; a one-component n value becomes its index,
    // truncated toward zero; anything else dropped.
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // The same hival and lookup object, and equivalent bases.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    // The space of element 1, made on first use and kept; null when it
    // leads back to this space. The factory's failures pass out.
    GOColorSpaceResource* GetBaseSpace() override;
    GOColorSpaceResource* GetResolvedSpace() override;
    // The table entry of an indexed value as a colour of the base space;
    // null for another value or an empty table.
    std::unique_ptr<GOColor> CreateBaseColor(const GOColorValue& value) override;
    // The table entry resolved in turn: a base with a tint transform of its
    // own (Separation, DeviceN) ends in that transform's alternate.
    std::unique_ptr<GOColor> CreateResolvedColor(const GOColorValue& value) override;
    int32_t GetComponentCount() const override { return 1; }
    // (0, hival).
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // Element 2, clamped to 255; 1112019 when it is no number, 1112026 when
    // it is negative.
    int32_t GetHival() const;
    // The entry of index (clamped into the table), decoding the table on
    // first use; null for an empty table. 1112026 for a lookup that is no
    // string or stream, or that holds fewer than (hival + 1) * n bytes.
    const GOColorNValue* GetLookupColor(int32_t index);

private:
    void DecodeTable();

    GRef<GOColorSpaceResource> base;
    bool baseMade = false;
    std::vector<GOColorNValue> table;
    bool tableDecoded = false;
};
