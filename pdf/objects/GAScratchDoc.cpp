#include "pdf/objects/GAScratchDoc.h"

#include <cstdint>

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"

namespace {

struct Scratch {
    GADoc doc;
    int32_t users = 0;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

GADoc GAGetScratchDoc() { return TheScratch().doc; }

void GAOpenScratchDoc() {
    Scratch& scratch = TheScratch();
    if (scratch.users++ == 0) scratch.doc.Open();
}

void GACloseScratchDoc() {
    Scratch& scratch = TheScratch();
    if (scratch.users == 0) return;
    if (--scratch.users > 0) return;
    GADoc last = scratch.doc;
    scratch.doc.Reset();
    last.Close();
}

GAObjectFactory& GAFactoryOrScratch(const GADoc& doc) {
    if (doc.IsValid()) return doc.GetObjectFactory();
    // No handle of it is taken: every thread walks objects of no document,
    // and the scratch document's count is not made for that.
    const GADoc& scratch = TheScratch().doc;
    if (!scratch.IsValid()) throw GAExLowLevel(GAExceptionCode::kNoDocument);
    return scratch.GetObjectFactory();
}
