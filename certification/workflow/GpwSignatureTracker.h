#pragma once

#include <memory>

#include "base/core/GSignal.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

// Follows the signature messages of one document: whether a signing pass is
// under way (744 until 745 or 746), whether the audit-trail signature was
// asked for, and which field holds the placeholder of the signature being
// made. A failed signing (746) clears everything, so a document is never
// taken as sealed after it. Messages arrive on the thread that changes or
// saves the document.
class GpwSignatureTracker : public GReceiver<GADocDigSignatureMessage> {
public:
    explicit GpwSignatureTracker(const GADoc& doc);
    ~GpwSignatureTracker() override;

    void Receive(int32_t id, const GADocDigSignatureMessage& message) override;

    bool IsSignatureSeen() const { return signatureSeen; }
    // Seen and requested, both.
    bool IsAuditSigningPending() const { return signatureSeen && auditSigningRequested; }
    void SetAuditSigningRequested(bool requested) { auditSigningRequested = requested; }
    // The tracked field while its V holds a Contents made only of "0"
    // characters and zero bytes (the placeholder the signing pass fills)
    // and its widget is invisible (a rectangle all 0 or all -10, flags 4);
    // else null.
    GADict GetUnsignedSignatureField() const;

private:
    void Drop() { tracked = GADict(); }

    GADoc doc;
    bool signatureSeen = false;
    bool auditSigningRequested = false;
    GADict tracked;
};

// The logger the audit-trail signature gives a document's sign parameters:
// a failure becomes user error 1201150 with detail 1201151 (no text) or
// 1201152 (the text).
std::shared_ptr<GODocSignParams::ErrorLogger> GpwMakeSignatureErrorLogger();
