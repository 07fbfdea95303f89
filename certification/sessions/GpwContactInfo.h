#pragma once

#include "base/core/GString.h"

// Eleven texts of a person: the job info of a version-1 session and the
// operator block of a session environment. userName is the Name and
// department the Company of the stored forms.
struct GpwContactInfo {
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
    bool operator==(const GpwContactInfo& other) const;
    bool operator!=(const GpwContactInfo& other) const { return !(*this == other); }
    // All eleven fields empty (a blank is not empty).
    bool IsEmpty() const;
};
