#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GAArray;
class GADocSaveParams;
struct GASignaturePlaceholder;
class GBuffer;
class GPathName;
class GpwActiveSession;
class GpwHistorySessionCertify1;
class GpwHistorySessionCertify2;
class GpwPrivateDataReaderWriter;
class GpwSession;
class GpwSessionCertify1;
class GpwSessionCertify2;
class GpwSignatureTracker;

namespace KP2 {
class Root;
class Session;
}  // namespace KP2

// The driver of the certification workflow for one open document: the
// document's sessions (the closed ones, the stretches between them and the
// one being recorded, last), its version-2 data and its signature tracker.
// It closes and writes the open session before a save of the document,
// reads the sessions back and starts the next one after it, and signs the
// audit trail once before a save of the document's graphics document.
// Everything runs on the thread that edits and saves the document, inside
// the sender's call; the manager has no lock of its own.
class GpwSessionManager : public GObserverT<>,
                          public GSubjectT<>,
                          public GReceiver<GADocWillSaveMessage>,
                          public GReceiver<GADocDidSaveMessage>,
                          public GReceiver<GADocDigSignatureMessage>,
                          public GReceiver<GOSaveMessage>,
                          public GpwCertificateHost {
public:
    // Mode bits; no bit set means both.
    static constexpr uint32_t kRecordVersion1 = 1;
    static constexpr uint32_t kRecordVersion2 = 2;
    // The relay of the will-save message to those who want to see a save
    // before the manager writes anything.
    static constexpr int32_t kWillSaveRelay = 1900;
    // Two byte positions of the history match when at most this far apart.
    static constexpr int64_t kPositionTolerance = 6;

    // What HasCertificationData found last.
    enum class CertificationState : int32_t { kNone = 0, kUndetermined = 1, kPresent = 2 };

    // One revision of the file lined up with the records that cover it:
    // indexes into the lists of HistoryLists, -1 for none.
    struct MergeEntry {
        int32_t revision = -1;
        int32_t v1 = -1;
        int32_t v2 = -1;
    };

    // The three histories of a file, oldest first. The version-1 and
    // version-2 parts stay here until a history session takes them.
    struct HistoryLists {
        HistoryLists();
        ~HistoryLists();
        HistoryLists(HistoryLists&&) noexcept;
        HistoryLists& operator=(HistoryLists&&) noexcept;

        GArray<int64_t> revisions;
        std::vector<std::unique_ptr<GpwHistorySessionCertify1>> v1;
        std::vector<std::unique_ptr<GpwHistorySessionCertify2>> v2;
    };

    GpwSessionManager(const GADoc& doc, uint32_t mode);
    ~GpwSessionManager() override;

    // The observer's update: forwards to OnXMPChanged.
    void Update(GSubjectT<>* subject, int32_t aspect) override;
    // A change of the document's XMP metadata object (aspect 10): a proof of
    // preflight ticket in it joins the open session, or starts one.
    virtual void OnXMPChanged(GSubjectT<>* subject, int32_t aspect);
    // 704: closes the open session and writes its records.
    virtual void OnWillSave(int32_t id, const GADocWillSaveMessage& message);
    // 706: finishes the records, reloads and starts the next session; a
    // failed save puts the open session back as it was.
    virtual void OnDidSave(int32_t id, const GADocDidSaveMessage& message);
    // 745 and 746 end a signing pass: the reload a save deferred runs then.
    virtual void OnDigitalSignature(int32_t id, const GADocDigSignatureMessage& message);
    // 317: signs the audit trail once before the save.
    virtual void OnSaveParameters(int32_t id, const GOSaveMessage& message);

    void Receive(int32_t id, const GADocWillSaveMessage& message) override;
    void Receive(int32_t id, const GADocDidSaveMessage& message) override;
    void Receive(int32_t id, const GADocDigSignatureMessage& message) override;
    void Receive(int32_t id, const GOSaveMessage& message) override;

    // Never fails; with useCache the last answer unless it is undetermined.
    bool HasCertificationData(bool useCache);
    CertificationState GetCertificationState() const { return certificationState; }
    GpwActiveSession* GetActiveSession() const { return activeSession; }
    KP2::Root* GetRoot() const { return root.get(); }
    // Oldest first; the open session, when there is one, is the last.
    const std::vector<std::unique_ptr<GpwSession>>& GetSessions() const { return sessions; }
    size_t GetSessionCount() const { return sessions.size(); }
    GpwSession* GetSession(size_t index) const { return sessions[index].get(); }
    // The version-1 history parts in file order.
    const GArray<GpwHistorySessionCertify1*>& GetV1HistorySessions() const { return v1HistorySessions; }

    // Rebuilds the sessions from the document and starts the open session.
    void ReloadSessions();
    // Reloads and starts the next open session, as after a save; an open
    // session that was never saved is dropped.
    void RestartActiveSession();
    // Starts recording on a document that may have no certification data.
    void StartCertification();
    // Removes every certification record of the document.
    void RemoveCertification();
    // Writes the version-2 data into the document's XMP.
    void WriteXMP();

    void SetRestoreHeaderVersion(bool value) { restoreHeaderVersion = value; }
    void SetAlwaysRemoveVersionKey(bool value) { alwaysRemoveVersionKey = value; }
    bool GetRestoreHeaderVersion() const { return restoreHeaderVersion; }
    bool GetAlwaysRemoveVersionKey() const { return alwaysRemoveVersionKey; }
    // The filter of the private-data streams and the session streams.
    void SetPrivateDataFilter(const GAObject& filter);
    const GAObject& GetPrivateDataFilter() const;

    const GADoc& GetDoc() const { return document; }
    const GADoc& GetSourceDocument() const { return sourceDocument; }
    GpwSignatureTracker& GetTracker() const { return *tracker; }
    bool IsRecordingVersion1() const { return recordV1; }
    bool IsRecordingVersion2() const { return recordV2; }
    // Version-1 data is written at the next save: asked for, or the open
    // session carries profile data.
    bool IsVersion1InUse() const;
    // The header version as last read from the file.
    void GetHeaderVersion(int32_t& major, int32_t& minor) const {
        major = headerMajor;
        minor = headerMinor;
    }
    int32_t GetFirstUnrecordedRevision() const { return firstUnrecordedRevision; }
    bool IsAuditTrailInvalid() const { return auditTrailInvalid; }
    bool AreChecksumsVerified() const { return checksumsVerified; }
    bool IsReloadDeferred() const { return reloadAfterSignature; }

    // The catalog's VQTR:Orvanta / ProvenateWF dictionary; null when either
    // is missing or no dictionary.
    GADict GetV1WorkflowDict() const;
    // Its Sessions array; null when none.
    GAArray GetV1SessionsArray() const;
    // Made (indirect) when missing, with Version 1 and the whole file's
    // document stamp.
    GADict GetOrCreateV1WorkflowDict();

    // GpwCertificateHost
    GADoc GetDocument() const override { return document; }
    KP2::Root* GetContainer() const override { return root.get(); }
    GpwSession* FindSession(const KP2::Session* session) const override;
    GpwSession* FindSession(const GpwSessionCertify1* part) const override;

    // Reading the sessions back from the file and keeping the version-1
    // history consistent.

    // Fills the revision list, the version-1 history (also
    // v1HistorySessions) and the version-2 history.
    void CollectHistorySessions(HistoryLists& lists);
    // The entries oldest first.
    std::vector<MergeEntry> MergeHistory(const HistoryLists& lists) const;
    // Appends the sessions and sets firstUnrecordedRevision; the parts move
    // into the history sessions.
    void BuildSessionList(const std::vector<MergeEntry>& entries, HistoryLists& lists);
    // Marks the history sessions after the audit-trail signature of doc.
    void CheckAuditTrailSignature(const GADoc& doc);
    // Once per reload: the version-1 history checksums.
    void VerifyHistoryChecksums();
    // The workflow dictionary's Stamp as 20 bytes; false when it is not.
    bool GetOriginalStamp(GBuffer& bytes) const;
    // Fills the open session's Zorvik dictionary before a full save.
    void RewriteV1Data(const GPathName& documentPath, const GPathName& targetPath);
    // Adds a FileMapping entry and returns its identity ("FID<n>").
    GBuffer NewFileIdentity(std::set<std::string>& known, GADict& fileMapping, const GPathName& documentPath,
                            const GPathName& targetPath);
    // Records a header-version change in the newest version-1 record.
    void RecordVersionChange();
    // This document, made from the other's, continues its certification.
    void TakeOverCertification(GpwSessionManager& other, bool dropLast = false);
    // Records an edit made outside the workflow since the last save.
    void RecordExternalSession(const GString& name);

    static bool PositionsMatch(int64_t a, int64_t b) {
        return a >= b - kPositionTolerance && a <= b + kPositionTolerance;
    }

private:
    void StartActiveSession(bool required);
    // Version-1 records for the revisions after the last version-1 session
    // that have none.
    void BackfillV1Sessions();
    // Writes the version-1 record of the stretch ending at length and
    // returns its history part, verified, after the last one.
    GpwHistorySessionCertify1* AppendV1Record(const GString& comment, const GpwSessionCertify2* part2,
                                              int64_t length,
                                              std::unique_ptr<GpwHistorySessionCertify1>& made);
    // Writes the document's version into the saved file's header when the
    // text keeps its length; false when nothing was written.
    bool PatchHeaderVersion();
    // Where the header's version text is, and that text.
    bool FindHeaderVersion(int64_t& at, GBuffer& text) const;
    bool HeaderTakesVersion(int32_t major, int32_t minor) const;
    static GBuffer VersionText(int32_t major, int32_t minor);
    void FinishSave();
    void ReadHeaderVersion();
    void DecideRemoveVersionKey(GADocSaveParams& params);
    void DeleteSessions();
    void SetDefaultFilter();
    void ReadXMPAtStart();
    void ConnectReceivers();
    void DisconnectReceivers();
    int64_t LastXRefOffset() const;
    int64_t FileLength() const;
    bool IsOwnDocument(const GADoc& doc) const;
    void NotifyChanged();

    // Session loading.
    void InvalidateUnlessV1Valid();
    void MarkAllV2Corrupt();
    bool ChooseNewerIsV2(const HistoryLists& lists, int32_t i1, int32_t i2) const;
    // Further loading helpers go here.

    // Takes the owned version-1 parts out of the sessions, for the next
    // collection to take over.
    void KeepV1Parts();

    // Puts back what the will-save took: a failed save or signing.
    void UndoWillSave();
    // The newest version-1 history part, or null.
    GpwSessionCertify1* LastV1HistoryPart() const;

    CertificationState certificationState = CertificationState::kUndetermined;
    GADoc document;
    GADoc sourceDocument;
    std::unique_ptr<KP2::Root> root;
    GpwPrivateDataReaderWriter* readerWriter = nullptr;
    std::vector<std::unique_ptr<GpwSession>> sessions;
    GArray<GpwHistorySessionCertify1*> v1HistorySessions;
    GpwActiveSession* activeSession = nullptr;
    bool recordV1 = true;
    bool recordV2 = true;
    int32_t firstUnrecordedRevision = -1;
    int32_t headerMajor = 1;
    int32_t headerMinor = 4;
    bool removeVersionKey = false;
    bool restoreHeaderVersion = false;
    bool alwaysRemoveVersionKey = false;
    std::unique_ptr<GpwSignatureTracker> tracker;
    bool reloadAfterSignature = false;
    bool reloading = false;
    bool auditTrailInvalid = false;
    bool checksumsVerified = false;
    // What a save that fails or is not signed puts back: the session record
    // the will-save appended (the count of records with it) and the removed
    // signatures before it.
    bool savePending = false;
    int32_t pendingRecordCount = -1;
    std::vector<GADict> removedBeforeSave;
    // The save under way appends to the file; after it the next reload may
    // take the version-1 parts over whose records it did not rewrite
    // (spareV1Parts, by record index), when the revisions read before
    // (collectedRevisions) still begin the file.
    bool saveIncremental = false;
    bool reuseV1Parts = false;
    std::vector<std::unique_ptr<GpwHistorySessionCertify1>> spareV1Parts;
    GArray<int64_t> collectedRevisions;
    // The signature placeholder of the save under way, or null.
    const GASignaturePlaceholder* signaturePlaceholder = nullptr;
};
