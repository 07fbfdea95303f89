#pragma once

#include <cstdint>

class GString;

// Units of length shown to the user. Lengths inside the system are points
// (1/72 inch); a unit is an index into a fixed table:
//   0 "pt" 1, 1 "p" 12, 2 "in" 72, 3 "cm" 72/2.54, 4 "mm" 72/25.4,
//   5 "m" 72/0.0254, 6 "ft" 864 (points per unit).
// The user's unit is the preference "General"/"UnitV3" (the older "Unit" is
// read too), read anew on every call.
namespace GUnit {

enum : int32_t { kPoints = 0, kPicas, kInches, kCentimeters, kMillimeters, kMeters, kFeet, kCount };

// The table name, ASCII.
GString GetName(int32_t unit);
double GetFactor(int32_t unit);
// The unit whose name equals text exactly; points for any other text.
int32_t FromName(const GString& text);
// False, with unit untouched, when no name matches.
bool TryFromName(const GString& text, int32_t& unit);

int32_t GetDefault();
GString GetDefaultName();
double GetDefaultFactor();
// Stores the name at the user level and sends the signal 105 (preferences
// changed).
void SetDefault(int32_t unit);

// The unit at a position of the display order pt, p, in, ft, mm, cm, m.
int32_t GetDisplayOrder(int32_t position);

// A length in points written in the user's unit with at most decimals + 1
// decimals (decimals alone for points and millimetres), trailing zeros
// dropped: the number, then "len unit", "(x, y) unit", and
// "(left, right, bottom, top) unit".
void FormatValue(GString& out, int32_t decimals, double points);
GString FormatValue(int32_t decimals, double points);
void FormatLength(GString& out, int32_t decimals, double points);
GString FormatLength(int32_t decimals, double points);
void FormatPoint(GString& out, double x, double y, int32_t decimals);
void FormatRect(GString& out, double left, double bottom, double right, double top, int32_t decimals);

// A value in unit converted to points, as "%f" with trailing zeros and then a
// trailing point removed.
void ToPointsText(GString& out, int32_t unit, double value);
GString ToPointsText(int32_t unit, double value);

// The English unit names (string ids 1300, 1400 and 1500 plus the index, and
// 1325, 1425, 1525) under "enUS".
void RegisterStrings();

}  // namespace GUnit
