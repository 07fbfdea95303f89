#include "pdf/document/GOScratchDoc.h"

#include "pdf/document/GODocument.h"

namespace {

GODocument* scratch = nullptr;

}  // namespace

GODocument* GOScratchDoc::Get() { return scratch; }

void GOScratchDoc::Set(GODocument* document) {
    if (document == scratch) return;
    GODocument* old = scratch;
    scratch = document;
    delete old;
}
