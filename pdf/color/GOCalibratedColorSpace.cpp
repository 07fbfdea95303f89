#include "pdf/color/GOCalibratedColorSpace.h"

#include <algorithm>
#include <utility>

#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorSpaceAccess.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAException.h"

namespace {

namespace C = GOExceptionCode;

const GName kWhitePoint("WhitePoint");
const GName kBlackPoint("BlackPoint");
const GName kGamma("Gamma");
const GName kMatrix("Matrix");
const GName kRange("Range");

bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }
bool IsNumber(const GAObject& value) { return value.IsValid() && value.GetType() == kGANumberType; }

bool Same3(const double (&a)[3], const double (&b)[3]) {
    return GAlmostEqual(false, a[0], a[1], a[2], b[0], b[1], b[2]);
}

}  // namespace

GOCalibratedColorSpace::~GOCalibratedColorSpace() = default;

const GOObjectKindSet& GOCalibratedColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOUniformColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kCalibratedColorSpace);
    return kinds;
}

GAArray GOCalibratedColorSpace::GetFamilyArray() const { return GAArray(GetObject()); }

GADict GOCalibratedColorSpace::GetParameters() const { return GetFamilyArray().GetDict(1); }

GOWhitePointSpace::~GOWhitePointSpace() = default;

void GOWhitePointSpace::GetWhitePoint(double& x, double& y, double& z) const {
    GOWithCode(C::kGetWhitePoint, [&] {
        double p[3];
        GOReadNumbers(GetParameters().GetArray(kWhitePoint), p, 3);
        x = p[0], y = p[1], z = p[2];
    });
}

void GOWhitePointSpace::GetBlackPoint(double& x, double& y, double& z) const {
    GOWithCode(C::kGetBlackPoint, [&] {
        double p[3] = {0, 0, 0};
        const GAObject value = GetParameters().Get(kBlackPoint);
        if (IsArray(value)) GOReadNumbers(GAArray(value), p, 3);
        x = p[0], y = p[1], z = p[2];
    });
}

void GOWhitePointSpace::SetWhitePoint(double x, double y, double z) {
    const double p[3] = {x, y, z};
    WriteNumbers(kWhitePoint, p, 3, C::kSetWhitePoint);
}

void GOWhitePointSpace::SetBlackPoint(double x, double y, double z) {
    const double p[3] = {x, y, z};
    WriteNumbers(kBlackPoint, p, 3, C::kSetBlackPoint);
}

void GOCalibratedColorSpace::WriteNumbers(const GName& key, const double* values, int32_t count,
                                          int32_t code) {
    CheckPreparedForChange();
    GOWithCode(code, [&] {
        GADict parameters = GetParameters();
        parameters.Put(key, GONumberArray(parameters.GetDoc(), values, count));
    });
}

void GOWhitePointSpace::NormalizeValue(GOColorValue& value) const {
    GArray<double> ranges;
    const int32_t pairs = GetComponentRanges(ranges);
    GArray<double> components = value.GetComponentArray();
    for (int32_t i = 0; i < components.GetCount() && i < pairs; ++i) {
        double& c = components[i];
        if (c < ranges[2 * i])
            c = ranges[2 * i];
        else if (c > ranges[2 * i + 1])
            c = ranges[2 * i + 1];
    }
    value.SetComponents(components.GetData(), components.GetCount());
}

// One definition per family of what the three share.
#define G_CIE_SPACE(Class, Kind)                                                                           \
    Class::~Class() = default;                                                                             \
    const GOObjectKindSet& Class::GetKindSet() const {                                                     \
        static const GOObjectKindSet kinds = GOCalibratedColorSpace::GetKindSet() | GOObjectKindSet(Kind); \
        return kinds;                                                                                      \
    }                                                                                                      \
    GOObject* Class::Clone(GOCloneStrategy* strategy) {                                                    \
        GAObject object = GetObject();                                                                     \
        const bool own = MapObject(object, strategy, true);                                                \
        return EnterCopy(new Class(object), own);                                                          \
    }

G_CIE_SPACE(GOCalibratedGraySpace, GOObjectKind::kCalibratedGraySpace)
G_CIE_SPACE(GOCalibratedRGBSpace, GOObjectKind::kCalibratedRGBSpace)
G_CIE_SPACE(GOLabSpace, GOObjectKind::kLabSpace)

#undef G_CIE_SPACE

// CalGray.

std::unique_ptr<GOColorValue> GOCalibratedGraySpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return ConvertToKind(std::move(value), GOColorValue::kTint);
}

std::unique_ptr<GOColorValue> GOCalibratedGraySpace::CreateDefaultValue() const {
    return std::make_unique<GOTintValue>();
}

int32_t GOCalibratedGraySpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    ranges.Append(0.0);
    ranges.Append(1.0);
    return 1;
}

double GOCalibratedGraySpace::GetGamma() const {
    return GOWithCode(C::kGetGamma, [&] {
        const GAObject value = GetParameters().Get(kGamma);
        return IsNumber(value) ? GANumber(value).GetValue() : 1.0;
    });
}

void GOCalibratedGraySpace::SetGamma(double gamma) {
    CheckPreparedForChange();
    GOWithCode(C::kSetGamma, [&] {
        GADict parameters = GetParameters();
        parameters.Put(kGamma, GANumber(parameters.GetDoc(), kGADirect, gamma));
    });
}

bool GOCalibratedGraySpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (other.GetFamily() != kCalGray) return false;
    const auto& gray = static_cast<const GOCalibratedGraySpace&>(other);
    double a[3], b[3];
    GetWhitePoint(a[0], a[1], a[2]);
    gray.GetWhitePoint(b[0], b[1], b[2]);
    if (!Same3(a, b)) return false;
    GetBlackPoint(a[0], a[1], a[2]);
    gray.GetBlackPoint(b[0], b[1], b[2]);
    if (!Same3(a, b)) return false;
    return GAlmostEqual(false, GetGamma(), gray.GetGamma());
}

// CalRGB.

std::unique_ptr<GOColorValue> GOCalibratedRGBSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return ConvertToKind(std::move(value), GOColorValue::kRGB);
}

std::unique_ptr<GOColorValue> GOCalibratedRGBSpace::CreateDefaultValue() const {
    return std::make_unique<GORGBValue>();
}

int32_t GOCalibratedRGBSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    for (int32_t i = 0; i < 3; ++i) {
        ranges.Append(0.0);
        ranges.Append(1.0);
    }
    return 3;
}

void GOCalibratedRGBSpace::GetGamma(double& red, double& green, double& blue) const {
    GOWithCode(C::kGetGamma, [&] {
        double g[3] = {1, 1, 1};
        const GAObject value = GetParameters().Get(kGamma);
        if (IsArray(value)) GOReadNumbers(GAArray(value), g, 3);
        red = g[0], green = g[1], blue = g[2];
    });
}

void GOCalibratedRGBSpace::GetMatrix(GArray<double>& matrix) const {
    matrix.SetSize(0);
    GOWithCode(C::kGetColorSpaceMatrix, [&] {
        double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const GAObject value = GetParameters().Get(kMatrix);
        if (IsArray(value)) GOReadNumbers(GAArray(value), m, 9);
        for (double element : m) matrix.Append(element);
    });
}

void GOCalibratedRGBSpace::SetGamma(double red, double green, double blue) {
    const double g[3] = {red, green, blue};
    WriteNumbers(kGamma, g, 3, C::kSetGamma);
}

void GOCalibratedRGBSpace::SetMatrix(const GArray<double>& matrix) {
    WriteNumbers(kMatrix, matrix.GetData(), std::min<int32_t>(matrix.GetCount(), 9), C::kSetColorSpaceMatrix);
}

bool GOCalibratedRGBSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (other.GetFamily() != kCalRGB) return false;
    const auto& rgb = static_cast<const GOCalibratedRGBSpace&>(other);
    double a[3], b[3];
    GetWhitePoint(a[0], a[1], a[2]);
    rgb.GetWhitePoint(b[0], b[1], b[2]);
    if (!Same3(a, b)) return false;
    double gammaA[3], gammaB[3], blackA[3], blackB[3];
    GArray<double> matrixA, matrixB;
    GetGamma(gammaA[0], gammaA[1], gammaA[2]);
    GetBlackPoint(blackA[0], blackA[1], blackA[2]);
    GetMatrix(matrixA);
    rgb.GetGamma(gammaB[0], gammaB[1], gammaB[2]);
    rgb.GetBlackPoint(blackB[0], blackB[1], blackB[2]);
    rgb.GetMatrix(matrixB);
    for (int32_t row = 0; row < 9; row += 3) {
        if (!GAlmostEqual(false, matrixA[row], matrixA[row + 1], matrixA[row + 2], matrixB[row],
                          matrixB[row + 1], matrixB[row + 2]))
            return false;
    }
    return Same3(blackA, blackB) && Same3(gammaA, gammaB);
}

// Lab.

std::unique_ptr<GOColorValue> GOLabSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return ConvertToKind(std::move(value), GOColorValue::kLab);
}

std::unique_ptr<GOColorValue> GOLabSpace::CreateDefaultValue() const {
    return std::make_unique<GOLabValue>();
}

int32_t GOLabSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    double r[4] = {-100, 100, -100, 100};
    try {
        GOWithCode(C::kGetColorSpaceRange, [&] {
            const GAObject value = GetParameters().Get(kRange);
            if (IsArray(value)) GOReadNumbers(GAArray(value), r, 4);
        });
    } catch (...) {
        ranges.SetSize(0);
        throw;
    }
    const double all[6] = {0, 100, r[0], r[1], r[2], r[3]};
    for (double bound : all) ranges.Append(bound);
    return 3;
}

void GOLabSpace::SetRange(double aMin, double aMax, double bMin, double bMax) {
    const double r[4] = {aMin, aMax, bMin, bMax};
    WriteNumbers(kRange, r, 4, C::kSetColorSpaceRange);
}

bool GOLabSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (other.GetFamily() != kLab) return false;
    const auto& lab = static_cast<const GOLabSpace&>(other);
    double a[3], b[3];
    GetWhitePoint(a[0], a[1], a[2]);
    lab.GetWhitePoint(b[0], b[1], b[2]);
    if (!Same3(a, b)) return false;
    GetBlackPoint(a[0], a[1], a[2]);
    lab.GetBlackPoint(b[0], b[1], b[2]);
    GArray<double> rangesA, rangesB;
    GetComponentRanges(rangesA);
    lab.GetComponentRanges(rangesB);
    return Same3(a, b) && GAlmostEqual(false, rangesA[2], rangesA[3], rangesB[2], rangesB[3]) &&
           GAlmostEqual(false, rangesA[4], rangesA[5], rangesB[4], rangesB[5]);
}
