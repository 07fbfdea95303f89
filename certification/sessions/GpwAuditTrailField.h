#pragma once

class GOInteractiveFormField;
class GString;

// How a signature field is recognised as the workflow's audit trail. The
// edit log and the audit-trail signature both ask it.

// "Orvanta Preflight": the field the workflow makes.
const GString& GpwAuditTrailFieldName();
// "Preflight Audit Trail": found when reading older files.
const GString& GpwLegacyAuditTrailFieldName();

// Whether a signature field is taken as the audit trail.
bool GpwIsAuditTrailSignature(GOInteractiveFormField& field);
// Its value's Name is one of the accepted signature names.
bool GpwHasAuditTrailSignatureName(GOInteractiveFormField& field);
