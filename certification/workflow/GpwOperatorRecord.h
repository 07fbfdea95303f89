#pragma once

#include "base/core/GString.h"

// Who operates the certification workflow, as a session records it.
struct GpwOperatorRecord {
    GString userName;
    GString department;
    GString street;
    GString city;
    GString state;
    GString country;
    GString phone;
    GString fax;
    GString email;
    GString message;
    GString postalCode;

    // Field by field, in order; texts compare by their characters.
    bool operator==(const GpwOperatorRecord& other) const;
    bool operator!=(const GpwOperatorRecord& other) const { return !(*this == other); }
    // All eleven fields empty (a blank is not empty).
    bool IsEmpty() const;
};
