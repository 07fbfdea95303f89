/*
 * Finds, creates, prepares, removes and judges the audit trail signature of a document. The
 * lookups share one sorted list of signature fields, and a field counts only if it also passes the
 * audit trail test. Signing here means handing parameters to the document; the signature itself is
 * made by the save that follows. The state query picks a field first and then checks it again
 * against a trust store. The last function finds the byte positions of a signature's Contents and
 * ByteRange in the file.
 */
#include "certification/workflow/GpwAuditTrailSignature.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GSecretBuffer.h"
#include "base/core/GUserMessage.h"
#include "base/io/GLocalizedString.h"
#include "base/pki/GTrustStore.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostSigningSettings.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "pdf/color/GODigitalSignatureSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectType.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kV("V");

const GString& WorkflowFieldName() { return GpwAuditTrailFieldName(); }
const GString& OtherFieldName() { return GpwLegacyAuditTrailFieldName(); }

constexpr std::array<int32_t, 4> kInvisible{-10, -10, -10, -10};
constexpr int64_t kLocatorWindow = 3000;

void ReportUserError(int32_t message, const GException& e) {
    GUserMessage::GetInstance()->ShowError(GLocalizedString(message).GetText(), e.GetFullMessageText());
}

// Suspends the facade's edit logging for the document while it lives.
class EditLoggingPause {
public:
    // Without a facade instance both constructor and destructor do nothing.
    explicit EditLoggingPause(const GADoc& doc)
        : doc(doc), facade(GpwCertifyWorkflowInterface::GetInstance()) {
        if (facade) facade->SuspendEditLogging(doc);
    }
    // Running in the destructor, this resumes logging on normal returns and when an exception
    // leaves the scope.
    ~EditLoggingPause() {
        if (facade) facade->ResumeEditLogging(doc);
    }
    // A copy would resume logging a second time for one suspension.
    EditLoggingPause(const EditLoggingPause&) = delete;
    EditLoggingPause& operator=(const EditLoggingPause&) = delete;

private:
    // Held by reference, so the document handle must outlive the pause.
    const GADoc& doc;
    GpwCertifyWorkflowInterface* facade;
};

using Candidates = GArray<GRef<GOInteractiveFormField>>;

// The fields are copied into a vector so that std::sort can order them, best candidate first.
// Fields that compare equal come in no fixed order.
std::vector<GRef<GOInteractiveFormField>> SortedCandidates(const GADoc& doc) {
    Candidates found;
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->FindFields(
        GOSignatureField::GetTypeName(), GOInteractiveFormManager::kTerminalFields, found);
    std::vector<GRef<GOInteractiveFormField>> sorted;
    for (int32_t i = 0; i < found.GetCount(); ++i) sorted.push_back(found[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const GRef<GOInteractiveFormField>& a, const GRef<GOInteractiveFormField>& b) {
                  return GpwCompareAuditTrailCandidates(*a, *b);
              });
    return sorted;
}

bool IsSignatureField(GOInteractiveFormField& field) {
    return field.GetKindSet().Intersects(GOSignatureField::GetKind());
}

// The kind test must come before the cast, which is only valid for a real signature field. Null
// means the field is no audit trail signature.
GOSignatureField* AsAuditTrail(GOInteractiveFormField& field) {
    if (!IsSignatureField(field) || !GpwIsAuditTrailSignature(field)) return nullptr;
    return static_cast<GOSignatureField*>(&field);
}

// The bytes of a signature value in its saved file: the key and its
// opening bracket must lie in the first window; a closing bracket may lie
// further on (a Contents string of a 4096-bit chain is longer than the
// window), read on demand up to a bound.
class ValueBytes {
public:
    ValueBytes(GAPDFFile& file, int64_t base) : file(file), base(base) { Extend(kLocatorWindow); }

    // Leaves offset and length as they were when the key or a bracket is not found, so the caller
    // must set them to a recognizable value beforehand.
    void Locate(std::string_view key, char open, char close, int64_t& offset, int64_t& length) {
        // The window stays at the first 3000 bytes even after an earlier call has read more, so a
        // key is not picked up from whatever follows further on in the file.
        const size_t window = std::min(bytes.size(), static_cast<size_t>(kLocatorWindow));
        const size_t at = std::string_view(bytes).substr(0, window).find(key);
        if (at == std::string::npos) return;
        const size_t from = std::string_view(bytes).substr(0, window).find(open, at);
        if (from == std::string::npos) return;
        // The search starts at the opening bracket and covers all bytes read so far; each further
        // chunk is followed by a new search from the same place.
        size_t to = bytes.find(close, from);
        while (to == std::string::npos && Extend(kChunk)) to = bytes.find(close, from);
        if (to == std::string::npos) return;
        // The offset counts from the start of the file and the length includes both brackets. With
        // base 1000 and "<00ff>" at index 40, the results are 1040 and 6.
        offset = base + static_cast<int64_t>(from);
        length = static_cast<int64_t>(to - from + 1);
    }

private:
    static constexpr int32_t kChunk = 65536;
    static constexpr size_t kMaxBytes = 1 << 20;

    // Reads up to count more bytes; false when none came.
    bool Extend(int64_t count) {
        // The bound is tested before reading, so the last chunk may pass it. With full reads the
        // buffer grows from 3000 by 65536 at a time and stops at 1051576 bytes, a little over 1 <<
        // 20.
        if (bytes.size() >= kMaxBytes) return false;
        // The file object is shared with the document, so its read position is put back after the
        // read, also when nothing came.
        const int64_t kept = file.GetPosition();
        file.SetPosition(base + static_cast<int64_t>(bytes.size()));
        GBuffer more;
        const int32_t got = file.Read(more, static_cast<int32_t>(count));
        file.SetPosition(kept);
        if (got <= 0) return false;
        bytes.append(more.GetData(), static_cast<size_t>(std::min(got, more.GetLength())));
        return true;
    }

    GAPDFFile& file;
    const int64_t base;
    std::string bytes;
};

}  // namespace

// Ranks by three tests in turn: the workflow field name, then an accepted signature name, then the
// legacy field name. A test decides only when the two fields differ in it. Two equal fields give
// false in both directions, which std::sort requires.
bool GpwCompareAuditTrailCandidates(GOInteractiveFormField& a, GOInteractiveFormField& b) {
    const GString nameA = a.GetFullName();
    const GString nameB = b.GetFullName();
    const bool workflowA = nameA == WorkflowFieldName();
    if (workflowA != (nameB == WorkflowFieldName())) return workflowA;
    const bool acceptedA = GpwHasAuditTrailSignatureName(a);
    if (acceptedA != GpwHasAuditTrailSignatureName(b)) return acceptedA;
    return nameA == OtherFieldName() && !(nameB == OtherFieldName());
}

// Only the best-ranked field is tested. If it is no audit trail signature the result is null, even
// if a lower one would pass; GpwFindAuditTrailSignature looks through them all.
GRef<GOInteractiveFormField> GpwFindAuditTrailSignatureField(const GADoc& doc) {
    const auto sorted = SortedCandidates(doc);
    if (sorted.empty() || !AsAuditTrail(*sorted.front())) return GRef<GOInteractiveFormField>();
    return sorted.front();
}

GRef<GOInteractiveFormField> GpwGetAuditTrailSignatureField(const GADoc& doc) {
    GRef<GOInteractiveFormField> field = GpwFindAuditTrailSignatureField(doc);
    if (field) return field;
    // Started only once a field has to be added, so finding an existing one leaves edit logging
    // alone.
    EditLoggingPause pause(doc);
    try {
        GODigitalSignatureSupport::AddSignatureField(doc, WorkflowFieldName(), 0, kInvisible, GAObject());
        // Searched again rather than assumed, so the new field must pass the same ranking and test
        // as an existing one; the result can still be null.
        return GpwFindAuditTrailSignatureField(doc);
    } catch (const GException& e) {
        ReportUserError(1201154, e);
        return GRef<GOInteractiveFormField>();
    }
}

void GpwSignAuditTrail(GODocument& document, int32_t mode) {
    const GRef<GOInteractiveFormField> field = GpwGetAuditTrailSignatureField(document.GetGADoc());
    if (!field) return;
    GODocSignParams params;
    // The name comes from the field that was found, which need not carry the workflow name.
    params.SetFieldName(field->GetFullName());
    params.SetErrorLogger(GpwMakeSignatureErrorLogger());
    params.SetKeyFileMustBePrivate(true);
    GPathName keyFile;
    GBuffer password;
    // The core layer's settings win when there is one; the host settings are the fallback. In both
    // cases mode 1 selects one key and every other mode the workflow key or number 0.
    if (const GpwCoreLayer* layer = GpwCoreLayer::GetInstance()) {
        keyFile = layer->GetSigningKeyFile(mode == 1 ? GpwCoreLayer::kPreflightTicketKey
                                                     : GpwCoreLayer::kWorkflowKey);
        password = layer->GetSigningKeyPassword();
    } else {
        keyFile = GpwHostSigningSettings::GetKeyFile(mode == 1 ? 1 : 0);
        password = GpwHostSigningSettings::GetPassword();
    }
    // Without a configured key the save fails with the missing file: nothing
    // is signed with a key the site did not provision.
    params.SetKeyFile(keyFile, password);
    // Has to stay after SetKeyFile, which still needs the password.
    GWipeBuffer(password);
    document.SetSignatureParams(std::move(params));
}

GRef<GOInteractiveFormField> GpwFindAuditTrailSignature(const GADoc& doc, int32_t& status) {
    // Status 0 is also a status a found field can have, so callers must test the returned
    // reference to learn whether there was one.
    status = 0;
    try {
        // Slots of statuses 1, 0, 2 and -1, in order of preference.
        constexpr std::array<int32_t, 4> kOrder{1, 0, 2, -1};
        // One slot per status, at the index the status has in kOrder.
        std::array<GRef<GOInteractiveFormField>, 4> slots;
        for (const GRef<GOInteractiveFormField>& candidate : SortedCandidates(doc)) {
            GOSignatureField* field = AsAuditTrail(*candidate);
            if (!field) continue;
            const int32_t got = field->GetStatus();
            const auto slot = std::find(kOrder.begin(), kOrder.end(), got);
            // Fields with a status outside the four are passed over.
            if (slot == kOrder.end()) continue;
            // A later field replaces an earlier one of the same status, except for status 1, which
            // ends the loop. Statuses 2, 0, 0 in sorted order fill slot 2 with the first field and
            // slot 1 with the third, and the third is returned with status 0.
            slots[static_cast<size_t>(slot - kOrder.begin())] = candidate;
            if (got == 1) break;
        }
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) {
                status = kOrder[i];
                return slots[i];
            }
    } catch (const GAException&) {
        // A GAException from one field ends the whole search, and the slots filled before it are
        // dropped.
        status = 0;
    }
    return GRef<GOInteractiveFormField>();
}

void GpwRemoveAuditTrailSignature(const GADoc& doc) {
    EditLoggingPause pause(doc);
    try {
        // Removes by the workflow name alone; a field under the legacy name is not addressed here.
        GODigitalSignatureSupport::RemoveSignatureField(doc, WorkflowFieldName());
    } catch (const GException& e) {
        ReportUserError(1201156, e);
    }
}

GpwAuditTrailState GpwGetAuditTrailState(const GADoc& doc, const GTrustStore* trust) {
    // Declared outside the if because trust may point to it until the check below is done.
    GTrustStore configured;
    if (!trust) {
        configured = GpwCoreLayer::GetInstance() ? GpwCoreLayer::GetInstance()->GetAuditTrailTrust()
                                                 : GpwHostSigningSettings::GetTrust();
        trust = &configured;
    }
    int32_t status = 0;
    GRef<GOInteractiveFormField> found = GpwFindAuditTrailSignature(doc, status);
    // A signature that does not verify has no slot of its own there: the
    // first candidate then tells.
    if (!found) found = GpwFindAuditTrailSignatureField(doc);
    if (!found) return GpwAuditTrailState::kNone;
    GOSignatureCheck check;
    try {
        // This second check replaces the status found above, now with the trust store and the
        // details in check. The cast holds because both lookups return only fields that passed
        // AsAuditTrail.
        status = static_cast<GOSignatureField&>(*found).GetStatus(check, trust);
    } catch (const GException&) {
        // A check that throws is reported like an unsigned field, not passed on to the caller.
        return GpwAuditTrailState::kNotSigned;
    }
    switch (status) {
        case GOSignatureField::kCoversRevision:
            // Covering the revision is not enough for kValid: the signer must also be trusted by
            // the given or configured store.
            return check.trusted ? GpwAuditTrailState::kValid : GpwAuditTrailState::kUntrusted;
        case GOSignatureField::kUpdatedAfter:
            return GpwAuditTrailState::kUpdatedAfter;
        case GOSignatureField::kDoesNotVerify:
            return GpwAuditTrailState::kDoesNotVerify;
        default:
            return GpwAuditTrailState::kNotSigned;
    }
}

bool GpwHasValidAuditTrailSignature(const GADoc& doc) {
    return GpwGetAuditTrailState(doc) == GpwAuditTrailState::kValid;
}

// Works on the bytes of the saved file, since positions cannot be read from the objects in memory.
// Each offset and length pair is written only if its entry is found, and every early return leaves
// all four as the caller set them.
void GpwLocateSignaturePlaceholders(const GADict& fieldDict, int64_t& contentsOffset, int64_t& contentsLength,
                                    int64_t& byteRangeOffset, int64_t& byteRangeLength) {
    const GAObject signature = fieldDict.Get(kV);
    if (!signature.IsValid() || signature.GetType() != kGADictType) return;
    const GADoc doc = fieldDict.GetDoc();
    // A direct value is written inside the field's own object.
    const GAObject holder = signature.IsIndirect() ? signature : GAObject(fieldDict);
    // If neither the value nor the field is an indirect object, there is no object offset to start
    // from.
    if (!holder.IsIndirect()) return;
    const int64_t base = doc.GetObjectOffset(holder);
    GAPDFFile* file = doc.GetFile();
    if (base <= 0 || !file) return;
    ValueBytes value(*file, base);
    // Each entry is looked up on its own, so one that is missing does not keep the other from
    // being found.
    value.Locate("/Contents", '<', '>', contentsOffset, contentsLength);
    value.Locate("/ByteRange", '[', ']', byteRangeOffset, byteRangeLength);
}
