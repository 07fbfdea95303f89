#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"

#include <algorithm>

#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwReportTexts.h"
#include "certification/workflow/GpwSharedEditing.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "certification/workflow/GpwtSharedEditingCoreImp.h"

// One key's listeners. A walk registers its cursor (the index of the next
// listener to call) so that a removal before it moves it back.
struct GpwtCertifyWorkflowCoreImp::ListenerList {
    GBuffer key;
    std::vector<GpwClientListener*> members;
    std::vector<size_t*> cursors;

    void Remove(size_t index) {
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(index));
        for (size_t* cursor : cursors) {
            if (index < *cursor) --*cursor;
        }
    }
};

GpwtCertifyWorkflowCoreImp::GpwtCertifyWorkflowCoreImp() = default;

GpwtCertifyWorkflowCoreImp::~GpwtCertifyWorkflowCoreImp() {
    if (ownApplicationId >= 0) GpwApplicationRegistry::Unregister(ownApplicationId);
    GpwCertificateTypeRegistry::Clear();
    GpwApplicationRegistry::Clear();
}

GpwtCertifyWorkflowCoreImp* GpwtCertifyWorkflowCoreImp::Instance() {
    return dynamic_cast<GpwtCertifyWorkflowCoreImp*>(GpwCertifyWorkflowInterface::GetInstance());
}

int32_t GpwtCertifyWorkflowCoreImp::ApplicationIdOf(int32_t applicationId) const {
    return applicationId == -1 ? ownApplicationId : applicationId;
}

int32_t GpwtCertifyWorkflowCoreImp::RegisterApplication(const GpwApplicationInfo& identity) {
    return GpwApplicationRegistry::Register(identity);
}

bool GpwtCertifyWorkflowCoreImp::UnregisterApplication(int32_t applicationId) {
    return GpwApplicationRegistry::Unregister(ApplicationIdOf(applicationId));
}

int32_t GpwtCertifyWorkflowCoreImp::RegisterCertificateType(
    std::unique_ptr<GpwCertificateTypeHandler> handler, int32_t applicationId) {
    return GpwCertificateTypeRegistry::Register(handler, ApplicationIdOf(applicationId));
}

bool GpwtCertifyWorkflowCoreImp::UnregisterCertificateType(int32_t index) {
    if (!GpwCertificateTypeRegistry::GetRecord(index)) return false;
    GpwCertificateTypeRegistry::Unregister(index);
    return true;
}

int32_t GpwtCertifyWorkflowCoreImp::FindCertificateType(const GBuffer& typeId) const {
    return GpwCertificateTypeRegistry::Find(typeId);
}

GpwCertificateTypeHandler* GpwtCertifyWorkflowCoreImp::GetCertificateTypeHandler(
    const GBuffer& typeId) const {
    return GpwCertificateTypeRegistry::GetHandler(typeId);
}

GpwtCertifyWorkflowCoreImp::ListenerList* GpwtCertifyWorkflowCoreImp::FindList(const GBuffer& key) const {
    for (const std::unique_ptr<ListenerList>& list : listeners) {
        if (list->key == key) return list.get();
    }
    return nullptr;
}

void GpwtCertifyWorkflowCoreImp::AddClientListener(GpwClientListener* listener, const GBuffer& key) {
    if (!listener) return;
    ListenerList* list = FindList(key);
    if (!list) {
        listeners.push_back(std::make_unique<ListenerList>());
        list = listeners.back().get();
        list->key = key;
    }
    list->members.push_back(listener);
}

void GpwtCertifyWorkflowCoreImp::RemoveClientListener(GpwClientListener* listener, const GBuffer& key) {
    ListenerList* list = FindList(key);
    if (!list) return;
    auto found = std::find(list->members.begin(), list->members.end(), listener);
    if (found == list->members.end()) return;
    list->Remove(static_cast<size_t>(found - list->members.begin()));
    DropEmptyLists();
}

// Lists stay while any walk runs: a walk of the table holds its lists'
// places, a walk of one list its cursor.
void GpwtCertifyWorkflowCoreImp::DropEmptyLists() {
    if (walks > 0) return;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [](const std::unique_ptr<ListenerList>& list) {
                                       return list->members.empty() && list->cursors.empty();
                                   }),
                    listeners.end());
}

void GpwtCertifyWorkflowCoreImp::Walk(ListenerList& list, const GpwClientMessage& message) {
    size_t next = 0;
    list.cursors.push_back(&next);
    struct Unregister {
        ListenerList& list;
        size_t* cursor;
        ~Unregister() { list.cursors.erase(std::find(list.cursors.begin(), list.cursors.end(), cursor)); }
    } unregister{list, &next};
    while (next < list.members.size()) {
        GpwClientListener* listener = list.members[next++];
        listener->ReceiveClientMessage(message);
    }
}

void GpwtCertifyWorkflowCoreImp::NotifyClientListeners(const GBuffer& key, const GpwClientMessage& message) {
    ListenerList* list = FindList(key);
    if (!list) return;
    {
        ++walks;
        struct Done {
            int32_t& walks;
            ~Done() { --walks; }
        } done{walks};
        Walk(*list, message);
    }
    DropEmptyLists();
}

void GpwtCertifyWorkflowCoreImp::NotifyAllClientListeners(const GpwClientMessage& message) {
    {
        ++walks;
        struct Done {
            int32_t& walks;
            ~Done() { --walks; }
        } done{walks};
        // Lists added meanwhile are walked too; none goes before the end.
        for (size_t i = 0; i < listeners.size(); ++i) Walk(*listeners[i], message);
    }
    DropEmptyLists();
}

int32_t GpwtCertifyWorkflowCoreImp::GetClientListenerCount(const GBuffer& key) const {
    const ListenerList* list = FindList(key);
    return list ? static_cast<int32_t>(list->members.size()) : 0;
}

int32_t GpwtCertifyWorkflowCoreImp::SetWorkflowEnabled(bool enabled) {
    disableCount += enabled ? -1 : 1;
    return disableCount;
}

int32_t GpwtCertifyWorkflowCoreImp::SaveModeOf(int32_t flags) {
    static constexpr int32_t kModes[4] = {3, 1, 2, 0};
    return kModes[flags & 3];
}

namespace {

int32_t& CertificationStarts() {
    static int32_t count = 0;
    return count;
}

}  // namespace

void GpwCertificationStart() {
    int32_t& count = CertificationStarts();
    if (count++ > 0) return;
    auto facade = std::make_unique<GpwtCertifyWorkflowCoreImp>();
    facade->SetOwnApplicationId(facade->RegisterApplication(GpwApplicationRegistry::MakeDefaultIdentity()));
    GpwCertifyWorkflowInterface::SetInstance(std::move(facade));
    GpwSharedEditing::SetInstance(std::make_unique<GpwtSharedEditingCoreImp>());
    GpwSharedEditingStart();
    try {
        GpwCoreLayer::Start();
    } catch (...) {
        // The last shared-editing stop deletes both facades again.
        GpwSharedEditingStop();
        --count;
        throw;
    }
    GpwRegisterReportTexts();
    // The document tools' keeper hears documents close from the start on,
    // also those it has no tool for yet.
    GpwtProvenateDocumentToolManager::Instance();
}

void GpwCertificationStop() {
    int32_t& count = CertificationStarts();
    if (count <= 0 || --count > 0) return;
    GpwtProvenateDocumentToolManager::DeleteInstance();
    GpwtCertificateTool::DeleteRegistry();
    GpwCoreLayer::Stop();
    GpwSharedEditingStop();
}

int32_t GpwCertificationStartCount() { return CertificationStarts(); }
