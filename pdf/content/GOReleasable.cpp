#include "pdf/content/GOReleasable.h"

#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"

void GOReleasable::CheckKept() const {
    if (released) throw GAExLowLevel(GAExceptionCode::kNoDocument);
}

void GOReleasable::CheckKept(const GOReleasable* object) {
    if (object != nullptr) object->CheckKept();
}
