#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GMatrix.h"
#include "pdf/color/GOShadingResource.h"

// A function-based shading (ShadingType 1): the colour is the function of
// the point mapped into the Domain rectangle by the inverse of Matrix.
class GOShadingImpType1 : public GOShadingImp {
public:
    // GAExWrongObjectType for an object that is no dictionary.
    explicit GOShadingImpType1(const GAObject& object);
    ~GOShadingImpType1() override;

    int32_t GetShadingType() const override { return 1; }
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
    // [0 1 0 1] without a Domain.
    void GetDomain(std::vector<double>& domain) override;
    void GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) override;
    // The Domain rectangle through Matrix.
    bool GetNaturalBounds(GRect& out) override;

    // Matrix, Domain, Background and Function, read once; an object-layer
    // error leaves the shading unloaded.
    void Load();
    GRect GetDomainRect();
    const GMatrix& GetMatrix();

private:
    GMatrix matrix;
    double domain[4] = {0, 1, 0, 1};
    bool loaded = false;
};
