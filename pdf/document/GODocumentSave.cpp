#include "pdf/document/GODocumentSave.h"

#include <ctime>
#include <exception>
#include <memory>

#include "base/core/GDateValue.h"
#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GODocumentSignedSave.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/native/GADocSignals.h"

namespace {

// The current UTC time as a PDF date ("D:...Z").
GString NowAsPDFDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const GDateValue value(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                           utc.tm_sec, 0, 0, 0);
    GBuffer text;
    value.ToPDFString(text);
    return GString(text);
}

}  // namespace

GODocumentSave::GODocumentSave(GODocument& document, GODocumentSigning& signing)
    : document(document), signing(signing) {}

void GODocumentSave::RefreshDocumentParts() { document.Catalog().DemoteUnconfirmedDPartMetadata(); }

void GODocumentSave::StampSaveDates() {
    using namespace GODocumentKey;
    GODocumentInfo& info = document.Info();
    if (info.GetXMPMetadata(false) == nullptr) return;
    try {
        const bool wasExplicit = info.HasExplicitModDate();
        const GString date = wasExplicit ? info.GetInfoValue(kModDate) : NowAsPDFDate();
        if (info.IsPDFVT()) info.SetXMPInfoValue(kGTSPDFVTModDate, date);
        // The packet written here takes the date as its MetadataDate too.
        info.SetInfoValue(kModDate, date);
        info.SetExplicitModDate(wasExplicit);
        info.SetXMPInfoValue(kMetadataDate, date);
    } catch (const GOSimpleException& e) {
        // A refused right ends the stamping, not the save.
        if (e.GetCode() != GOExceptionCode::kNoModifyPermission &&
            e.GetCode() != GOExceptionCode::kNoAnnotatePermission)
            throw;
    }
}

void GODocumentSave::Save(const GADocSaveParams& params) {
    // For this save only, whatever becomes of it.
    std::unique_ptr<GODocSignParams> sign = signing.TakeParams();
    GSignal<GOSaveMessage>::Instance(GODocumentSignal::kWillSave)->Send(GOSaveMessage{&document, &params});
    // A receiver of the will-save message may ask for this very save to be
    // signed.
    if (signing.HasParams()) sign = signing.TakeParams();
    document.UpdatePageCount();
    GSignal<GODocument*>::Instance(GODocumentSignal::kWillChange)->Send(&document);
    try {
        RefreshDocumentParts();
    } catch (const GException&) {
        // The document parts stay as they were.
    }
    StampSaveDates();
    document.ClearCachedState(true);
    std::exception_ptr failure;
    if (sign) {
        try {
            GODocumentSignedSave::Save(document.GetGADoc(), params, *sign);
        } catch (const GException&) {
            // Saved plainly: the document still says it saved.
            failure = std::current_exception();
        }
    } else {
        document.GetGADoc().Save(params);
    }
    GSignal<GODocument*>::Instance(GODocumentSignal::kDidChange)->Send(&document);
    if (failure) std::rethrow_exception(failure);
}
