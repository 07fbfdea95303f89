#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "certification/sessions/GpwActiveSessionFile.h"
#include "certification/sessions/GpwCertificateLegacyPreflight.h"
#include "certification/sessions/GpwContactInfo.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwRemovedSignatures.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionRecord.h"
#include "certification/sessions/GpwSessionStamp.h"

class GAFilter;
class GAObject;
class GBuffer;
class GPathName;
template <class T>
class GArray;

// The version-1 side of the session being recorded, or the version-1
// record made afterwards for an earlier session that has none (DocState 4).
// Its session dictionary lives in a session file of its own until the save
// embeds that file as a session stream of the edited document.
class GpwActiveSessionCertify1 : public GpwSessionCertify1, public GpwLegacyPreflightStore {
public:
    // The open session. The session file is made in folder (the base
    // library's temporary folder when empty). The state follows the
    // previous part's 2 or 3, else 1.
    GpwActiveSessionCertify1(GpwSessionManager* manager, GpwSessionCertify1* previous, const GADoc& doc,
                             const GPathName& folder);
    // The record of an earlier session ending at historyLength bytes of
    // historyFile; part2 (may be null) gives its times, comment and
    // environment.
    GpwActiveSessionCertify1(GpwSessionManager* manager, const GpwSessionCertify2* part2,
                             const GString& comment, const GADoc& doc, int64_t historyLength,
                             const GADoc& historyFile, const GPathName& folder);
    ~GpwActiveSessionCertify1() override;
    GpwActiveSessionCertify1(const GpwActiveSessionCertify1&) = delete;
    GpwActiveSessionCertify1& operator=(const GpwActiveSessionCertify1&) = delete;

    GpwDocState GetDocState() const override { return docState; }
    void GetComment(GString& text) const override { text = comment; }
    bool GetStartTime(GDateValue& time) const override;
    bool GetEndTime(GDateValue& time) const override;
    void GetEnvironment(GpwSessionRecord& record) const override;
    void GetOperator(GpwContactInfo& info) const override;
    // The facade's own application: long name, a blank, version text (or
    // version); empty when it is not registered.
    void GetApplication(GString& text) const override;
    const GpwContactInfo* GetJobInfo() const override;
    const GpwEditLog* GetEditLog() const override { return &editLog; }
    GADict GetSessionDict() const override;

    GADoc GetDocument() const override { return document; }
    GpwEditLog& GetEditLog() { return editLog; }

    void SetComment(const GString& text);
    void SetStartTime(const GDateValue& time) { startTime = time; }
    void SetEndTime(const GDateValue& time) { endTime = time; }
    // Marks the document changed only when the number differs.
    void SetDocState(GpwDocState state) override;
    void SetDatabase(GpwSessionCertify1::DatabaseKind kind, std::unique_ptr<GInStream> stream) override;

    // A copy of the profile file's profile becomes this session's profile
    // (NewProfile); without a stream, or when the file holds no valid
    // profile, the session deletes the profile (NewProfile Deleted).
    void SetProfile(std::unique_ptr<GInStream> stream) override;
    // The profile in force written as a profile file; false, empty, when
    // none. GSimpleException 2464 when the file cannot be written.
    bool GetProfileFile(GBuffer& bytes) const override;
    // The same bytes as a stream; an empty stream without a profile.
    std::unique_ptr<GInStream> GetProfileStream() const;

    // The legacy preflight certificate over this part: with create off and
    // no profile in force, the one made before or null.
    GpwCertificateLegacyPreflight* GetLegacyPreflightCertificate(bool create);
    // Removes its data, sets DocState 1 and deletes it.
    void RemoveLegacyPreflightCertificate();
    // What the certificate looks its session up in; null finds none.
    void SetCertificateHost(const GpwCertificateHost* value) { host = value; }
    // Where the environment of a session without its own record comes from
    // (the core layer's operator and system records, which the workflow
    // layer hands in); unset gives an empty record.
    void SetEnvironmentSource(std::function<GpwSessionRecord()> source) {
        environmentSource = std::move(source);
    }

    // Stores bytes (null: the name Deleted) under ProfileDB,
    // ReportDatabase or SignOffDatabase.
    void SetProfileDB(const GBuffer* bytes);
    void SetReportDatabase(const GBuffer* bytes);
    void SetSignOffDatabase(const GBuffer* bytes);
    // A profile is in force, or this session set or deleted one.
    bool HasProfileData() const { return GetProfile().IsValid() || HasOwnProfile(); }

    // Stores a copy when it differs from the job info in force (an empty
    // record when there is none); with log set, adds a "Provenate Job Info
    // Changed" record through the workflow facade.
    void SetJobInfo(const GpwContactInfo& info, bool log);

    GADict GetZorvikDict() { return file->GetZorvikDict(); }
    GADict GetOrCreateZorvikDict() { return file->GetOrCreateZorvikDict(); }

    // A digital-signature message of the document: a field (748) or a
    // signature (749) was removed.
    void Receive(int32_t id, const GADoc& from, const GADict& field, const GAObject& signature) {
        removed.Receive(id, from, field, signature);
    }
    const std::vector<GADict>& GetRemovedSignatures() const { return removed.Get(); }
    GpwRemovedSignatures& GetRemovedSignatureList() { return removed; }

    // The session stream of the save: the session file, encoded with the
    // filters, as a new stream of the document, with Version, the stamp
    // and the removed signatures. GSimpleException kCannotWrite when the
    // session has no file.
    GAStream WriteSessionStream(const GArray<GAFilter>& filters);
    // Puts the removed signatures of a written stream back (a failed save).
    void ReadRemovedSignatures(const GAObject& sessionStream) { removed.Read(sessionStream); }
    static GpwSessionStamp::Result PatchStamp(const GAStream& sessionStream, const GADict* signatureField) {
        return GpwSessionStamp::Patch(sessionStream, signatureField);
    }

    // The session file's catalog entries, message and category of a job
    // info change.
    static constexpr int32_t kJobInfoChangedMessage = 1201061;
    static constexpr uint32_t kJobInfoCategory = 0x40000;

private:
    void MarkChanged();
    void WriteRecord(GADict& dict);

    GADoc document;
    GString comment;
    GpwDocState docState = GpwDocState::kDefault;
    GpwRemovedSignatures removed;
    int64_t historyLength = 0;
    GADoc historyFile;
    std::unique_ptr<GpwSessionRecord> ownEnvironment;
    GDateValue startTime;
    GDateValue endTime;
    GpwEditLog editLog;
    std::unique_ptr<GpwContactInfo> jobInfo;
    std::unique_ptr<GpwActiveSessionFile> file;
    GPathName folder;
    const GpwCertificateHost* host = nullptr;
    std::function<GpwSessionRecord()> environmentSource;
    std::unique_ptr<GpwCertificateLegacyPreflight> legacyCertificate;
};
