#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/content/GOStatePart.h"

class GOCloneStrategy;
class GOColorSpaceResource;

// A colour: a space and a value in it. A null space is DeviceGray; a colour
// may be without a value (a pattern space's colour before scn).
class GOColor {
public:
    // DeviceGray 0.
    GOColor();
    GOColor(GOColorSpaceResource* space, const GArray<double>& components);
    GOColor(const GOColor& other);
    GOColor& operator=(const GOColor& other);
    ~GOColor();

    // Null for DeviceGray.
    GOColorSpaceResource* GetSpace() const { return space.Get(); }
    // The family bits of GOColorSpaceResource::Family (DeviceGray for null).
    int32_t GetFamily() const;
    bool HasValue() const { return hasValue; }
    const GArray<double>& GetComponents() const { return components; }

    // Keeps the value when it has as many components as the new space wants,
    // else takes the space's initial colour (0 in each component, CMYK
    // black); spaces whose count is not known here keep the value.
    void SetSpace(GOColorSpaceResource* value);
    void SetValue(const GArray<double>& value);
    void ClearValue();

    // Spaces equal (the same object, or the same family over equal PDF
    // objects) and values both absent or equal component by component within
    // tolerance.
    bool IsEqual(const GOColor& other, double tolerance) const;
    bool IsSpaceEqual(const GOColor& other) const;
    bool IsValueEqual(const GOColor& other, double tolerance) const;

    // The colour with its space as strategy maps it.
    GOColor Clone(GOCloneStrategy* strategy) const;

private:
    GRef<GOColorSpaceResource> space;
    GArray<double> components;
    bool hasValue = true;
};

// The colour part of a graphic state: the stroking and the non-stroking
// colour, both DeviceGray 0 by default.
class GOColorState : public GOStatePart, public GFastAllocatable {
public:
    GOColorState() = default;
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

    bool IsEqual(const GOColorState& other, double tolerance) const;

private:
    GOColor fill;
    GOColor stroke;
};
