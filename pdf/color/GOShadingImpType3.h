#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GOShadingImpParametric.h"

// A radial shading (ShadingType 3): the colour is the function of the
// position between two circles of Coords.
class GOShadingImpType3 : public GOShadingImpParametric {
public:
    // GAExWrongObjectType for an object that is no dictionary.
    explicit GOShadingImpType3(const GAObject& object);
    ~GOShadingImpType3() override;

    int32_t GetShadingType() const override { return 3; }
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
    // The circles' boxes, with the cone's apex when the smaller circle's
    // end extends; false for equal radii or when the larger one's does.
    bool GetNaturalBounds(GRect& out) override;

    // The circles as the dictionary holds them now.
    void GetCircles(GPoint& firstCentre, double& firstRadius, GPoint& secondCentre,
                    double& secondRadius) const;
    // Writes new Coords; what is loaded stays.
    void SetCoords(const GPoint& firstCentre, double firstRadius, const GPoint& secondCentre,
                   double secondRadius);
};
