#pragma once

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "pdf/processing/GOVisitor.h"

// Runs visit; a GException it throws goes to the visitor's exception
// handler, and passes on when the visitor has none.
template <class F>
void GOVisitGuarded(GOVisitor* visitor, F&& visit) {
    try {
        visit();
    } catch (const GException&) {
        GExceptionHandler* handler = visitor->GetExceptionHandler();
        if (handler == nullptr) throw;
        handler->Handle();
    }
}
