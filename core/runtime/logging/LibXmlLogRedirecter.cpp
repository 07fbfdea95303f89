#include "core/runtime/logging/LibXmlLogRedirecter.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <QString>

#include "core/runtime/logging/CoreDiagnostics.h"

namespace MXCore {

namespace {

// libxml2 keeps its handler per thread, and so does the count of the objects
// that want it redirected.
struct ThreadRedirect {
    int objects = 0;
    xmlStructuredErrorFunc hostHandler = nullptr;
    void* hostContext = nullptr;
};

thread_local ThreadRedirect tRedirect;

}  // namespace

LibXmlLogRedirecter::LibXmlLogRedirecter() : madeOn(&tRedirect) {
    if (tRedirect.objects++ > 0) return;
    // Set up first, so that this thread's handlers do not make libxml2's
    // process-wide globals beside another thread (that leaks a mutex).
    xmlInitParser();
    tRedirect.hostHandler = xmlStructuredError;
    tRedirect.hostContext = xmlStructuredErrorContext;
    xmlSetStructuredErrorFunc(nullptr, &logLibXmlOutputStructured);
}

LibXmlLogRedirecter::~LibXmlLogRedirecter() {
    if (madeOn != &tRedirect || --tRedirect.objects > 0) return;
    xmlSetStructuredErrorFunc(tRedirect.hostContext, tRedirect.hostHandler);
    tRedirect = ThreadRedirect();
}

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
