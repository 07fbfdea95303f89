#include "certification/sessions/GpwAuditTrailField.h"

#include <algorithm>
#include <array>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectType.h"
#include "pdf/objects/GAString.h"

const GString& GpwAuditTrailFieldName() {
    static const GString name("Orvanta Preflight");
    return name;
}

const GString& GpwLegacyAuditTrailFieldName() {
    static const GString name("Preflight Audit Trail");
    return name;
}

bool GpwHasAuditTrailSignatureName(GOInteractiveFormField& field) {
    static const GName kV("V");
    static const GName kName("Name");
    static const std::array<GString, 3> names{GString("Provenate PDF 2 Signature"),
                                              GString("Preflight Ticket Signature"),
                                              GString("Adobe Acrobat 9 Preflight")};
    const GAObject value = field.GetDict().Get(kV);
    if (!value.IsValid() || value.GetType() != kGADictType) return false;
    const GAObject name = GADict(value).Get(kName);
    if (!name.IsValid() || name.GetType() != kGAStringType) return false;
    GString text;
    GADecodeTextString(GAString(name).GetBytes(), text);
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool GpwIsAuditTrailSignature(GOInteractiveFormField& field) {
    const GString name = field.GetFullName();
    return name == GpwAuditTrailFieldName() || GpwHasAuditTrailSignatureName(field) ||
           name == GpwLegacyAuditTrailFieldName();
}
