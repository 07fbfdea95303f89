#include "fonts/cff/GFCFFObject.h"

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/encodings/GFReportCFF.h"

GFCFFObject::~GFCFFObject() = default;

int32_t GFCFFObject::Read(const uint8_t* bytes, int32_t length, bool copy) {
    // A report per call: reads on several threads share nothing.
    GFReportCFF dropped;
    return Read(bytes, length, copy, dropped);
}

void GFCFFReportErrorArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, const GString& text) {
    GLocalizedString message(code);
    message.AddStringArgument(text);
    report.ReportErrorText(object, message);
}

void GFCFFReportErrorArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, int64_t number) {
    GFCFFReportErrorArg(report, object, code, GString(static_cast<long long>(number)));
}

void GFCFFReportWarningArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, int64_t number) {
    GLocalizedString message(code);
    message.AddStringArgument(GString(static_cast<long long>(number)));
    report.ReportWarningText(object, message);
}
