#include "pdf/document/GOScratchDoc.h"

#include <mutex>
#include <utility>

#include "pdf/document/GODocument.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectUtils.h"

namespace {

std::unique_ptr<GODocument>& Scratch() {
    static std::unique_ptr<GODocument> scratch;
    return scratch;
}

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

GODocument* GOScratchDoc::GetDocument() { return Scratch().get(); }

void GOScratchDoc::SetDocument(std::unique_ptr<GODocument> document) {
    std::unique_ptr<GODocument> old;
    {
        std::lock_guard<std::mutex> hold(Lock());
        old = std::exchange(Scratch(), std::move(document));
        // The old document goes under the lock too: its objects' counts are
        // the mutex's.
        old.reset();
    }
}

GAObject GOScratchDoc::MakeIn(const GADoc& target, const std::function<GAObject(const GADoc& scratch)>& make,
                              bool inlineWanted) {
    std::lock_guard<std::mutex> hold(Lock());
    GODocument* document = Scratch().get();
    if (document == nullptr) throw GAExLowLevel(GAExceptionCode::kNoDocument);
    GAObject made;
    {
        const GADoc scratch = document->GetGADoc();
        made = make(scratch);
    }
    if (made.IsValid()) GAImportInto(made, target, inlineWanted);
    return made;
}
