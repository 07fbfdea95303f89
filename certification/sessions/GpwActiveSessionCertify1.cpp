/*
 * Collects the version-1 data of a session and turns them into a session stream at save time.
 * Databases and the profile go straight into the session file's dictionary, while the comment,
 * state, times, edit log and job info stay in members until WriteRecord copies them there.
 * WriteSessionStream drives the save: it fills the dictionary, lets go of the profile handle,
 * embeds the file in the document, takes the profile back and finishes the stream with the stamp
 * and the removed signatures. The setters defined here mark the edited document as modified when
 * they change something, so that the change is not lost.
 */
#include "certification/sessions/GpwActiveSessionCertify1.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "base/io/GTempFileGuard.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/GmProfileFile.h"

namespace {

// Falls back to the temporary folder when no folder is given. The constructors use the result both
// for the session file and for the stored folder, in which the profile methods later make their
// temporary files.
GPathName SessionFolder(const GPathName& folder) {
    if (!folder.IsEmpty()) return folder;
    GPathName temp;
    GFileSystem::GetTempFolder(temp);
    return temp;
}

// Only the two preflight results carry over. A previous part in any other state,
// kRecordedAfterwards included, lets the new session start at kDefault, as does having no previous
// part.
GpwDocState InheritedState(const GpwSessionCertify1* previous) {
    if (!previous) return GpwDocState::kDefault;
    const GpwDocState state = previous->GetDocState();
    if (state == GpwDocState::kPreflightErrors || state == GpwDocState::kPreflightSuccess) return state;
    return GpwDocState::kDefault;
}

// kRecordedAfterwards is outside this group. WriteRecord then writes only the times that are set
// and leaves out the application, edit log, user and job info.
bool IsRecorded(GpwDocState state) {
    return state == GpwDocState::kDefault || state == GpwDocState::kPreflightErrors ||
           state == GpwDocState::kPreflightSuccess;
}

GAName DateName(const GADoc& doc, const GDateValue& time) {
    GBuffer text;
    time.ToPDFString(text);
    return GAName(doc, text, kGADirect);
}

// Gathers the stream in pieces until Read returns nothing more, so the length need not be known
// beforehand. An empty stream gives an empty buffer.
GBuffer ReadAll(GInStream& stream) {
    GBuffer all;
    GBuffer piece;
    while (stream.Read(piece, 65536) > 0) all.Append(piece.GetData(), piece.GetLength());
    return all;
}

GBuffer ReadFile(const GPathName& path) {
    GFileInStream in(path);
    return ReadAll(in);
}

// Copies from into to, with from's LastChanged (now when it has none).
void CopyProfile(const GmProfile& from, GmProfile& to) {
    to.CopyFrom(from);
    GDateValue changed;
    if (!from.GetModificationDate(changed)) changed = GDateValue(true);
    // Set after CopyFrom, so that this date stands whatever the copy brought along.
    to.SetModificationDate(changed);
}

}  // namespace

GpwActiveSessionCertify1::GpwActiveSessionCertify1(GpwSessionManager* manager, GpwSessionCertify1* previous,
                                                   const GADoc& doc, const GPathName& folder)
    : GpwSessionCertify1(manager, previous),
      document(doc),
      docState(InheritedState(previous)),
      removed(doc),
      startTime(GpwSession::UnsetDate()),
      endTime(GpwSession::UnsetDate()),
      file(std::make_unique<GpwActiveSessionFile>(SessionFolder(folder))),
      folder(SessionFolder(folder)) {}

GpwActiveSessionCertify1::GpwActiveSessionCertify1(GpwSessionManager* manager,
                                                   const GpwSessionCertify2* part2, const GString& text,
                                                   const GADoc& doc, int64_t length, const GADoc& history,
                                                   const GPathName& folder)
    : GpwSessionCertify1(manager, nullptr),
      document(doc),
      comment(text),
      docState(GpwDocState::kRecordedAfterwards),
      removed(doc),
      historyLength(length),
      historyFile(history),
      startTime(GpwSession::UnsetDate()),
      endTime(GpwSession::UnsetDate()),
      file(std::make_unique<GpwActiveSessionFile>(SessionFolder(folder))),
      folder(SessionFolder(folder)) {
    // Without a version-2 part the times stay unset, the comment stays the given text, and no own
    // environment exists, so GetEnvironment turns to the source.
    if (!part2) return;
    GDateValue time;
    // Read through a local, so that a part without a start time leaves the member at the unset
    // date, which GetStartTime reports as false.
    if (part2->GetStartTime(time)) startTime = time;
    if (part2->GetEndTime(time)) endTime = time;
    part2->GetComment(comment);
    // Fixes the earlier session's environment now. GetEnvironment prefers this record, so a source
    // set later cannot put the present operator or system in its place.
    ownEnvironment = std::make_unique<GpwSessionRecord>();
    part2->GetEnvironment(*ownEnvironment);
}

GpwActiveSessionCertify1::~GpwActiveSessionCertify1() {
    // The profile handle is of the session file, which goes first.
    legacyCertificate.reset();
    // The handle is kept in the base class, which is destroyed after this class's members and so
    // after the session file. Emptying it here releases the profile while its file still exists.
    // The own-profile mark is passed through unchanged.
    SetOwnProfile(HasOwnProfile(), GADict());
}

bool GpwActiveSessionCertify1::GetStartTime(GDateValue& time) const {
    // The time is assigned even when the result is false. WriteRecord relies on this, because it
    // may use the value after a false result.
    time = startTime;
    return startTime != GpwSession::UnsetDate();
}

bool GpwActiveSessionCertify1::GetEndTime(GDateValue& time) const {
    time = endTime;
    return endTime != GpwSession::UnsetDate();
}

void GpwActiveSessionCertify1::GetEnvironment(GpwSessionRecord& record) const {
    // The source is asked on every call and its answer is not kept, so for an open session two
    // calls can give different records if the operator or system data change between them.
    if (ownEnvironment)
        record = *ownEnvironment;
    else
        record = environmentSource ? environmentSource() : GpwSessionRecord();
}

void GpwActiveSessionCertify1::GetOperator(GpwContactInfo& info) const {
    GpwSessionRecord record;
    GetEnvironment(record);
    info = record.operatorBlock;
}

void GpwActiveSessionCertify1::GetApplication(GString& text) const {
    text.Clear();
    const GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
    if (!facade) return;
    const GpwApplicationInfo* info = GpwApplicationRegistry::Find(facade->GetOwnApplicationId());
    if (info) text = info->GetApplicationText();
}

// Job info is inherited: without a record of its own the session shows that of the nearest
// previous part that has one. An own record hides the inherited one even when it is empty. The
// pointer belongs to the part that holds the record, and SetJobInfo replaces the own one.
const GpwContactInfo* GpwActiveSessionCertify1::GetJobInfo() const {
    if (jobInfo) return jobInfo.get();
    return GetPrevious() ? GetPrevious()->GetJobInfo() : nullptr;
}

GADict GpwActiveSessionCertify1::GetSessionDict() const { return file->GetSessionDict(); }

// The mark goes on the edited document, not on the session file's document, since it is the edited
// document that takes in the session stream.
void GpwActiveSessionCertify1::MarkChanged() { document.SetModified(true); }

void GpwActiveSessionCertify1::SetComment(const GString& text) {
    comment = text;
    MarkChanged();
}

void GpwActiveSessionCertify1::SetDocState(GpwDocState state) {
    if (state == docState) return;
    docState = state;
    MarkChanged();
}

void GpwActiveSessionCertify1::SetProfileDB(const GBuffer* bytes) {
    file->SetDatabase(GName("ProfileDB"), 1, bytes);
    MarkChanged();
}

void GpwActiveSessionCertify1::SetReportDatabase(const GBuffer* bytes) {
    file->SetDatabase(GName("ReportDatabase"), 2, bytes);
    MarkChanged();
}

void GpwActiveSessionCertify1::SetSignOffDatabase(const GBuffer* bytes) {
    file->SetDatabase(GName("SignOffDatabase"), 2, bytes);
    MarkChanged();
}

void GpwActiveSessionCertify1::SetDatabase(GpwSessionCertify1::DatabaseKind kind,
                                           std::unique_ptr<GInStream> stream) {
    GBuffer bytes;
    if (stream) bytes = ReadAll(*stream);
    // Keeps a missing stream apart from an empty one. No stream passes null, which stores the name
    // Deleted; a stream of zero bytes passes an empty buffer, which is stored as data.
    const GBuffer* given = stream ? &bytes : nullptr;
    if (kind == kProfileDB)
        SetProfileDB(given);
    else if (kind == kReportDatabase)
        SetReportDatabase(given);
    else
        SetSignOffDatabase(given);
}

void GpwActiveSessionCertify1::SetProfile(std::unique_ptr<GInStream> stream) {
    GADict dict = GetSessionDict();
    GADict profile;
    if (stream) {
        // GmProfileFile opens a path, not a stream, so the bytes pass through a temporary file.
        // The guard must stay in scope until the profile has been copied out of it.
        GTempFileGuard temp =
            GTempFileGuard::CreateUnique(GPathName(folder, GPathName("CertProf_XXXXX.ppp")));
        {
            GFileOutStream out(temp.GetPath(), true);
            GBuffer piece;
            while (stream->Read(piece, 65536) > 0) out.Write(piece);
            // The output is closed, and its block left, before the file is opened again for
            // reading below.
            out.Close();
        }
        stream.reset();
        GmProfileFile loaded(temp.GetPath(), false);
        if (loaded.IsValid() && loaded.GetProfile()) {
            // The copy is built in the session file's document, because its dictionary is stored
            // there. The loaded profile belongs to the temporary file and could not be kept after
            // this block.
            GmProfile copy(file->GetDocument());
            CopyProfile(*loaded.GetProfile(), copy);
            profile = copy.GetDict();
        }
    }
    // The session counts as having its own profile even when the dictionary is invalid. That is
    // how a deletion overrides a profile from a previous session instead of letting it show
    // through.
    SetOwnProfile(true, profile);
    if (profile.IsValid())
        dict.Put(GName("NewProfile"), profile);
    else
        dict.Put(GName("NewProfile"), GAName(file->GetDocument(), GBuffer("Deleted"), kGADirect));
    MarkChanged();
}

bool GpwActiveSessionCertify1::GetProfileFile(GBuffer& bytes) const {
    bytes = GBuffer();
    const GADict profile = GetProfile();
    if (!profile.IsValid()) return false;
    GTempFileGuard temp = GTempFileGuard::CreateUnique(GPathName(folder, GPathName("CertProf_XXXXX.ppp")));
    {
        // The inner block ends the profile file's life before ReadFile opens the same path.
        GmProfileFile out(temp.GetPath(), true);
        if (!out.GetProfile()) throw GSimpleException(GpwActiveSessionFile::kCannotWrite);
        CopyProfile(GmProfile(profile), *out.GetProfile());
        if (!out.Save()) throw GSimpleException(GpwActiveSessionFile::kCannotWrite);
    }
    bytes = ReadFile(temp.GetPath());
    return true;
}

std::unique_ptr<GInStream> GpwActiveSessionCertify1::GetProfileStream() const {
    auto bytes = std::make_unique<GBuffer>();
    // The result can be ignored: without a profile the buffer is left empty, and the caller gets
    // an empty stream instead of null.
    GetProfileFile(*bytes);
    return std::make_unique<GMemoryInStream>(bytes.release());
}

GpwCertificateLegacyPreflight* GpwActiveSessionCertify1::GetLegacyPreflightCertificate(bool create) {
    // With a profile in force the certificate is made even when create is off, since there is
    // something for it to show. Later calls return the same object until
    // RemoveLegacyPreflightCertificate deletes it.
    if (!create && !GetProfile().IsValid()) return legacyCertificate.get();
    if (!legacyCertificate)
        legacyCertificate = std::make_unique<GpwCertificateLegacyPreflight>(*this, *this, host);
    return legacyCertificate.get();
}

void GpwActiveSessionCertify1::RemoveLegacyPreflightCertificate() {
    // The data must be removed while the certificate still exists. The state goes back to kDefault
    // even when there was no certificate.
    if (legacyCertificate) legacyCertificate->RemoveAllData();
    SetDocState(GpwDocState::kDefault);
    legacyCertificate.reset();
}

void GpwActiveSessionCertify1::SetJobInfo(const GpwContactInfo& info, bool log) {
    const GpwContactInfo* current = GetJobInfo();
    // Compared with the info in force, inherited or own. Setting what a previous session already
    // has stores nothing and logs nothing, while an empty record set over inherited info does
    // differ and is stored, which hides the inherited one.
    if (current ? info == *current : info.IsEmpty()) return;
    jobInfo = std::make_unique<GpwContactInfo>(info);
    MarkChanged();
    if (!log) return;
    GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
    if (!facade) return;
    GpwEditLogRecord record(kJobInfoChangedMessage);
    record.SetCategories(kJobInfoCategory);
    facade->AddEditLogRecord(document, record, -1);
}

void GpwActiveSessionCertify1::WriteRecord(GADict& dict) {
    GADoc session = file->GetDocument();
    // A profile database is kept only beside a preflight result; in the other states an entry
    // stored earlier is taken out before the save.
    if (docState != GpwDocState::kPreflightErrors && docState != GpwDocState::kPreflightSuccess)
        dict.Remove(GName("ProfileDB"));
    dict.Put(GName("Version"), GANumber(session, kGADirect, 1));
    dict.Put(GName("Comment"), GAString(session, comment, kGADirect));
    dict.Put(GName("DocState"), GANumber(session, kGADirect, static_cast<int32_t>(docState)));
    const bool recorded = IsRecorded(docState);
    GDateValue time;
    // GetStartTime has to stand first in this test, because it is also the call that fills the
    // time written here.
    if (GetStartTime(time) || recorded) dict.Put(GName("StartTime"), DateName(session, time));
    const bool endSet = GetEndTime(time);
    // A recorded session without an end time ends at the moment of the save. The member stays
    // unset, so a later save takes a new time.
    if (!endSet && recorded) time = GDateValue(true);
    if (endSet || recorded) dict.Put(GName("EndTime"), DateName(session, time));
    if (!recorded) return;
    GString application;
    GetApplication(application);
    dict.Put(GName("SessionEnv"), GAName(session, application.ToBuffer(GEncoding::GetUTF8()), kGADirect));
    GAObject log;
    GAObject applications;
    editLog.Write(session, log, applications);
    if (applications.IsValid()) dict.Put(GName("Applications"), applications);
    if (log.IsValid()) dict.Put(GName("EditLog"), log);
    GpwSessionRecord environment;
    GetEnvironment(environment);
    const GAObject user = environment.WriteDict(session, false);
    if (user.IsValid()) dict.Put(GName("UserID"), user);
    // Only the session's own job info is written. Inherited info stays with the previous part and
    // is found through GetJobInfo.
    if (!jobInfo) return;
    GADict job(session, kGAIndirect);
    const GpwContactInfo& j = *jobInfo;
    GpwWriteTextEntry(GName("Name"), j.userName, false, job);
    GpwWriteTextEntry(GName("Company"), j.department, false, job);
    GpwWriteTextEntry(GName("Street"), j.street, false, job);
    GpwWriteTextEntry(GName("City"), j.city, false, job);
    GpwWriteTextEntry(GName("State"), j.state, false, job);
    GpwWriteTextEntry(GName("Country"), j.country, false, job);
    GpwWriteTextEntry(GName("Phone"), j.phone, false, job);
    GpwWriteTextEntry(GName("Fax"), j.fax, false, job);
    GpwWriteTextEntry(GName("Email"), j.email, false, job);
    GpwWriteTextEntry(GName("Message"), j.message, false, job);
    GpwWriteTextEntry(GName("PostalCode"), j.postalCode, false, job);
    dict.Put(GName("JobInfo"), job);
}

GAStream GpwActiveSessionCertify1::WriteSessionStream(const GArray<GAFilter>& filters) {
    // This handle is of the session file as it is before Embed, which opens the file again. After
    // that the dictionary has to be fetched anew, as is done below for the profile.
    GADict dict = file->GetSessionDict();
    WriteRecord(dict);
    const bool ownProfile = HasOwnProfile();
    // Drops the profile handle before the file is closed and reopened, but keeps the own-profile
    // mark. The mark was read beforehand because it decides whether the profile is fetched again.
    SetOwnProfile(ownProfile, GADict());
    GAStream stream = file->Embed(document, filters);
    // The session file was opened again: take the profile from it.
    if (ownProfile) SetOwnProfile(true, file->GetSessionDict().GetDict(GName("NewProfile")));
    GBuffer stamp(std::string(16, '\0').data(), 16);
    if (historyLength != 0) {
        GpwHistoryCheckSumGenerator generator(historyFile, historyLength);
        // The stamp is reset on failure, so that nothing Compute may have left in it reaches the
        // stream. Without a history length the generator is not run and the zero bytes stay.
        if (!generator.Compute(stamp)) stamp = GBuffer(std::string(16, '\0').data(), 16);
    }
    GpwActiveSessionFile::FinishStream(stream, stamp, removed);
    return stream;
}
