#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOColorSpaceResource.h"

// The CIE-based spaces (CalGray, CalRGB, Lab, ICCBased): the family array is
// the defining object, its element 1 the parameter dictionary (the profile
// stream for ICCBased). Parameters are read from the dictionary on every
// request; nothing colorimetric is computed, so a colour stays in its space.
// The setters write the dictionary in place: they are called on a resource
// that PrepareObjectForChange answered.
class GOCalibratedColorSpace : public GOUniformColorSpace {
public:
    explicit GOCalibratedColorSpace(const GAObject& array) : GOUniformColorSpace(array) {}
    ~GOCalibratedColorSpace() override;

    // {..., uniform colour space, CIE-based space}.
    const GOObjectKindSet& GetKindSet() const override;
    // The defining object as an array; GAExWrongObjectType when it is none.
    GAArray GetFamilyArray() const;

protected:
    // Element 1 of the family array as a dictionary.
    GADict GetParameters() const;
    // Writes count numbers under key as a new direct array; code on failure.
    void WriteNumbers(const GName& key, const double* values, int32_t count, int32_t code);
};

// CalGray, CalRGB and Lab: a parameter dictionary with WhitePoint and
// BlackPoint.
class GOWhitePointSpace : public GOCalibratedColorSpace {
public:
    explicit GOWhitePointSpace(const GAObject& array) : GOCalibratedColorSpace(array) {}
    ~GOWhitePointSpace() override;

    // Clamps each component into its pair of GetComponentRanges.
    void NormalizeValue(GOColorValue& value) const override;
    // X, Y, Z of the required WhitePoint; 1112003.
    void GetWhitePoint(double& x, double& y, double& z) const;
    // BlackPoint when it is an array, else 0 0 0; 1112005.
    void GetBlackPoint(double& x, double& y, double& z) const;
    void SetWhitePoint(double x, double y, double z);
    void SetBlackPoint(double x, double y, double z);
};

// CalGray: one tint component in 0..1.
class GOCalibratedGraySpace : public GOWhitePointSpace {
public:
    explicit GOCalibratedGraySpace(const GAObject& array) : GOWhitePointSpace(array) {}
    ~GOCalibratedGraySpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kCalGray; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // WhitePoint, BlackPoint and Gamma within the colour tolerance; the
    // getters' failures pass out.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    int32_t GetComponentCount() const override { return 1; }
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // Gamma when it is a number, else 1; 1112001.
    double GetGamma() const;
    void SetGamma(double gamma);
};

// CalRGB: three components in 0..1.
class GOCalibratedRGBSpace : public GOWhitePointSpace {
public:
    explicit GOCalibratedRGBSpace(const GAObject& array) : GOWhitePointSpace(array) {}
    ~GOCalibratedRGBSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kCalRGB; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // WhitePoint, then Matrix, BlackPoint and Gamma within the tolerance.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    int32_t GetComponentCount() const override { return 3; }
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // Gamma when it is an array, else 1 1 1; 1112001.
    void GetGamma(double& red, double& green, double& blue) const;
    // Replaces matrix by Matrix when it is an array, else the identity;
    // 1112007.
    void GetMatrix(GArray<double>& matrix) const;
    void SetGamma(double red, double green, double blue);
    // Nine numbers.
    void SetMatrix(const GArray<double>& matrix);
};

// Lab: L* in 0..100, a* and b* from Range (-100..100 by default).
class GOLabSpace : public GOWhitePointSpace {
public:
    explicit GOLabSpace(const GAObject& array) : GOWhitePointSpace(array) {}
    ~GOLabSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kLab; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // WhitePoint, BlackPoint and the a* and b* ranges within the tolerance.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    int32_t GetComponentCount() const override { return 3; }
    // (0, 100), then the a* and b* pairs; 1112015 (ranges emptied).
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    void SetRange(double aMin, double aMax, double bMin, double bMax);
};
