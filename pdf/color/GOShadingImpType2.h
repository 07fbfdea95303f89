#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GOShadingResource.h"

// An axial shading (ShadingType 2): the colour is the function of the
// position of the point's projection on the axis of Coords.
class GOShadingImpType2 : public GOShadingImp {
public:
    // GAExWrongObjectType for an object that is no dictionary.
    explicit GOShadingImpType2(const GAObject& object);
    ~GOShadingImpType2() override;

    int32_t GetShadingType() const override { return 2; }
    // Coincident end points paint only the Background.
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
    // The function values at the two ends of the Domain.
    void GetEndColors(GOColorNValue& first, GOColorNValue& last) override;
    // A function of the same counts whose Domain covers the shading's.
    bool SetFunction(GOFunction* function) override;
    // [0 1] without a Domain.
    void GetDomain(std::vector<double>& domain) override;
    // The Background counts unless both ends extend.
    void GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) override;
    // The band across an axis parallel to x or y; false for other axes.
    bool GetNaturalBounds(GRect& out) override;

    // Background, Coords (four numbers, else GAExWrongObjectType), Extend,
    // Domain and Function, read once; an object-layer error leaves the
    // shading unloaded.
    void Load();
    // The end points as the dictionary holds them now.
    void GetAxis(GPoint& first, GPoint& second) const;
    void GetExtend(bool& first, bool& second);
    // Writes new Coords; what is loaded stays.
    void SetCoords(const GPoint& first, const GPoint& second);

private:
    double coords[4] = {};
    double t0 = 0;
    double t1 = 1;
    bool extend0 = false;
    bool extend1 = false;
    bool loaded = false;
};
