#pragma once

#include <cstdint>

#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwAuditTrailField.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GODocument;
class GTrustStore;

// The one invisible signature that seals a workflow document as it was
// last saved. The workflow makes and removes the field "Orvanta Preflight";
// a field named "Preflight Audit Trail", or one whose signature Name is one
// of three known names, is still found when reading older files.
//
// Signing is done by the document's next save with the PKCS#12 key file and
// password of the core layer's settings (nothing is built in); the save
// refuses a key file that others may read or write. A failed signing is a
// failed save (it throws) and user error 1201150.

// The strict "before" of the candidates.
bool GpwCompareAuditTrailCandidates(GOInteractiveFormField& a, GOInteractiveFormField& b);

// The first sorted "Sig" field when it is the audit trail; else null.
GRef<GOInteractiveFormField> GpwFindAuditTrailSignatureField(const GADoc& doc);
// The same, adding an invisible field on the first page when there is none
// (user error 1201154 and null when that fails).
GRef<GOInteractiveFormField> GpwGetAuditTrailSignatureField(const GADoc& doc);
// Has the next save of document sign the audit-trail field; mode 1 takes
// the proof-of-preflight key file, any other the workflow's.
void GpwSignAuditTrail(GODocument& document, int32_t mode);
// The best audit-trail candidate and its signature status: 1, then 0, 2
// and any other, in that order of preference; null and 0 for none.
GRef<GOInteractiveFormField> GpwFindAuditTrailSignature(const GADoc& doc, int32_t& status);
// The last top-level "Orvanta Preflight" field and its widgets go (user
// error 1201156 when that fails).
void GpwRemoveAuditTrailSignature(const GADoc& doc);

// What the audit trail of a saved file says.
enum class GpwAuditTrailState : int32_t {
    kNone,           // no audit-trail field
    kValid,          // intact over the whole file, by a trusted signer
    kUntrusted,      // intact over the whole file, by a signer nobody trusts
    kUpdatedAfter,   // intact, but the file was updated after signing
    kDoesNotVerify,  // the bytes signed were changed
    kNotSigned,      // no complete signature
};
// Trust comes from the given store, or else the core layer's.
GpwAuditTrailState GpwGetAuditTrailState(const GADoc& doc, const GTrustStore* trust = nullptr);
// Only kValid.
bool GpwHasValidAuditTrailSignature(const GADoc& doc);

// The file positions of a signature value's Contents string (both angle
// brackets) and ByteRange array (both brackets), searched within the
// 3,000 bytes from the value's object in the saved file; a pair not found
// there is left as it was.
void GpwLocateSignaturePlaceholders(const GADict& fieldDict, int64_t& contentsOffset, int64_t& contentsLength,
                                    int64_t& byteRangeOffset, int64_t& byteRangeLength);
