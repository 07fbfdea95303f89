// The facade's per-document operations: each finds the document's tool
// (made on first use, none while the document closes) and forwards to it,
// its session manager, the open session or a certificate tool.

#include <stdexcept>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/GpwtCertificateTool.h"
#include "certification/workflow/GpwtCertifyWorkflowCoreImp.h"
#include "certification/workflow/GpwtProvenateDocumentTool.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"

namespace {

// Data keys come as texts; entries are stored under the name of their
// UTF-8 bytes.
GName NameOf(const GString& key) {
    // Every certificate data operation below turns its key text into a name here, so a value
    // stored under a text is found, read and removed again under the same text. Building the name
    // differently in just one of them would make that operation miss entries the others wrote.
    GName name;
    name.Assign(key.ToBuffer(GEncoding::GetUTF8()));
    return name;
}

}  // namespace

// Null covers two cases: the document gets no tool, or its tool has no session manager. Callers
// therefore test a single pointer. Because the lookup goes through ToolOf, even a plain query can
// make the document's tool.
GpwSessionManager* GpwtCertifyWorkflowCoreImp::ManagerOf(const GADoc& doc) {
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    return tool ? tool->GetSessionManager() : nullptr;
}

// Walks from tool to manager to open session and gives null as soon as one link is missing. It may
// make the tool on the way; DrivenSessionOf is the variant for callers that must not cause that.
GpwActiveSession* GpwtCertifyWorkflowCoreImp::ActiveSessionOf(const GADoc& doc) {
    GpwSessionManager* manager = ManagerOf(doc);
    return manager ? manager->GetActiveSession() : nullptr;
}

GpwtProvenateDocumentTool* GpwtCertifyWorkflowCoreImp::ToolOf(const GADoc& doc) {
    return GpwtProvenateDocumentToolManager::Instance().GetTool(doc);
}

// The result is a reference, so the operations below chain their call directly without a null
// test. An unknown pair leaves by exception before the certificate call is made.
GpwtCertificateTool& GpwtCertifyWorkflowCoreImp::CertificateToolOf(const GADoc& doc, const GBuffer& id) {
    return GpwFindCertificateTool(doc, id);
}

void GpwtCertifyWorkflowCoreImp::RestartSession(const GADoc& doc) {
    if (GpwtProvenateDocumentTool* tool = ToolOf(doc)) tool->RestartSession();
}

bool GpwtCertifyWorkflowCoreImp::HasCertificationData(const GADoc& doc) {
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    // The argument chooses whether a cached answer will do: false here, true in
    // HasCertificationDataCached.
    return tool && tool->HasCertificationData(false);
}

bool GpwtCertifyWorkflowCoreImp::HasCertificationDataCached(const GADoc& doc) {
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    return tool && tool->HasCertificationData(true);
}

void GpwtCertifyWorkflowCoreImp::RemoveCertification(const GADoc& doc) {
    if (GpwtProvenateDocumentTool* tool = ToolOf(doc)) tool->RemoveCertification();
}

bool GpwtCertifyWorkflowCoreImp::AddCertificate(const GADoc& doc, int32_t typeIndex, GBuffer& certificateId) {
    // The type index is resolved before the document is touched, so an unregistered index returns
    // false without making a tool for the document.
    const GpwCertificateID* type = GpwCertificateTypeRegistry::GetRecord(typeIndex);
    if (!type) return false;
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    if (!tool || !tool->HasCertificationData(false)) return false;
    const int32_t index = tool->AddCertificate(type->GetTypeId());
    // The new certificate is looked up again by the index just returned; no tool at that index
    // means nothing was added. The caller's id is written only after this test, so on false it
    // keeps its former content.
    GpwtCertificateTool* added = tool->GetCertificateTool(index);
    if (!added) return false;
    certificateId = added->GetCertificateId();
    return true;
}

void GpwtCertifyWorkflowCoreImp::GetCertificateIds(const GADoc& doc, std::vector<GBuffer>& ids) {
    // Cleared before the tool lookup, so a closing document yields an empty list and not the ids
    // of an earlier call.
    ids.clear();
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    if (!tool) return;
    // The certificate pointers are borrowed and stay inside this function; the caller receives ids
    // only, which it can hand back to the other operations.
    std::vector<GpwCertificate*> certificates;
    tool->GetCertificates(certificates);
    for (const GpwCertificate* certificate : certificates) ids.push_back(certificate->GetInstanceID());
}

void GpwtCertifyWorkflowCoreImp::RemoveCertificate(const GADoc& doc, const GBuffer& certificateId) {
    GpwtProvenateDocumentTool* tool = ToolOf(doc);
    if (!tool) return;
    // A linear search by id, since removal works by position. It returns right after the removal
    // because positions and count have then changed: with three certificates and a match at 1,
    // position 2 is never looked at. An id that matches nothing is ignored, whereas operations
    // going through CertificateToolOf throw for it.
    for (int32_t i = 0; i < tool->GetCertificateCount(); ++i) {
        if (tool->GetCertificateTool(i)->GetCertificateId() == certificateId) {
            tool->RemoveCertificateAt(i);
            return;
        }
    }
}

void GpwtCertifyWorkflowCoreImp::TouchEditCategories(const GADoc& doc, uint32_t categories) {
    if (GpwtProvenateDocumentTool* tool = ToolOf(doc)) tool->TouchCategories(categories);
}

void GpwtCertifyWorkflowCoreImp::SetCertificateType(const GADoc& doc, const GBuffer& id,
                                                    const GpwCertificateID& type) {
    CertificateToolOf(doc, id).SetType(type);
}

void GpwtCertifyWorkflowCoreImp::GetCertificateType(const GADoc& doc, const GBuffer& id,
                                                    GpwCertificateID& type) {
    CertificateToolOf(doc, id).GetType(type);
}

void GpwtCertifyWorkflowCoreImp::SetCertificateStatement(const GADoc& doc, const GBuffer& id,
                                                         const GString& text) {
    CertificateToolOf(doc, id).SetStatement(text);
}

void GpwtCertifyWorkflowCoreImp::GetCertificateStatement(const GADoc& doc, const GBuffer& id, GString& text) {
    CertificateToolOf(doc, id).GetStatement(text);
}

void GpwtCertifyWorkflowCoreImp::SetCertificateZones(const GADoc& doc, const GBuffer& id,
                                                     uint32_t categories) {
    CertificateToolOf(doc, id).SetZones(categories);
}

void GpwtCertifyWorkflowCoreImp::GetCertificateZones(const GADoc& doc, const GBuffer& id,
                                                     uint32_t& categories) {
    categories = CertificateToolOf(doc, id).GetZones();
}

void GpwtCertifyWorkflowCoreImp::SetCertificateState(const GADoc& doc, const GBuffer& id,
                                                     GpwCertificateState state) {
    CertificateToolOf(doc, id).SetState(state);
}

bool GpwtCertifyWorkflowCoreImp::GetCertificateStatus(const GADoc& doc, const GBuffer& id,
                                                      GpwSessionState& sessionState, bool& touched,
                                                      GpwCertificateState& state) {
    GpwtProvenateDocumentToolManager& tools = GpwtProvenateDocumentToolManager::Instance();
    // The document's tool is fetched, and made if need be, before the certificate is looked up;
    // the pointer itself is only tested. Find is used because it answers null where
    // CertificateToolOf would throw. The three output arguments are written only when the result
    // is true.
    if (!tools.GetTool(doc)) return false;
    GpwtCertificateTool* tool = GpwtCertificateTool::Find(doc, id);
    if (!tool) return false;
    state = tool->GetStatus(sessionState, touched);
    return true;
}

void GpwtCertifyWorkflowCoreImp::SetCertificateStateDesc(const GADoc& doc, const GBuffer& id,
                                                         const GString& text) {
    CertificateToolOf(doc, id).SetStateDesc(text);
}

void GpwtCertifyWorkflowCoreImp::GetCertificateStateDesc(const GADoc& doc, const GBuffer& id, GString& text) {
    CertificateToolOf(doc, id).GetStateDesc(text);
}

void GpwtCertifyWorkflowCoreImp::SetCertificateData(const GADoc& doc, const GBuffer& id, const GString& key,
                                                    const GBuffer& value, GpwCertificateDataType type) {
    CertificateToolOf(doc, id).SetData(NameOf(key), value, type);
}

void GpwtCertifyWorkflowCoreImp::SetCertificateDataFromStream(const GADoc& doc, const GBuffer& id,
                                                              const GString& key,
                                                              std::unique_ptr<GInStream> stream) {
    // Ownership of the stream moves on to the certificate tool. When the id is unknown the
    // exception leaves first, and the stream is destroyed together with the parameter.
    CertificateToolOf(doc, id).SetDataFromStream(NameOf(key), std::move(stream));
}

bool GpwtCertifyWorkflowCoreImp::HasCertificateData(const GADoc& doc, const GBuffer& id, const GString& key) {
    return CertificateToolOf(doc, id).HasData(NameOf(key));
}

void GpwtCertifyWorkflowCoreImp::GetCertificateData(const GADoc& doc, const GBuffer& id, const GString& key,
                                                    GBuffer& value, GpwCertificateDataType& type) {
    CertificateToolOf(doc, id).GetData(NameOf(key), value, type);
}

void GpwtCertifyWorkflowCoreImp::RemoveCertificateData(const GADoc& doc, const GBuffer& id,
                                                       const GString& key) {
    CertificateToolOf(doc, id).RemoveData(NameOf(key));
}

void GpwtCertifyWorkflowCoreImp::SetCertificateDataInfo(const GADoc& doc, const GBuffer& id,
                                                        const GString& description,
                                                        const GBuffer& fingerprint) {
    CertificateToolOf(doc, id).SetDataInfo(description, fingerprint);
}

void GpwtCertifyWorkflowCoreImp::GetCertificateDataInfo(const GADoc& doc, const GBuffer& id,
                                                        GString& description, GBuffer& fingerprint) {
    CertificateToolOf(doc, id).GetDataInfo(description, fingerprint);
}

void GpwtCertifyWorkflowCoreImp::NotifyDocumentWillSave(const GADoc& doc) {
    // The message is a local that lives just as long as the walk over the listeners, so a listener
    // must not keep its address. No document tool is looked up or made for this notification.
    const GpwClientMessageCertDoc message(doc, kGpwDocumentWillSave);
    NotifyAllClientListeners(message);
}

int32_t GpwtCertifyWorkflowCoreImp::GetSessionCount(const GADoc& doc) {
    GpwSessionManager* manager = ManagerOf(doc);
    // 0 means either no session manager or no sessions, so a loop from 0 to this count is valid
    // for a closing document too.
    return manager ? static_cast<int32_t>(manager->GetSessionCount()) : 0;
}

GpwSessionState GpwtCertifyWorkflowCoreImp::GetSessionState(const GADoc& doc, int32_t index) {
    GpwSessionManager* manager = ManagerOf(doc);
    // Tested before the index, so a document without a manager gets this answer for whatever index
    // is passed. With a manager holding three sessions, 0 to 2 are accepted, while -1 and 3 throw
    // std::out_of_range.
    if (!manager) return GpwSessionState::kNotInWorkflow;
    if (index < 0 || static_cast<size_t>(index) >= manager->GetSessionCount())
        throw std::out_of_range("session index");
    return manager->GetSession(static_cast<size_t>(index))->GetState();
}

bool GpwtCertifyWorkflowCoreImp::TakeOverCertification(const GADoc& source, const GADoc& target,
                                                       bool dropLast) {
    GpwSessionManager* from = ManagerOf(source);
    GpwSessionManager* to = ManagerOf(target);
    // Equal managers mean that source and target are the same document, which cannot take over
    // from itself. The target's manager pulls from the source's; true says that the call was made,
    // not how much was taken over.
    if (!from || !to || from == to) return false;
    to->TakeOverCertification(*from, dropLast);
    return true;
}

bool GpwtCertifyWorkflowCoreImp::RecordExternalSession(const GADoc& doc, const GString& name) {
    GpwSessionManager* manager = ManagerOf(doc);
    // The result only tells whether there was a manager to record the session.
    if (!manager) return false;
    manager->RecordExternalSession(name);
    return true;
}

void GpwtCertifyWorkflowCoreImp::SetPrivateDataFilter(const GADoc& doc, const GAObject& filter) {
    if (GpwSessionManager* manager = ManagerOf(doc)) manager->SetPrivateDataFilter(filter);
}

// A pause only reaches a document the workflow already drives: making its
// tool here would put a document certified by other means (the job
// metadata's own signed save) under the workflow as well, and its save
// would record the workflow's sessions beside that one.
GpwActiveSession* GpwtCertifyWorkflowCoreImp::DrivenSessionOf(const GADoc& doc) {
    // Asked first so that Instance() is not called before a tool manager exists. FindTool then
    // answers null for a document that has no tool, where GetTool would make one.
    if (!GpwtProvenateDocumentToolManager::HasInstance()) return nullptr;
    GpwtProvenateDocumentTool* tool = GpwtProvenateDocumentToolManager::Instance().FindTool(doc);
    GpwSessionManager* manager = tool ? tool->GetSessionManager() : nullptr;
    return manager ? manager->GetActiveSession() : nullptr;
}

void GpwtCertifyWorkflowCoreImp::SuspendEditLogging(const GADoc& doc) {
    if (GpwActiveSession* session = DrivenSessionOf(doc)) session->GetEditLogger().Suspend();
}

void GpwtCertifyWorkflowCoreImp::ResumeEditLogging(const GADoc& doc) {
    // The session is looked up anew, so this reaches the logger of the session open now, which
    // need not be the one that was suspended if a session ended in between.
    if (GpwActiveSession* session = DrivenSessionOf(doc)) session->GetEditLogger().Resume();
}

bool GpwtCertifyWorkflowCoreImp::AddEditLogRecord(const GADoc& doc, const GpwEditLogRecord& record,
                                                  int32_t applicationId) {
    // For callers that don't need the logger's own result. The returned true says that a session
    // was there to take the record, not what the logger answered.
    int32_t result = 0;
    return AddEditLogRecord(doc, record, result, applicationId);
}

bool GpwtCertifyWorkflowCoreImp::AddEditLogRecord(const GADoc& doc, const GpwEditLogRecord& record,
                                                  int32_t& result, int32_t applicationId) {
    GpwActiveSession* session = ActiveSessionOf(doc);
    if (!session) return false;
    // The id is mapped first, so the logger sees the own application's id in place of -1. Without
    // a session, result keeps the caller's value.
    result = session->GetEditLogger().AddRecord(ApplicationIdOf(applicationId), record);
    return true;
}

int32_t GpwtCertifyWorkflowCoreImp::RemoveEditLogRecord(const GADoc& doc, int32_t sequenceNumber, int32_t) {
    GpwActiveSession* session = ActiveSessionOf(doc);
    // The sequence number alone selects the record; the application id plays no part. The && binds
    // tighter than the ?:, so a missing session and an unknown number both give 0.
    return session && session->GetEditLogger().RemoveRecord(sequenceNumber) ? 1 : 0;
}

bool GpwtCertifyWorkflowCoreImp::GetProofOfPreflightCertificateId(const GADoc& doc, GBuffer& certificateId) {
    // Emptied first, so that false comes with an empty id and not with one left from an earlier
    // call.
    certificateId = GBuffer();
    GpwActiveSession* session = ActiveSessionOf(doc);
    GpwCertificate* proof =
        session ? session->GetCertificateList().GetProofOfPreflightCertificate() : nullptr;
    if (!proof) return false;
    certificateId = proof->GetInstanceID();
    return true;
}

void GpwtCertifyWorkflowCoreImp::SaveDocument(const GADoc& doc, const GString& comment, int32_t flags,
                                              const GPathName& target) {
    // The comment must be set while the session is still open, as the save ends it. This lookup
    // also makes the document's tool if there was none, which lets SuspendEditLogging below find
    // the session, since that call makes no tool itself.
    if (GpwActiveSession* session = ActiveSessionOf(doc)) session->SetComment(comment);
    GODocument document(doc, 1);
    // Stays suspended: the save ends the session and the next one starts
    // with a logger of its own.
    SuspendEditLogging(doc);
    GADocSaveParams params(SaveModeOf(flags));
    if (!target.IsEmpty()) params.SetPath(target);
    document.Save(params);
}
