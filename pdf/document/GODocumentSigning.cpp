/*
 * Keeps the signing parameters until a save takes them; their type is complete here, as unique_ptr
 * needs.
 */
#include "pdf/document/GODocumentSigning.h"

#include <utility>

#include "pdf/interactive/GODocSignParams.h"

GODocumentSigning::GODocumentSigning() = default;

GODocumentSigning::~GODocumentSigning() = default;

void GODocumentSigning::SetParams(GODocSignParams&& next) {
    params = std::make_unique<GODocSignParams>(std::move(next));
}
