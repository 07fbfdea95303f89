#include "certification/workflow/GpwtCertificateTool.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/core/GHashMap.h"
#include "base/io/GInStream.h"
#include "certification/sessions/GpwSession.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"

namespace {

// A registry key: the same document object and byte-equal ids.
struct ToolKey {
    GADoc doc;
    GBuffer id;
};

}  // namespace

template <>
struct GHashTraits<ToolKey> {
    static uint32_t Hash(const ToolKey& key) {
        const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.doc.GetImp()));
        const uint32_t h = key.id.Hash();
        return a ^ (a * 64u + h + a / 4u + 0x9E3779B9u);
    }
    static bool Equal(const ToolKey& x, const ToolKey& y) { return x.doc.IsSame(y.doc) && x.id == y.id; }
};

namespace {

using Registry = GHashMap<ToolKey, GpwtCertificateTool*>;

// Tools of documents on several threads register at once. A key holds its
// document, and only that document's thread adds or drops it.
std::mutex registryLock;

std::unique_ptr<Registry>& TheRegistry() {
    static std::unique_ptr<Registry> registry;
    return registry;
}

Registry& EnsureRegistry() {
    std::unique_ptr<Registry>& registry = TheRegistry();
    if (!registry) registry = std::make_unique<Registry>();
    return *registry;
}

// True when the text was not there and is set now.
bool SetTextWhenNew(GpwCertificate& certificate, const GString& text,
                    void (GpwCertificate::*get)(GString&) const,
                    void (GpwCertificate::*set)(const GString&)) {
    GString current;
    (certificate.*get)(current);
    if (current == text) return false;
    (certificate.*set)(text);
    return true;
}

}  // namespace

GpwCertificateIDException::GpwCertificateIDException(const GBuffer& certificateId)
    : GException(kCode), certificateId(certificateId) {}

GpwtCertificateTool::GpwtCertificateTool(GpwCertificate& certificate)
    : certificate(&certificate),
      certificateId(certificate.GetInstanceID()),
      document(certificate.GetDocument()) {
    std::lock_guard<std::mutex> held(registryLock);
    EnsureRegistry().Set(ToolKey{document, certificateId}, this);
}

GpwtCertificateTool::~GpwtCertificateTool() {
    // A newer tool of the same pair owns the entry now and keeps it.
    std::lock_guard<std::mutex> held(registryLock);
    std::unique_ptr<Registry>& registry = TheRegistry();
    if (!registry) return;
    const ToolKey key{document, certificateId};
    GpwtCertificateTool* const* entry = registry->Find(key);
    if (entry && *entry == this) registry->Remove(key);
}

void GpwtCertificateTool::SetType(const GpwCertificateID& type) {
    const GpwCertificateID& own = certificate->GetCertificateID();
    if (type.GetVersion() == own.GetVersion() && type.GetDescription() == own.GetDescription()) return;
    certificate->SetTypeVersion(type.GetVersion());
    certificate->SetTypeDescription(type.GetDescription());
    NotifyObservers();
}

void GpwtCertificateTool::SetStatement(const GString& text) {
    if (SetTextWhenNew(*certificate, text, &GpwCertificate::GetStatementDescription,
                       &GpwCertificate::SetStatementDescription))
        NotifyObservers();
}

void GpwtCertificateTool::SetZones(uint32_t categories) {
    if (GetZones() == categories) return;
    certificate->SetZones(categories);
    NotifyObservers();
}

void GpwtCertificateTool::SetState(GpwCertificateState state) {
    certificate->SetState(state);
    NotifyObservers();
}

void GpwtCertificateTool::SetStateDesc(const GString& text) {
    if (SetTextWhenNew(*certificate, text, &GpwCertificate::GetStateDescription,
                       &GpwCertificate::SetStateDescription))
        NotifyObservers();
}

void GpwtCertificateTool::SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) {
    certificate->SetData(key, value, type);
    NotifyObservers();
}

void GpwtCertificateTool::SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) {
    certificate->SetDataFromStream(key, std::move(stream));
    NotifyObservers();
}

void GpwtCertificateTool::RemoveData(const GName& key) {
    certificate->RemoveData(key);
    NotifyObservers();
}

void GpwtCertificateTool::SetDataInfo(const GString& description, const GBuffer& fingerprint) {
    certificate->SetDataDescription(description);
    certificate->SetFingerprint(fingerprint);
}

void GpwtCertificateTool::GetType(GpwCertificateID& type) const { type = certificate->GetCertificateID(); }

void GpwtCertificateTool::GetStatement(GString& text) const { certificate->GetStatementDescription(text); }

uint32_t GpwtCertificateTool::GetZones() const {
    uint32_t categories = 0;
    certificate->GetZones(categories);
    return categories;
}

GpwCertificateState GpwtCertificateTool::GetStatus(GpwSessionState& sessionState, bool& touched) const {
    const GpwSession* session = certificate->GetSession();
    sessionState = session ? session->GetState() : GpwSessionState::kInWorkflow;
    touched = certificate->IsTouched();
    return certificate->GetState();
}

void GpwtCertificateTool::GetStateDesc(GString& text) const { certificate->GetStateDescription(text); }

bool GpwtCertificateTool::HasData(const GName& key) const { return certificate->HasData(key); }

void GpwtCertificateTool::GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const {
    certificate->GetData(key, value, type);
}

void GpwtCertificateTool::GetDataInfo(GString& description, GBuffer& fingerprint) const {
    certificate->GetDataDescription(description);
    certificate->GetFingerprint(fingerprint);
}

GpwtCertificateTool* GpwtCertificateTool::Find(const GADoc& doc, const GBuffer& certificateId) {
    const ToolKey key{doc, certificateId};
    std::lock_guard<std::mutex> held(registryLock);
    GpwtCertificateTool* const* entry = EnsureRegistry().Find(key);
    return entry ? *entry : nullptr;
}

int32_t GpwtCertificateTool::GetRegisteredCount() {
    std::lock_guard<std::mutex> held(registryLock);
    const std::unique_ptr<Registry>& registry = TheRegistry();
    return registry ? registry->GetCount() : 0;
}

void GpwtCertificateTool::DeleteRegistry() {
    std::unique_ptr<Registry> gone;
    std::lock_guard<std::mutex> held(registryLock);
    gone = std::move(TheRegistry());
}

GpwtCertificateTool& GpwFindCertificateTool(const GADoc& doc, const GBuffer& certificateId) {
    GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
    GpwtCertificateTool* tool = GpwtCertificateTool::Find(doc, certificateId);
    if (!tool) throw GpwCertificateIDException(certificateId);
    return *tool;
}
