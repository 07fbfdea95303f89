#include "base/core/GUnit.h"

#include <array>

#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPrefManager.h"
#include "base/io/GStringFileManager.h"

namespace {

struct UnitRow {
    const char* name;
    double factor;
};

constexpr UnitRow kUnits[GUnit::kCount] = {
    {"pt", 1.0},         {"p", 12.0},          {"in", 72.0},  {"cm", 72.0 / 2.54},
    {"mm", 72.0 / 25.4}, {"m", 72.0 / 0.0254}, {"ft", 864.0},
};

const GStringFileManager::StringRow kEnglishNames[] = {
    {1300, "Points"},    {-1, "Picas"},  {-1, "Inches"}, {-1, "Centimeters"},
    {-1, "Millimeters"}, {-1, "Meters"}, {-1, "Feet"},   {1325, "Pixels per inch"},
    {1400, "Point"},     {-1, "Pica"},   {-1, "Inch"},   {-1, "Centimeter"},
    {-1, "Millimeter"},  {-1, "Meter"},  {-1, "Foot"},   {1425, "Pixel per inch"},
    {1500, "pt"},        {-1, "p"},      {-1, "in"},     {-1, "cm"},
    {-1, "mm"},          {-1, "m"},      {-1, "ft"},     {1525, "ppi"},
};

const GBuffer kGeneral("General");
const GBuffer kUnitKey("UnitV3");
const GBuffer kOldUnitKey("Unit");

bool Valid(int32_t unit) { return unit >= 0 && unit < GUnit::kCount; }
int32_t Checked(int32_t unit) { return Valid(unit) ? unit : GUnit::kPoints; }

// Points and millimetres are fine enough as asked; the larger units get one
// decimal more.
GString Number(int32_t unit, int32_t decimals, double points) {
    int32_t shown = unit == GUnit::kPoints || unit == GUnit::kMillimeters ? decimals : decimals + 1;
    if (shown < 0) shown = 0;
    if (shown > 18) shown = 18;
    return GString(static_cast<int>(shown), points / kUnits[unit].factor);
}

}  // namespace

GString GUnit::GetName(int32_t unit) { return GString(kUnits[Checked(unit)].name); }

double GUnit::GetFactor(int32_t unit) { return kUnits[Checked(unit)].factor; }

int32_t GUnit::FromName(const GString& text) {
    int32_t unit = kPoints;
    TryFromName(text, unit);
    return unit;
}

bool GUnit::TryFromName(const GString& text, int32_t& unit) {
    GBuffer ascii;
    text.ConvertTo(ascii, GEncoding::GetASCII());
    for (int32_t i = 0; i < kCount; ++i) {
        if (ascii == GBuffer(kUnits[i].name)) {
            unit = i;
            return true;
        }
    }
    return false;
}

int32_t GUnit::GetDefault() {
    if (GPrefManager::Find(kGeneral, kUnitKey)) return FromName(GPrefManager::GetString(kGeneral, kUnitKey));
    if (GPrefManager::Find(kGeneral, kOldUnitKey))
        return FromName(GPrefManager::GetString(kGeneral, kOldUnitKey));
    // The oldest form kept the index under the key "2".
    long index = GPrefManager::GetLong(kGeneral, GBuffer("2"));
    return index >= 0 && index < kCount ? static_cast<int32_t>(index) : kPoints;
}

GString GUnit::GetDefaultName() { return GetName(GetDefault()); }

double GUnit::GetDefaultFactor() { return GetFactor(GetDefault()); }

void GUnit::SetDefault(int32_t unit) {
    GPrefManager::SetString(GPrefManager::kUser, kGeneral, kUnitKey, GetName(unit));
    GSignal<GEmptyMessage>::SendID105();
}

int32_t GUnit::GetDisplayOrder(int32_t position) {
    static const std::array<int32_t, kCount> order = {kPoints,      kPicas,       kInches, kFeet,
                                                      kMillimeters, kCentimeters, kMeters};
    return position >= 0 && position < kCount ? order[static_cast<size_t>(position)] : kPoints;
}

void GUnit::FormatValue(GString& out, int32_t decimals, double points) {
    out = Number(GetDefault(), decimals, points);
}

GString GUnit::FormatValue(int32_t decimals, double points) {
    GString out;
    FormatValue(out, decimals, points);
    return out;
}

void GUnit::FormatLength(GString& out, int32_t decimals, double points) {
    out = Number(GetDefault(), decimals, points);
    out += GString(" ");
    out += GetName(GetDefault());
}

GString GUnit::FormatLength(int32_t decimals, double points) {
    GString out;
    FormatLength(out, decimals, points);
    return out;
}

void GUnit::FormatPoint(GString& out, double x, double y, int32_t decimals) {
    int32_t unit = GetDefault();
    out = GString("(");
    out += Number(unit, decimals, x);
    out += GString(", ");
    out += Number(unit, decimals, y);
    out += GString(") ");
    out += GetName(GetDefault());
}

void GUnit::FormatRect(GString& out, double left, double bottom, double right, double top, int32_t decimals) {
    int32_t unit = GetDefault();
    out = GString("(");
    out += Number(unit, decimals, left);
    out += GString(", ");
    out += Number(unit, decimals, right);
    out += GString(", ");
    out += Number(unit, decimals, bottom);
    out += GString(", ");
    out += Number(unit, decimals, top);
    out += GString(") ");
    out += GetName(GetDefault());
}

void GUnit::ToPointsText(GString& out, int32_t unit, double value) {
    out = GString(GBuffer("%f"), value * GetFactor(unit));
}

GString GUnit::ToPointsText(int32_t unit, double value) {
    GString out;
    ToPointsText(out, unit, value);
    return out;
}

void GUnit::RegisterStrings() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kEnglishNames,
                                        static_cast<int32_t>(sizeof kEnglishNames / sizeof kEnglishNames[0]),
                                        false);
}
