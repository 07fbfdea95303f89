#pragma once

#include <cstdint>
#include <vector>

#include "pdf/color/GOShadingResource.h"

// What axial and radial shadings share: the colour is the function of a
// parameter t between the two ends of the Domain, each end extended or not,
// over a fixed count of Coords.
class GOShadingImpParametric : public GOShadingImp {
public:
    // GAExWrongObjectType for an object that is no dictionary; count is 4
    // or 6.
    GOShadingImpParametric(const GAObject& object, int32_t count);
    ~GOShadingImpParametric() override;

    // The function values at the two ends of the Domain.
    void GetEndColors(GOColorNValue& first, GOColorNValue& last) override;
    // A function of the same counts whose Domain covers the shading's.
    bool SetFunction(GOFunction* function) override;
    // [0 1] without a Domain.
    void GetDomain(std::vector<double>& domain) override;
    // The Background counts unless both ends extend.
    void GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) override;

    // Background, Coords (fewer numbers fail with GAExWrongObjectType),
    // Extend, Domain and Function, read once; an object-layer error leaves
    // the shading unloaded.
    void Load();
    void GetExtend(bool& first, bool& second);

protected:
    // Coords of new numbers, as many as the type takes; what is loaded
    // stays.
    void WriteCoords(const double* values);
    // The numbers of Coords as the dictionary holds them now.
    void ReadCoords(double* values) const;

    double coords[6] = {};
    double t0 = 0;
    double t1 = 1;
    bool extend0 = false;
    bool extend1 = false;

private:
    int32_t count;
    bool loaded = false;
};
