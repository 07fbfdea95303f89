#pragma once

#include <QString>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// The values that stand for an editor choice rather than a typed value
// ("#automanaged#", "All Files", ...), by editor keyword. The table is
// process-wide and built on first use; any instance, or none, serves.
// Keywords compare with case, values without.
class VANDREL_EXPORT EditorFixedValues {
public:
    static bool HasFixedValues(const QString& keyword);
    // The keyword, or the keyword followed by suffix, is in the table.
    static bool HasFixedValues(const QString& keyword, const QString& suffix);
    static bool IsFixedValue(const QString& keyword, const QString& value);

    // The same questions under the names of the validation of property values.
    static bool HasSpecialValues(const QString& keyword) { return HasFixedValues(keyword); }
    static bool IsSpecialValue(const QString& keyword, const QString& value) {
        return IsFixedValue(keyword, value);
    }
};

using EditorSpecialValues = EditorFixedValues;

}  // namespace MarloxSupportCommon
