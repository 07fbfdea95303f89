#include "pdf/objects/GAException.h"

#include "pdf/objects/GAErrorCodes.h"

GAException::GAException() : GException(GAExceptionCode::kGeneral) {}

GAExWrongObjectType::GAExWrongObjectType() : GAException(GAExceptionCode::kWrongObjectType) {}

GAExceptionHandler::~GAExceptionHandler() = default;

void GAExceptionHandler::Handle() {
    try {
        throw;
    } catch (GAExLowLevel& e) {
        OnLowLevel(e);
    } catch (GAExWrongObjectType& e) {
        OnWrongObjectType(e);
    } catch (GASimpleException& e) {
        OnSimpleException(e);
    } catch (GAException& e) {
        OnException(e);
    }
}
