#include <memory>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOSignatureParams.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODPartTree.h"

GOSignatureErrorSink::~GOSignatureErrorSink() = default;

void GODocument::SetSignatureParams(const GOSignatureParams& params) {
    signatureParams = std::make_unique<GOSignatureParams>(params);
}

void GODocument::RefreshDocumentParts() {
    int32_t major = 0;
    int32_t minor = 0;
    GetVersion(major, minor);
    if (major <= 1 && !IsPDFVT()) return;
    if (const GRef<GODPartTree> tree = GetDPartTree()) tree->RefreshManagedLeaves();
}

void GODocument::StampSaveDates() {}

void GODocument::Save(const GADocSaveParams& params) {
    if (signatureParams) {
        // There is no signed save, and a plain one would pass for signed.
        signatureParams.reset();
        throw GOSimpleException(GOExceptionCode::kSignatureNotFound);
    }
    GSignal<GOSaveMessage>::Instance(GODocumentSignal::kWillSave)->Send(GOSaveMessage{this, &params});
    UpdatePageCount();
    GSignal<GODocument*>::Instance(GODocumentSignal::kWillChange)->Send(this);
    try {
        RefreshDocumentParts();
    } catch (const GException&) {
        // The document parts stay as they were.
    }
    StampSaveDates();
    ClearCachedState(true);
    doc.Save(params);
    GSignal<GODocument*>::Instance(GODocumentSignal::kDidChange)->Send(this);
}
