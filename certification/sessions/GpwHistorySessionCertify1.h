#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "certification/sessions/GpwContactInfo.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionRecord.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

// The version-1 part of a closed session: one element of the document's
// version-1 Sessions array, a stream whose content is a whole small PDF file
// holding the session dictionary. The file is written to a private temporary
// file "HistSes_<n>.pdf" (0600, deleted with the part) and opened there. A
// record that cannot be read is kept with DocState 5. The element is fetched
// through a cache entry of the document, so the part survives saves, and a
// load after an incremental save takes the part over while its record is
// the same object at the same offset of the file.
class GpwHistorySessionCertify1 : public GpwSessionCertify1 {
public:
    // The most decoded bytes a session file may have; a larger one is not
    // written out and its record reads as DocState 5.
    static constexpr int64_t kMaxSessionFileBytes = 64 * 1024 * 1024;

    // The verification of the history stamp.
    enum Verification : int32_t { kNotVerified = 0, kVerified = 1, kFailed = 2 };

    // The session file goes into folder (empty: the base library's
    // temporary folder). Throws what opening the session file throws.
    GpwHistorySessionCertify1(GpwSessionManager* manager, GRef<GACachedObject> element,
                              GpwSessionCertify1* previous, const GPathName& folder = GPathName());
    ~GpwHistorySessionCertify1() override;
    GpwHistorySessionCertify1(const GpwHistorySessionCertify1&) = delete;
    GpwHistorySessionCertify1& operator=(const GpwHistorySessionCertify1&) = delete;

    // Runs the history check first while the part is not verified; a failed
    // check reads kUnverified.
    GpwDocState GetDocState() const override;
    void GetComment(GString& text) const override { text = comment; }
    bool GetStartTime(GDateValue& time) const override;
    bool GetEndTime(GDateValue& time) const override;
    void GetEnvironment(GpwSessionRecord& record) const override;
    void GetOperator(GpwContactInfo& info) const override;
    void GetApplication(GString& text) const override { text = application; }
    const GpwContactInfo* GetJobInfo() const override;
    const GpwEditLog* GetEditLog() const override;
    GADict GetSessionDict() const override { return sessionDict; }

    // The DocState of the record, without the verification.
    GpwDocState GetStoredDocState() const { return storedState; }
    Verification GetVerification() const { return verification; }
    void SetVerified(bool verified) { verification = verified ? kVerified : kFailed; }
    // What verifies the whole history once; the manager sets it.
    void SetHistoryCheck(std::function<void()> check) { historyCheck = std::move(check); }

    // The element as a stream; the invalid handle when it is none.
    GAStream GetSessionStream() const;
    // The document the element belongs to.
    const GADoc& GetDocument() const;
    // The 16-byte stamp: the stream's Stamp, or, when the stream holds the
    // zero placeholder, the value patched into the file. Never throws.
    bool GetStamp(GBuffer& stamp) const;
    // Bytes 12 to 15 of the stamp, big-endian; 0 without a stamp.
    uint32_t GetHistoryLength() const;
    // The offset the revision whose cross-reference section lies within 6
    // bytes of offset gives the session stream; -1 when none.
    int64_t FindEarlierStampOffset(int64_t offset) const;

    bool HasZorvikDict() const;
    // False only for an entry whose Valid is true.
    bool IsZorvikEntryInvalid(int32_t index) const;
    // Untouched unless the entry's SessionStamp is a string.
    void GetZorvikSessionStamp(int32_t index, GBuffer& stamp) const;
    bool GetZorvikFileID(int32_t index, GBuffer& fileId) const;

    // The element is still the record read: the same object at the same
    // offset of the file, which it was read from (false for a record made in
    // memory and not saved when the part was made).
    bool IsSameRecord() const;
    // Taken over by another load of the document: follows previous, and the
    // verification runs again.
    void Rejoin(GpwSessionCertify1* previous);

    // The temporary session file; empty when none was made.
    const GPathName& GetSessionFilePath() const { return sessionFilePath.GetPath(); }

private:
    GAObject GetElement() const;
    // The element's object number and generation and its offset in the
    // file; false when it is no stream saved in the file.
    bool GetRecordPosition(int32_t& number, int32_t& generation, int64_t& offset) const;
    void Extract(const GAStream& stream, const GPathName& folder);
    void ReadSessionDict();
    void CloseSessionFile() noexcept;
    GADict GetZorvikEntry(int32_t index) const;
    // The stamp patched into the file at a session object's offset.
    bool ReadPatchedStamp(const GAStream& stream, int64_t offset, GBuffer& stamp) const;

    GRef<GACachedObject> element;
    // Where the record was read from; offset -1 when not from the file.
    int32_t recordNumber = 0;
    int32_t recordGeneration = 0;
    int64_t recordOffset = -1;
    GTempFileGuard sessionFilePath;
    GADoc sessionFile;
    GADict sessionDict;
    GpwDocState storedState = static_cast<GpwDocState>(-1);
    Verification verification = kNotVerified;
    GString comment;
    GString application;
    GDateValue startTime;
    GDateValue endTime;
    std::function<void()> historyCheck;
    mutable bool environmentRead = false;
    mutable GpwSessionRecord environment;
    mutable std::unique_ptr<GpwEditLog> editLog;
    mutable bool jobInfoRead = false;
    mutable std::unique_ptr<GpwContactInfo> jobInfo;
};
