#include "pdf/content/GOException.h"

#include "base/core/GString.h"
#include "pdf/color/GOExceptionReporter.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"

GOExceptionHandler::~GOExceptionHandler() = default;

void GOExceptionHandler::Handle() {
    try {
        throw;
    } catch (GOSimpleException& e) {
        OnGOSimpleException(e);
    } catch (GOException& e) {
        OnGOException(e);
    }
}

GODefaultExHandler::~GODefaultExHandler() = default;

void GODefaultExHandler::Handle() {
    try {
        GOExceptionHandler::Handle();
    } catch (...) {
        try {
            GAExceptionHandler::Handle();
        } catch (...) {
            GExceptionHandler::Handle();
        }
    }
}

void GODefaultExHandler::OnGOException(GOException& e) { OnException(static_cast<GException&>(e)); }

void GODefaultExHandler::OnGOSimpleException(GOSimpleException& e) {
    OnException(static_cast<GException&>(e));
}

void GODefaultExHandler::OnException(GAException& e) { OnException(static_cast<GException&>(e)); }

void GODefaultExHandler::OnWrongObjectType(GAExWrongObjectType& e) {
    OnException(static_cast<GException&>(e));
}

void GODefaultExHandler::OnLowLevel(GAExLowLevel& e) { OnException(static_cast<GException&>(e)); }

void GODefaultExHandler::OnSimpleException(GASimpleException& e) { OnException(static_cast<GException&>(e)); }

void GODefaultExHandler::OnException(GException& e) {
    ++dropped;
    if (GOExceptionReporter* reporter = GOExceptionReporter::Get()) reporter->Report(e.GetFullMessageText());
}

void GODefaultExHandler::OnMemoryException(GMemoryException& e) {
    // Seen like every other kind, but not dropped: it ends the walk.
    const int32_t before = dropped;
    OnException(static_cast<GException&>(e));
    dropped = before;
    throw;
}

void GODefaultExHandler::OnSimpleException(GSimpleException& e) { OnException(static_cast<GException&>(e)); }

GOGeneratorExHandler::~GOGeneratorExHandler() = default;

void GOGeneratorExHandler::Handle() {
    try {
        throw;
    } catch (GMemoryException&) {
        throw;
    } catch (GAbortException&) {
        throw;
    } catch (GException&) {
        throw GOSimpleException(GOExceptionCode::kCouldNotGenerateContent);
    }
}
