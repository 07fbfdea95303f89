#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOStatePart.h"

class GOCloneStrategy;
class GOColorSpaceResource;

// A colour: a space and a value of the kind that space takes. A value is
// always its space's ConvertValue answer, so a value that does not fit is
// dropped and the colour keeps its space without value. A null space counts
// as DeviceGray.
class GOColor : public GFastAllocatable {
public:
    // No space, no value.
    GOColor();
    explicit GOColor(GOColorSpaceResource* space);
    GOColor(GOColorSpaceResource* space, std::unique_ptr<GOColorValue> value);
    // A value already of the kind and count the space takes, kept as it
    // stands.
    static std::unique_ptr<GOColor> Typed(GOColorSpaceResource* space, std::unique_ptr<GOColorValue> value);
    // The components as an n-component value, converted by the space.
    GOColor(GOColorSpaceResource* space, const GArray<double>& components);
    // Shares the space, clones the value.
    GOColor(const GOColor& other);
    GOColor& operator=(const GOColor& other);
    ~GOColor();

    // Not counted for the caller; null when none.
    GOColorSpaceResource* GetSpace() const { return space.Get(); }
    GOColorSpaceResource* GetColorSpace() const { return space.Get(); }
    bool HasColorSpace() const { return space.Get() != nullptr; }
    // The family bits of GOColorSpaceResource::Family (DeviceGray for null).
    int32_t GetFamily() const;
    bool HasValue() const { return value != nullptr; }
    // Still the colour's; null when none.
    const GOColorValue* GetColorValue() const { return value.get(); }
    // The value's components; empty without value.
    GArray<double> GetComponents() const;

    // The space of a colour operator: the value is converted into the new
    // space, and where it does not fit the space's initial colour is taken;
    // a pattern space holds no value.
    void SetSpace(GOColorSpaceResource* space);
    // The value converted into the new space, dropped where it does not fit.
    void SetColorSpace(GOColorSpaceResource* space);
    void SetColorSpace(GOColorSpaceResource* space, std::unique_ptr<GOColorValue> value);
    // Adopts a value converted by the current space; null clears it.
    void SetColorValue(std::unique_ptr<GOColorValue> value);
    void SetValue(const GArray<double>& components);
    void ClearValue() { value.reset(); }

    // Equal spaces and values (the colour tolerance).
    bool IsEqual(const GOColor& other) const;
    // Equivalent spaces and equal values.
    bool IsEquivalent(const GOColor& other) const;
    // With a caller's tolerance for the values.
    bool IsEqual(const GOColor& other, double tolerance) const;
    bool IsSpaceEqual(const GOColor& other) const;
    bool IsValueEqual(const GOColor& other, double tolerance) const;

    // One step down the chain (palette, pattern); null where none is.
    std::unique_ptr<GOColor> CreateBaseColor() const;
    // The colour without palette, tint transform or pattern left; null
    // without value or where no colour results.
    std::unique_ptr<GOColor> CreateResolvedColor() const;

    // The colour with its space as strategy maps it, the value converted
    // into that space.
    GOColor Clone(GOCloneStrategy* strategy) const;

private:
    // The value as space takes it (a null space as DeviceGray).
    static std::unique_ptr<GOColorValue> Convert(GOColorSpaceResource* space,
                                                 std::unique_ptr<GOColorValue> value);

    GRef<GOColorSpaceResource> space;
    std::unique_ptr<GOColorValue> value;
};

// The colour part of a graphic state: the stroking and the non-stroking
// colour, both DeviceGray 0 by default.
class GOColorState : public GOStatePart, public GFastAllocatable {
public:
    GOColorState();
    // Each colour with its space as strategy maps it.
    GOColorState(const GOColorState& other, GOCloneStrategy* strategy);
    GOColorState(const GOColorState&) = delete;
    GOColorState& operator=(const GOColorState&) = delete;
    ~GOColorState() override;

    virtual GOColorState* Clone(GOCloneStrategy* strategy) const;

    const GOColor& GetFillColor() const { return fill; }
    GOColor& GetFillColor() { return fill; }
    const GOColor& GetStrokeColor() const { return stroke; }
    GOColor& GetStrokeColor() { return stroke; }
    void SetFillColor(const GOColor& color) { fill = color; }
    void SetStrokeColor(const GOColor& color) { stroke = color; }
    // The value converted into the new space (dropped where it does not fit).
    void SetFillColorSpace(GOColorSpaceResource* space) { fill.SetColorSpace(space); }
    void SetStrokeColorSpace(GOColorSpaceResource* space) { stroke.SetColorSpace(space); }
    void SetFillColorValue(std::unique_ptr<GOColorValue> value) { fill.SetColorValue(std::move(value)); }
    void SetStrokeColorValue(std::unique_ptr<GOColorValue> value) { stroke.SetColorValue(std::move(value)); }

    bool IsEqual(const GOColorState& other, double tolerance) const;

private:
    GOColor stroke;
    GOColor fill;
};
