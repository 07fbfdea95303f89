#include "base/core/GExceptionHandler.h"

#include "base/core/GException.h"

GExceptionHandler::~GExceptionHandler() = default;

void GExceptionHandler::Handle() {
    try {
        throw;
    } catch (GMemoryException& e) {
        OnMemoryException(e);
    } catch (GSimpleException& e) {
        OnSimpleException(e);
    } catch (GAbortException&) {
        throw;
    } catch (GException& e) {
        OnException(e);
    }
}
