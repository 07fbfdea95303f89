#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwSessionManager.h"

void GpwSessionManager::CollectHistorySessions(HistoryLists& lists) { (void)lists; }

std::vector<GpwSessionManager::MergeEntry> GpwSessionManager::MergeHistory(const HistoryLists& lists) const {
    (void)lists;
    return {};
}

void GpwSessionManager::BuildSessionList(const std::vector<MergeEntry>& entries, HistoryLists& lists) {
    (void)entries;
    (void)lists;
}

void GpwSessionManager::CheckAuditTrailSignature(const GADoc& doc) { (void)doc; }

void GpwSessionManager::VerifyHistoryChecksums() { checksumsVerified = true; }

bool GpwSessionManager::GetOriginalStamp(GBuffer& bytes) const {
    (void)bytes;
    return false;
}

void GpwSessionManager::RewriteV1Data(const GPathName& documentPath, const GPathName& targetPath) {
    (void)documentPath;
    (void)targetPath;
}

GBuffer GpwSessionManager::NewFileIdentity(std::set<std::string>& known, GADict& fileMapping,
                                           const GPathName& documentPath, const GPathName& targetPath) {
    (void)known;
    (void)fileMapping;
    (void)documentPath;
    (void)targetPath;
    return GBuffer();
}

void GpwSessionManager::RecordVersionChange() {}

void GpwSessionManager::TakeOverCertification(GpwSessionManager& other, bool dropLast) {
    (void)other;
    (void)dropLast;
}

void GpwSessionManager::RecordExternalSession(const GString& name) { (void)name; }

void GpwSessionManager::InvalidateUnlessV1Valid() {}

void GpwSessionManager::MarkAllV2Corrupt() {}

bool GpwSessionManager::ChooseNewerIsV2(const HistoryLists& lists, int32_t i1, int32_t i2) const {
    (void)lists;
    (void)i1;
    (void)i2;
    return false;
}
