#include "fonts/encodings/GFReport.h"

#include "fonts/objects/GFException.h"

GFReport::GFReport() = default;

GFReport::~GFReport() = default;

void GFReport::Clear() {
    errors.SetSize(0);
    warnings.SetSize(0);
}

void GFReport::AddError(const GLocalizedString& message) { errors.Append(message); }

void GFReport::AddWarning(const GLocalizedString& message) { warnings.Append(message); }

void GFReport::AddErrorCode(int32_t code) { AddError(GLocalizedString(code)); }

void GFReport::AddWarningCode(int32_t code) { AddWarning(GLocalizedString(code)); }

void GFReport::AddReport(const GFReport& other) {
    // Copies first: other may be this report.
    const GArray<GLocalizedString> otherErrors = other.errors;
    const GArray<GLocalizedString> otherWarnings = other.warnings;
    for (const GLocalizedString& message : otherErrors) AddError(message);
    for (const GLocalizedString& message : otherWarnings) AddWarning(message);
}

GFReportAdapter::GFReportAdapter(GFReport* report) : inner(report) {}

GFReportAdapter::~GFReportAdapter() = default;

void GFReportAdapter::Clear() {
    if (inner) inner->Clear();
}

void GFReportAdapter::AddError(const GLocalizedString& message) {
    if (inner) inner->AddError(message);
}

void GFReportAdapter::AddWarning(const GLocalizedString& message) {
    if (inner) inner->AddWarning(message);
}

GFReportException::GFReportException() = default;

GFReportException::~GFReportException() = default;

void GFReportException::AddError(const GLocalizedString& message) {
    GFReport::AddError(message);
    throw GFException(message);
}

int32_t GFReportException::GetReportedCode() const {
    return HasErrors() ? GFException::UnlabelledCode(GetErrors()[0]) : 0;
}
