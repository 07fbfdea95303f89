#include "certification/workflow/GpwtProvenateDocumentTool.h"

#include <stdexcept>
#include <utility>

#include "base/core/GTraceSettings.h"
#include "base/io/GPrefManager.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwClientMessage.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "certification/workflow/GpwtDocumentSessionsImp.h"
#include "pdf/native/GADocSignals.h"

namespace GpwtProvenatePrefs {
const char* const kGroup = "ProvenatePDF";
const char* const kWriteVersion1 = "WriteProvenatePDF1";
const char* const kWriteVersion2 = "WriteProvenatePDF2";
}  // namespace GpwtProvenatePrefs

namespace {

bool IsOn(const char* key) {
    const GBuffer group(GpwtProvenatePrefs::kGroup);
    const GBuffer name(key);
    return !GPrefManager::Find(group, name) || GPrefManager::GetString(group, name) == GString("true");
}

GpwtDocumentSessionsMaker& Maker() {
    static GpwtDocumentSessionsMaker maker;
    return maker;
}

void WarnRecordingNothing() {
    try {
        if (GTraceSettings* settings = GTraceSettings::GetInstance())
            settings->Trace(GBuffer(GpwtProvenatePrefs::kGroup),
                            GTraceLocation{__FILE__, "GpwtProvenateDocumentTool", __LINE__},
                            GBuffer("WriteProvenatePDF1 and WriteProvenatePDF2 are both false: "
                                    "no certification data is recorded"));
    } catch (...) {
        // A warning that cannot be written does not stop the document.
    }
}

GpwCertifyWorkflowInterface* Facade() { return GpwCertifyWorkflowInterface::GetInstance(); }

GpwCertificateTypeHandler* HandlerOf(const GpwCertificate& certificate) {
    return GpwCertificateTypeRegistry::GetHandler(certificate.GetCertificateID().GetTypeId());
}

}  // namespace

uint32_t GpwtProvenateRecordingMode() {
    return (IsOn(GpwtProvenatePrefs::kWriteVersion1) ? 1u : 0u) |
           (IsOn(GpwtProvenatePrefs::kWriteVersion2) ? 2u : 0u);
}

GpwtDocumentSessions::~GpwtDocumentSessions() = default;

GpwtProvenateDocumentListener::~GpwtProvenateDocumentListener() = default;

void GpwtProvenateDocumentTool::SetSessionsMaker(GpwtDocumentSessionsMaker maker) {
    Maker() = std::move(maker);
}

GpwtProvenateDocumentTool::GpwtProvenateDocumentTool(const GADoc& doc) : document(doc) {
    const uint32_t mode = GpwtProvenateRecordingMode();
    if (mode == 0) {
        WarnRecordingNothing();
        return;
    }
    sessions = Maker() ? Maker()(document, mode) : GpwtMakeManagerSessions(document, mode);
    if (!sessions) return;
    try {
        sessions->GetSubject().Attach(this, 0);
        BuildTools();
    } catch (...) {
        DeleteTools();
        sessions->GetSubject().Detach(this);
        throw;
    }
}

GpwtProvenateDocumentTool::~GpwtProvenateDocumentTool() {
    DeleteTools();
    if (sessions) sessions->GetSubject().Detach(this);
    sessions.reset();
}

GpwSessionManager* GpwtProvenateDocumentTool::GetSessionManager() const {
    return sessions ? sessions->GetManager() : nullptr;
}

bool GpwtProvenateDocumentTool::HasCertificationData(bool useCache) const {
    return sessions && sessions->HasCertificationData(useCache);
}

void GpwtProvenateDocumentTool::GetCertificates(std::vector<GpwCertificate*>& out) const {
    out.clear();
    if (HasCertificationData(true)) sessions->GetCertificates(out);
}

void GpwtProvenateDocumentTool::BuildTools() {
    std::vector<GpwCertificate*> certificates;
    GetCertificates(certificates);
    for (GpwCertificate* certificate : certificates) {
        tools.Append(std::make_unique<GpwtCertificateTool>(*certificate));
        tools[tools.GetCount() - 1]->Attach(this, 0);
    }
}

void GpwtProvenateDocumentTool::DeleteTools() {
    while (!tools.IsEmpty()) {
        std::unique_ptr<GpwtCertificateTool> tool = std::move(tools[tools.GetCount() - 1]);
        tools.RemoveLast();
        tool->Detach(this);
    }
}

void GpwtProvenateDocumentTool::EnsureIndex(int32_t index) const {
    if (index < 0 || index >= tools.GetCount()) throw std::out_of_range("certificate index");
}

void GpwtProvenateDocumentTool::RestartSession() {
    if (!sessions) return;
    NotifyDocumentChanged(1);
    sessions->RestartActiveSession();
    NotifyDocumentChanged(0);
}

void GpwtProvenateDocumentTool::RemoveCertification() {
    if (!sessions) return;
    if (HasCertificationData(false)) {
        for (int32_t i = tools.GetCount(); i-- > 0;) {
            if (i < tools.GetCount()) RemoveCertificateAt(i);
        }
    }
    sessions->RemoveCertification();
    NotifyDocumentChanged(0);
}

int32_t GpwtProvenateDocumentTool::AddCertificate(const GBuffer& typeId) {
    const GpwCertificateID* type = GpwCertificateTypeRegistry::FindRecord(typeId);
    if (!type || !sessions || !sessions->HasActiveSession()) return -1;
    std::unique_ptr<GpwCertificateInSession> certificate = sessions->MakeCertificate(*type);
    if (!certificate) return -1;
    auto tool = std::make_unique<GpwtCertificateTool>(*certificate);
    GpwCertificateTypeHandler* handler = GpwCertificateTypeRegistry::GetHandler(typeId);
    if (handler && !handler->AcceptCertificate(document, tool->GetCertificateId())) {
        tool.reset();
        return -1;
    }
    sessions->AddCertificate(std::move(certificate));
    GpwtCertificateTool* added = tool.get();
    tools.Append(std::move(tool));
    added->Attach(this, 0);
    NotifyCertificateChanged(kAdded, *added->GetCertificate());
    return static_cast<int32_t>(sessions->GetCertificateCount()) - 1;
}

void GpwtProvenateDocumentTool::RemoveCertificateAt(int32_t index) {
    EnsureIndex(index);
    std::unique_ptr<GpwtCertificateTool> tool = std::move(tools[index]);
    tools.RemoveAt(index);
    tool->Detach(this);
    try {
        sessions->RemoveCertificate(static_cast<size_t>(index));
    } catch (...) {
        tools.InsertAt(index, std::move(tool));
        tools[index]->Attach(this, 0);
        throw;
    }
    NotifyCertificateChanged(kRemoved, *tool->GetCertificate());
}

bool GpwtProvenateDocumentTool::TouchCategories(uint32_t categories) {
    if (!sessions || !sessions->HasActiveSession() || !sessions->TouchZones(categories)) return false;
    NotifyDocumentChanged(0);
    return true;
}

void GpwtProvenateDocumentTool::MoveCertificate(int32_t index, int32_t newIndex) {
    EnsureIndex(index);
    const size_t target =
        sessions->MoveCertificate(static_cast<size_t>(index), static_cast<int64_t>(newIndex) - index);
    std::unique_ptr<GpwtCertificateTool> tool = std::move(tools[index]);
    tools.RemoveAt(index);
    tools.InsertAt(static_cast<int32_t>(target), std::move(tool));
    NotifyDocumentChanged(0);
}

int32_t GpwtProvenateDocumentTool::IndexOfCertificate(const GpwCertificate* certificate) const {
    for (int32_t i = 0; i < tools.GetCount(); ++i) {
        if (tools[i]->GetCertificate() == certificate) return i;
    }
    return -1;
}

GpwtCertificateTool* GpwtProvenateDocumentTool::GetCertificateTool(int32_t index) const {
    return index >= 0 && index < tools.GetCount() ? tools[index].get() : nullptr;
}

GpwCertificateState GpwtProvenateDocumentTool::GetCertificateState(int32_t index) const {
    EnsureIndex(index);
    return tools[index]->GetCertificate()->GetState();
}

void GpwtProvenateDocumentTool::ListCertificateTypes(std::vector<const GpwCertificateID*>& out) const {
    out.clear();
    GpwCertificateTypeRegistry::List(out, false);
}

int32_t GpwtProvenateDocumentTool::CheckCertificate(int32_t index) {
    EnsureIndex(index);
    GpwtCertificateTool& tool = *tools[index];
    GpwCertificateTypeHandler* handler = HandlerOf(*tool.GetCertificate());
    return handler ? handler->CheckCertificate(document, tool.GetCertificateId()) : 0;
}

int32_t GpwtProvenateDocumentTool::RecheckCertificate(int32_t index, int32_t flag) {
    EnsureIndex(index);
    GpwtCertificateTool& tool = *tools[index];
    if (flag == 0 && tool.GetCertificate()->GetState() == GpwCertificateState::kSuccess)
        return static_cast<int32_t>(GpwCertificateState::kSuccess);
    GpwCertificateTypeHandler* handler = HandlerOf(*tool.GetCertificate());
    return handler ? handler->RecheckCertificate(document, tool.GetCertificateId()) : 0;
}

int32_t GpwtProvenateDocumentTool::RecheckAllCertificates() {
    int32_t result = 0;
    GArrayIterator<std::unique_ptr<GpwtCertificateTool>> it(tools);
    while (it.Next()) {
        GpwtCertificateTool& tool = *it.Get();
        GpwCertificateTypeHandler* handler = HandlerOf(*tool.GetCertificate());
        if (!handler || tool.GetCertificate()->GetState() == GpwCertificateState::kSuccess) continue;
        result = handler->RecheckCertificate(document, tool.GetCertificateId());
    }
    return result;
}

void GpwtProvenateDocumentTool::NotifyDocumentChanged(int32_t value) {
    {
        GArrayIterator<GpwtProvenateDocumentListener*> it(listeners);
        GpwtProvenateDocumentListener* listener = nullptr;
        while (it.Next(listener)) listener->DocumentChanged(*this, value);
    }
    if (GpwCertifyWorkflowInterface* facade = Facade()) {
        const GpwClientMessageCertDoc message(document, kGpwDocumentChanged);
        facade->NotifyAllClientListeners(message);
    }
}

void GpwtProvenateDocumentTool::NotifyCertificateChanged(int32_t kind, GpwCertificate& certificate) {
    // Taken first: a listener may change the certificate.
    const GBuffer id = certificate.GetInstanceID();
    const GBuffer typeId = certificate.GetCertificateID().GetTypeId();
    const GADoc own = certificate.GetDocument();
    {
        GArrayIterator<GpwtProvenateDocumentListener*> it(listeners);
        GpwtProvenateDocumentListener* listener = nullptr;
        while (it.Next(listener)) listener->CertificateChanged(*this, kind, certificate);
    }
    std::unique_ptr<GpwClientMessage> message;
    if (kind == kAdded)
        message = std::make_unique<GpwClientMessageAddedCertificate>(document, id);
    else if (kind == kRemoved)
        message = std::make_unique<GpwClientMessageRemovedCertificate>(document, id);
    else if (kind == kModified)
        message = std::make_unique<GpwClientMessageModifiedCertificate>(own, id);
    GpwCertifyWorkflowInterface* facade = Facade();
    if (message && facade) facade->NotifyClientListeners(typeId, *message);
}

void GpwtProvenateDocumentTool::AddListener(GpwtProvenateDocumentListener* listener) {
    if (listener) listeners.Append(listener);
}

void GpwtProvenateDocumentTool::RemoveListener(GpwtProvenateDocumentListener* listener) {
    listeners.Remove(listener);
}

void GpwtProvenateDocumentTool::Update(Subject* subject) {
    for (int32_t i = 0; i < tools.GetCount(); ++i) {
        if (tools[i].get() == subject) {
            CertificateChanged(*tools[i]);
            return;
        }
    }
}

void GpwtProvenateDocumentTool::Update(Subject* subject, int32_t aspect) {
    (void)aspect;
    if (sessions && subject == &sessions->GetSubject()) {
        SessionsChanged();
        return;
    }
    Update(subject);
}

void GpwtProvenateDocumentTool::CertificateChanged(GpwtCertificateTool& tool) {
    NotifyCertificateChanged(kModified, *tool.GetCertificate());
}

void GpwtProvenateDocumentTool::SessionsChanged() {
    DeleteTools();
    BuildTools();
    NotifyDocumentChanged(0);
}

// ---------------------------------------------------------------------------

namespace {

std::unique_ptr<GpwtProvenateDocumentToolManager>& TheManager() {
    static std::unique_ptr<GpwtProvenateDocumentToolManager> manager;
    return manager;
}

const void* KeyOf(const GADoc& doc) { return doc.GetImp(); }

// Guards the slot: the first use on any thread makes the manager.
std::mutex& ManagerLock() {
    static std::mutex managerLock;
    return managerLock;
}

}  // namespace

GpwtProvenateDocumentToolManager::GpwtProvenateDocumentToolManager() {
    Connect(GADocSignal::kWillClose);
    Connect(GADocSignal::kDidClose);
}

GpwtProvenateDocumentToolManager::~GpwtProvenateDocumentToolManager() {
    closing.RemoveAll();
    // Out of the table first, so that a tool going away finds none.
    std::vector<std::unique_ptr<GpwtProvenateDocumentTool>> gone;
    documentTools.ForEach([&](const void*, Entry& entry) { gone.push_back(std::move(entry.tool)); });
    documentTools.RemoveAll();
    while (!gone.empty()) gone.pop_back();
}

GpwtProvenateDocumentToolManager& GpwtProvenateDocumentToolManager::Instance() {
    std::lock_guard<std::mutex> held(ManagerLock());
    std::unique_ptr<GpwtProvenateDocumentToolManager>& manager = TheManager();
    if (!manager) manager = std::make_unique<GpwtProvenateDocumentToolManager>();
    return *manager;
}

bool GpwtProvenateDocumentToolManager::HasInstance() {
    std::lock_guard<std::mutex> held(ManagerLock());
    return TheManager() != nullptr;
}

void GpwtProvenateDocumentToolManager::DeleteInstance() {
    std::unique_ptr<GpwtProvenateDocumentToolManager> gone;
    {
        std::lock_guard<std::mutex> held(ManagerLock());
        gone = std::move(TheManager());
    }
}

GpwtProvenateDocumentTool* GpwtProvenateDocumentToolManager::GetTool(const GADoc& doc) {
    if (!doc.GetImp()) return nullptr;
    const void* key = KeyOf(doc);
    {
        std::lock_guard<std::mutex> held(lock);
        if (const Entry* entry = documentTools.Find(key)) return entry->tool.get();
        // A tool being made for the document is not there yet: none meanwhile.
        if (closing.Contains(key) || making.Contains(key)) return nullptr;
        making.Set(key, doc);
    }
    std::unique_ptr<GpwtProvenateDocumentTool> tool;
    try {
        tool = std::make_unique<GpwtProvenateDocumentTool>(doc);
    } catch (...) {
        std::lock_guard<std::mutex> held(lock);
        making.Remove(key);
        throw;
    }
    GpwtProvenateDocumentTool* made = tool.get();
    std::lock_guard<std::mutex> held(lock);
    making.Remove(key);
    documentTools.Set(key, Entry{doc, std::move(tool)});
    return made;
}

GpwtProvenateDocumentTool* GpwtProvenateDocumentToolManager::FindTool(const GADoc& doc) const {
    std::lock_guard<std::mutex> held(lock);
    const Entry* entry = documentTools.Find(KeyOf(doc));
    return entry ? entry->tool.get() : nullptr;
}

bool GpwtProvenateDocumentToolManager::IsClosing(const GADoc& doc) const {
    std::lock_guard<std::mutex> held(lock);
    return closing.Contains(KeyOf(doc));
}

int32_t GpwtProvenateDocumentToolManager::GetToolCount() const {
    std::lock_guard<std::mutex> held(lock);
    return documentTools.GetCount();
}

void GpwtProvenateDocumentToolManager::Receive(int32_t id, const GADoc& doc) {
    if (!doc.GetImp()) return;
    const void* key = KeyOf(doc);
    // The tool goes after the lock: its end may ask the manager.
    std::unique_ptr<GpwtProvenateDocumentTool> tool;
    std::lock_guard<std::mutex> held(lock);
    if (id == GADocSignal::kWillClose) {
        closing.Set(key, doc);
        Entry* entry = documentTools.Find(key);
        if (!entry) return;
        tool = std::move(entry->tool);
        documentTools.Remove(key);
    } else if (id == GADocSignal::kDidClose) {
        closing.Remove(key);
    }
}
