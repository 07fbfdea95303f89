#pragma once

#include "base/core/GString.h"

// The localisation item of a script package's manifest: the text of one
// "LocalizationItem" element and whether its "Enabled" attribute is "Yes".
struct LocalizationItem {
    LocalizationItem() = default;
    LocalizationItem(const GString& text, bool enabled) : text(text), enabled(enabled) {}

    // "Enabled" counts only as exactly "Yes", case and all.
    static bool IsEnabledValue(const GString& value) { return value == GString("Yes"); }

    bool operator==(const LocalizationItem& other) const {
        return text == other.text && enabled == other.enabled;
    }
    bool operator!=(const LocalizationItem& other) const { return !(*this == other); }

    GString text;
    bool enabled = true;
};
