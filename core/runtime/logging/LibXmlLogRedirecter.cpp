#include "core/runtime/logging/LibXmlLogRedirecter.h"

#include <libxml/xmlerror.h>

#include <QString>

#include "core/runtime/logging/CoreDiagnostics.h"

namespace MXCore {

LibXmlLogRedirecter::LibXmlLogRedirecter()
    : savedHandler(xmlStructuredError), savedContext(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, &logLibXmlOutputStructured);
}

LibXmlLogRedirecter::~LibXmlLogRedirecter() { xmlSetStructuredErrorFunc(savedContext, savedHandler); }

void logLibXmlOutputStructured(void*, _xmlError* error) {
    if (!error) return;
    _log_assert(QStringLiteral("Libxml error %1: '%2' in file '%3' on line %4")
                    .arg(error->code)
                    .arg(QString::fromUtf8(error->message ? error->message : ""))
                    .arg(QString::fromUtf8(error->file ? error->file : ""))
                    .arg(error->line),
                QStringLiteral("logLibXmlOutputStructured"));
}

}  // namespace MXCore
