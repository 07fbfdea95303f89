#include "certification/sessions/GpwActiveSession.h"

#include <ctime>

#include "base/core/GArray.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwEditLogger.h"
#include "certification/sessions/GpwSessionManager.h"
#include "pdf/objects/GAFilter.h"

namespace {

std::tm ToTm(const GDateValue& time) {
    std::tm fields{};
    time.ToTm(fields);
    return fields;
}

int32_t OwnApplicationId() {
    GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
    return facade != nullptr ? facade->GetOwnApplicationId() : -1;
}

}  // namespace

GpwActiveSession::GpwActiveSession(GpwSessionManager& manager, GpwSessionCertify1* previous,
                                   const GPathName& folder)
    : manager(manager),
      certify1(std::make_unique<GpwActiveSessionCertify1>(&manager, previous, manager.GetDoc(), folder)),
      certify2(std::make_unique<GpwActiveSessionCertify2>(manager)),
      logger(std::make_unique<GpwEditLogger>(manager.GetDoc(), &certify1->GetEditLog())),
      certificates(std::make_unique<GpwActiveSessionCertificates>(manager, *certify2, LegacySide())) {
    removedListener = std::make_unique<RemovedSignatureListener>(*certify1);
    certify1->SetCertificateHost(&manager);
    SetParts(certify1.get(), certify2.get());
    const GDateValue now(true);
    certify1->SetStartTime(now);
    certify2->SetStartTime(ToTm(now), false);
}

GpwActiveSession::~GpwActiveSession() {
    removedListener.reset();
    certificates.reset();
    logger.reset();
    certify2.reset();
    certify1.reset();
}

GpwActiveSession::RemovedSignatureListener::RemovedSignatureListener(GpwActiveSessionCertify1& part)
    : part(part) {
    Connect(GpwRemovedSignatures::kRemovedField);
    Connect(GpwRemovedSignatures::kRemovedSignature);
}

GpwActiveSession::RemovedSignatureListener::~RemovedSignatureListener() {
    Disconnect(GpwRemovedSignatures::kRemovedSignature);
    Disconnect(GpwRemovedSignatures::kRemovedField);
}

void GpwActiveSession::RemovedSignatureListener::Receive(int32_t id,
                                                         const GADocDigSignatureMessage& message) {
    part.Receive(id, message.doc, message.field, message.value);
}

bool GpwActiveSession::HasZorvikRecord() const { return certify1->GetZorvikDict().IsValid(); }

bool GpwActiveSession::GetZorvikFileID(int32_t index, GBuffer& fileId) const {
    GADict zorvik = certify1->GetZorvikDict();
    if (!zorvik.IsValid()) return false;
    GAObject sessions = zorvik.Get(GName("Sessions"));
    if (!sessions.IsValid() || sessions.GetType() != kGAArrayType) return false;
    GAArray list(sessions);
    if (index < 0 || index >= list.GetCount()) return false;
    GAObject entry = list.Get(index);
    if (!entry.IsValid() || entry.GetType() != kGADictType) return false;
    GAObject id = GADict(entry).Get(GName("FileID"));
    if (!id.IsValid() || id.GetType() != kGANameType) return false;
    fileId = GAName(id).GetBytes();
    return true;
}

bool GpwActiveSession::IsKindOf(const GName& typeName) const {
    return typeName == GpwSessionTypeName(GpwSessionKind::kActive);
}

GADoc GpwActiveSession::GetDocument() const { return manager.GetDoc(); }

void GpwActiveSession::SetStartTime(const GDateValue& time) {
    certify1->SetStartTime(time);
    certify2->SetStartTime(ToTm(time), true);
    manager.GetDocument().SetModified(true);
}

void GpwActiveSession::SetEndTime(const GDateValue& time) {
    certify1->SetEndTime(time);
    certify2->SetEndTime(ToTm(time));
    manager.GetDocument().SetModified(true);
}

void GpwActiveSession::SetComment(const GString& text) {
    certify1->SetComment(text);
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    certify2->SetComment(std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())));
}

const GpwContactInfo* GpwActiveSession::GetJobInfo() const { return certify1->GetJobInfo(); }

void GpwActiveSession::SetJobInfo(const GpwContactInfo& info, bool log) { certify1->SetJobInfo(info, log); }

void GpwActiveSession::StartLogging() { logger->Start(); }

void GpwActiveSession::StopLogging() { logger->Stop(); }

void GpwActiveSession::AddEditRecord(const GpwEditLogRecord& record) {
    logger->AddRecord(OwnApplicationId(), record);
}

GAStream GpwActiveSession::WriteVersion1Data(const GArray<GAFilter>& filters) {
    return certify1->WriteSessionStream(filters);
}

void GpwActiveSession::ReadRemovedSignatures(const GAObject& sessionStream) {
    certify1->ReadRemovedSignatures(sessionStream);
}

GpwSessionStamp::Result GpwActiveSession::PatchStamp(const GAStream& sessionStream,
                                                     const GADict* signatureField) {
    return GpwActiveSessionCertify1::PatchStamp(sessionStream, signatureField);
}

GpwSessionStamp::Result GpwActiveSession::PatchStamp(const GAStream& sessionStream, int64_t rangeStart,
                                                     int64_t rangeEnd) {
    return GpwSessionStamp::Patch(sessionStream, rangeStart, rangeEnd);
}

GADict GpwActiveSession::GetZorvikDict() const { return certify1->GetZorvikDict(); }

GpwCertificate* GpwActiveSession::GetLegacyPreflightCertificate(bool create) {
    return certify1->GetLegacyPreflightCertificate(create);
}

void GpwActiveSession::RemoveLegacyPreflightCertificate() { certify1->RemoveLegacyPreflightCertificate(); }

void GpwActiveSession::SetDocState(GpwDocState state) { certify1->SetDocState(state); }

void GpwActiveSession::DropUnreportedEditRecords() {
    // The logger reports every record as it is added, so nothing waits
    // unreported outside a suspension, whose records are the workflow's own.
}
