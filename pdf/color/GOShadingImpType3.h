#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GOShadingResource.h"

// A radial shading (ShadingType 3): the colour is the function of the
// position between two circles of Coords.
class GOShadingImpType3 : public GOShadingImp {
public:
    // GAExWrongObjectType for an object that is no dictionary.
    explicit GOShadingImpType3(const GAObject& object);
    ~GOShadingImpType3() override;

    int32_t GetShadingType() const override { return 3; }
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
    // The function values at the two ends of the Domain.
    void GetEndColors(GOColorNValue& first, GOColorNValue& last) override;
    // A function of the same counts whose Domain covers the shading's.
    bool SetFunction(GOFunction* function) override;
    // [0 1] without a Domain.
    void GetDomain(std::vector<double>& domain) override;
    // The Background counts unless both ends extend.
    void GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) override;
    // The circles' boxes, with the cone's apex when the smaller circle's
    // end extends; false for equal radii or when the larger one's does.
    bool GetNaturalBounds(GRect& out) override;

    // Background, Coords (six numbers, else GAExWrongObjectType), Extend,
    // Domain and Function, read once; an object-layer error leaves the
    // shading unloaded.
    void Load();
    // The circles as the dictionary holds them now.
    void GetCircles(GPoint& firstCentre, double& firstRadius, GPoint& secondCentre,
                    double& secondRadius) const;
    void GetExtend(bool& first, bool& second);
    // Writes new Coords; what is loaded stays.
    void SetCoords(const GPoint& firstCentre, double firstRadius, const GPoint& secondCentre,
                   double secondRadius);

private:
    double coords[6] = {};
    double t0 = 0;
    double t1 = 1;
    bool extend0 = false;
    bool extend1 = false;
    bool loaded = false;
};
