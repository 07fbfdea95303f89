#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GOShadingImpParametric.h"

// An axial shading (ShadingType 2): the colour is the function of the
// position of the point's projection on the axis of Coords.
class GOShadingImpType2 : public GOShadingImpParametric {
public:
    // GAExWrongObjectType for an object that is no dictionary.
    explicit GOShadingImpType2(const GAObject& object);
    ~GOShadingImpType2() override;

    int32_t GetShadingType() const override { return 2; }
    // Coincident end points paint only the Background.
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
    // The band across an axis parallel to x or y; false for other axes.
    bool GetNaturalBounds(GRect& out) override;

    // The end points as the dictionary holds them now.
    void GetAxis(GPoint& first, GPoint& second) const;
    // Writes new Coords; what is loaded stays.
    void SetCoords(const GPoint& first, const GPoint& second);
};
