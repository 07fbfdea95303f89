#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAArray.h"
#include "pdf/resources/GOColorSpaceResource.h"

class GOFunction;
class GOSeparationSpace;

// Old colorant name to new colorant name.
using GOColorantRenameMap = GHashMap<GBuffer, GBuffer>;

// The base of the Separation and DeviceN spaces: an array of a family name,
// the colorant names, an alternate space (element 2) and a tint transform
// (element 3) that maps this space's components to the alternate's. Both are
// read on first use and kept; the array stays the only truth, and the setters
// write it in place (on a space PrepareObjectForChange answered).
class GOSpecialColorSpace : public GOUniformColorSpace {
public:
    explicit GOSpecialColorSpace(const GAObject& array);
    ~GOSpecialColorSpace() override;

    // {..., uniform colour space, special space}.
    const GOObjectKindSet& GetKindSet() const override;
    // The alternate space, not counted (1112024 as GetAlternateSpace).
    GOColorSpaceResource* GetResolvedSpace() override;
    // Drops the alternate and the tint transform.
    void ClearCachedState() override;

    // The colorant names in component order, into names.
    virtual void GetColorantNames(GArray<GBuffer>& names) const = 0;
    virtual void SetColorantNames(const GArray<GBuffer>& names) = 0;
    // Renames the colorants the map holds wherever they are named; true
    // when anything changed.
    virtual bool RenameColorants(const GOColorantRenameMap& map) = 0;
    // The Separation space that stands for a colorant, or null.
    virtual GRef<GOSeparationSpace> GetColorantSpace(const GBuffer& name) = 0;

    // The factory's space of element 2, kept; 1112024 when it cannot be
    // read or made, or when it leads back to this space.
    GRef<GOColorSpaceResource> GetAlternateSpace();
    // Stores space's object, imported into this array's document, as
    // element 2; 1112025 when it cannot be written.
    void SetAlternateSpace(GOColorSpaceResource* space);
    // The factory's function of element 3, kept; 1112013 when there is none.
    GRef<GOFunction> GetTintTransform();
    // Stores the function's object, imported, as element 3; 1112014 when it
    // cannot be written.
    void SetTintTransform(GOFunction* function);

protected:
    // The defining array; GAExWrongObjectType for another object.
    GAArray GetArray() const { return GAArray(GetObject()); }
    // The tint transform run on the components, as a colour of the
    // alternate space resolved further; null when the outputs do not fit.
    std::unique_ptr<GOColor> ResolveComponents(const GOColorValue& value);
    // One level of an operation that may nest through other spaces (a
    // thread's own count); too deep past kMaxResolveSteps levels.
    class Nesting {
    public:
        explicit Nesting(int32_t& depth) : depth(depth) { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool IsTooDeep() const { return depth > kMaxResolveSteps; }

    private:
        int32_t& depth;
    };
    // Clamps the first count components into [0, 1].
    static void ClampComponents(GOColorValue& value, int32_t count);

private:
    // Whether the space's chain of kept alternates and base spaces comes
    // back to this space.
    bool LeadsBack(GOColorSpaceResource* space);
    // The value's components into inputs.
    void ReadInputs(const GOColorValue& value);
    // The outputs as a colour of the device alternate; null when they do
    // not fit.
    std::unique_ptr<GOColor> DeviceColor();

    GRef<GOColorSpaceResource> alternate;
    // The alternate when it is a device space; held by alternate.
    GODeviceColorSpace* deviceAlternate = nullptr;
    GRef<GOFunction> tintTransform;
    GArray<double> scratch;
    std::vector<double> inputs;
    std::vector<double> outputs;
};
