#include "certification/workflow/GpwAuditTrailSignature.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GUserMessage.h"
#include "base/io/GLocalizedString.h"
#include "certification/EncryptionLayer/GTrustStore.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwCoreLayer.h"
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
const GName kName("Name");

const GString& WorkflowFieldName() {
    static const GString name("Orvanta Preflight");
    return name;
}
const GString& OtherFieldName() {
    static const GString name("Preflight Audit Trail");
    return name;
}

constexpr std::array<int32_t, 4> kInvisible{-10, -10, -10, -10};
constexpr int64_t kLocatorWindow = 3000;

void ReportUserError(int32_t message, const GException& e) {
    GUserMessage::GetInstance()->ShowError(GLocalizedString(message).GetText(), e.GetFullMessageText());
}

// Suspends the facade's edit logging for the document while it lives.
class EditLoggingPause {
public:
    explicit EditLoggingPause(const GADoc& doc)
        : doc(doc), facade(GpwCertifyWorkflowInterface::GetInstance()) {
        if (facade) facade->SuspendEditLogging(doc);
    }
    ~EditLoggingPause() {
        if (facade) facade->ResumeEditLogging(doc);
    }
    EditLoggingPause(const EditLoggingPause&) = delete;
    EditLoggingPause& operator=(const EditLoggingPause&) = delete;

private:
    const GADoc& doc;
    GpwCertifyWorkflowInterface* facade;
};

using Candidates = GArray<GRef<GOInteractiveFormField>>;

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

GOSignatureField* AsAuditTrail(GOInteractiveFormField& field) {
    if (!IsSignatureField(field) || !GpwIsAuditTrailSignature(field)) return nullptr;
    return static_cast<GOSignatureField*>(&field);
}

// The bracketed span after key in window: offset of open, length to close.
void Locate(std::string_view window, int64_t base, std::string_view key, char open, char close,
            int64_t& offset, int64_t& length) {
    const size_t at = window.find(key);
    if (at == std::string_view::npos) return;
    const size_t from = window.find(open, at);
    if (from == std::string_view::npos) return;
    const size_t to = window.find(close, from);
    if (to == std::string_view::npos) return;
    offset = base + static_cast<int64_t>(from);
    length = static_cast<int64_t>(to - from + 1);
}

}  // namespace

bool GpwHasAuditTrailSignatureName(GOInteractiveFormField& field) {
    static const std::array<GString, 3> names{GString("Provenate PDF 2 Signature"),
                                              GString("Preflight Ticket Signature"),
                                              GString("Adobe Acrobat 9 Preflight")};
    const GAObject value = field.GetDict().Get(kV);
    if (!value.IsValid() || value.GetType() != kGADictType) return false;
    const GAObject name = GADict(value).Get(kName);
    if (!name.IsValid() || name.GetType() != kGAStringType) return false;
    GString text;
    GADecodeTextString(GAString(name).GetBytes(), text);
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool GpwIsAuditTrailSignature(GOInteractiveFormField& field) {
    const GString name = field.GetFullName();
    return name == WorkflowFieldName() || GpwHasAuditTrailSignatureName(field) || name == OtherFieldName();
}

bool GpwCompareAuditTrailCandidates(GOInteractiveFormField& a, GOInteractiveFormField& b) {
    const GString nameA = a.GetFullName();
    const GString nameB = b.GetFullName();
    const bool workflowA = nameA == WorkflowFieldName();
    if (workflowA != (nameB == WorkflowFieldName())) return workflowA;
    const bool acceptedA = GpwHasAuditTrailSignatureName(a);
    if (acceptedA != GpwHasAuditTrailSignatureName(b)) return acceptedA;
    return nameA == OtherFieldName() && !(nameB == OtherFieldName());
}

GRef<GOInteractiveFormField> GpwFindAuditTrailSignatureField(const GADoc& doc) {
    const auto sorted = SortedCandidates(doc);
    if (sorted.empty() || !AsAuditTrail(*sorted.front())) return GRef<GOInteractiveFormField>();
    return sorted.front();
}

GRef<GOInteractiveFormField> GpwGetAuditTrailSignatureField(const GADoc& doc) {
    GRef<GOInteractiveFormField> field = GpwFindAuditTrailSignatureField(doc);
    if (field) return field;
    EditLoggingPause pause(doc);
    try {
        GODigitalSignatureSupport::AddSignatureField(doc, WorkflowFieldName(), 0, kInvisible, GAObject());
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
    params.SetFieldName(field->GetFullName());
    params.SetErrorLogger(GpwMakeSignatureErrorLogger());
    params.SetKeyFileMustBePrivate(true);
    GPathName keyFile;
    GBuffer password;
    if (const GpwCoreLayer* layer = GpwCoreLayer::GetInstance())
        keyFile = layer->GetSigningKeyFile(mode == 1 ? GpwCoreLayer::kPreflightTicketKey
                                                     : GpwCoreLayer::kWorkflowKey);
    // Without a configured key the save fails with the missing file: nothing
    // is signed with a key the site did not provision.
    params.SetKeyFile(keyFile, GpwCoreLayer::GetInstance()
                                   ? GpwCoreLayer::GetInstance()->GetSigningKeyPassword()
                                   : GBuffer());
    document.SetSignatureParams(std::move(params));
}

GRef<GOInteractiveFormField> GpwFindAuditTrailSignature(const GADoc& doc, int32_t& status) {
    status = 0;
    try {
        // Slots of statuses 1, 0, 2 and -1, in order of preference.
        constexpr std::array<int32_t, 4> kOrder{1, 0, 2, -1};
        std::array<GRef<GOInteractiveFormField>, 4> slots;
        for (const GRef<GOInteractiveFormField>& candidate : SortedCandidates(doc)) {
            GOSignatureField* field = AsAuditTrail(*candidate);
            if (!field) continue;
            const int32_t got = field->GetStatus();
            const auto slot = std::find(kOrder.begin(), kOrder.end(), got);
            if (slot == kOrder.end()) continue;
            slots[static_cast<size_t>(slot - kOrder.begin())] = candidate;
            if (got == 1) break;
        }
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) {
                status = kOrder[i];
                return slots[i];
            }
    } catch (const GAException&) {
        status = 0;
    }
    return GRef<GOInteractiveFormField>();
}

void GpwRemoveAuditTrailSignature(const GADoc& doc) {
    EditLoggingPause pause(doc);
    try {
        GODigitalSignatureSupport::RemoveSignatureField(doc, WorkflowFieldName());
    } catch (const GException& e) {
        ReportUserError(1201156, e);
    }
}

GpwAuditTrailState GpwGetAuditTrailState(const GADoc& doc, const GTrustStore* trust) {
    if (!trust && GpwCoreLayer::GetInstance()) trust = &GpwCoreLayer::GetInstance()->GetAuditTrailTrust();
    int32_t status = 0;
    const GRef<GOInteractiveFormField> found = GpwFindAuditTrailSignature(doc, status);
    if (!found) return GpwAuditTrailState::kNone;
    GOSignatureCheck check;
    try {
        status = static_cast<GOSignatureField&>(*found).GetStatus(check, trust);
    } catch (const GException&) {
        return GpwAuditTrailState::kNotSigned;
    }
    switch (status) {
        case GOSignatureField::kCoversRevision:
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

void GpwLocateSignaturePlaceholders(const GADict& fieldDict, int64_t& contentsOffset, int64_t& contentsLength,
                                    int64_t& byteRangeOffset, int64_t& byteRangeLength) {
    const GAObject value = fieldDict.Get(kV);
    if (!value.IsValid() || value.GetType() != kGADictType) return;
    const GADoc doc = fieldDict.GetDoc();
    const int64_t base = doc.GetObjectOffset(value);
    GAPDFFile* file = doc.GetFile();
    if (base < 0 || !file) return;
    const int64_t kept = file->GetPosition();
    file->SetPosition(base);
    GBuffer bytes;
    const int32_t got = file->Read(bytes, static_cast<int32_t>(kLocatorWindow));
    file->SetPosition(kept);
    if (got <= 0) return;
    const std::string_view window(bytes.GetData(), static_cast<size_t>(std::min(got, bytes.GetLength())));
    Locate(window, base, "/Contents", '<', '>', contentsOffset, contentsLength);
    Locate(window, base, "/ByteRange", '[', ']', byteRangeOffset, byteRangeLength);
}
