/*
 * Follows one PDF document through its saves and keeps its certification history: the will-save
 * handler closes the open session and writes its records, and the did-save handler rebuilds the
 * session list from the document and opens the next session. Both share the pending-save fields,
 * so that success ends in FinishSave and RestartActiveSession and failure in UndoWillSave. When
 * the save carries a signature, the did-save defers that choice to the signing message. sessions
 * owns the objects, while activeSession and v1HistorySessions are plain pointers into it and have
 * to be cleared whenever the sessions behind them go.
 */
#include "certification/sessions/GpwSessionManager.h"

#include <ctime>
#include <string>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GTraceSettings.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwCachedHistorySessionCertify1.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "certification/sessions/GpwHistorySession.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwHistorySessionCertify2.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "certification/workflow/GpwSignatureTracker.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOKeepModified.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/file/GACurrentPDFVersion.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

// The first two ids go into edit log records as numbers; the other four are looked up through
// GStringFileManager where they are used.
constexpr int32_t kTextModifiedBeforeLog = 1201029;
constexpr int32_t kTextTicketAdded = 1201065;
constexpr int32_t kTextOriginalDocument = 1201070;
constexpr int32_t kTextActiveSession = 1201072;
constexpr int32_t kTextStartedByTicket = 1201073;
constexpr int32_t kTextUnknownEdits = 1201111;

// How far into the file the header's version is looked for.
constexpr int64_t kHeaderWindow = 1500;

// A function-local static is built on first use, so these names do not depend on the
// initialization order of other translation units.
const GName& FilterKey() {
    static const GName name("Filter");
    return name;
}
const GName& KP2Key() {
    static const GName name("KP2");
    return name;
}
const GName& MetadataKey() {
    static const GName name("Metadata");
    return name;
}

const GName& VersionKey() {
    static const GName name("Version");
    return name;
}

// The length is passed along, so a zero byte inside the text does not cut the string short.
std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GDateValue NowUtc() { return GDateValue(true); }

void Trace(const GBuffer& message) {
    GTraceSettings* settings = GTraceSettings::GetInstance();
    if (settings == nullptr) return;
    try {
        settings->Trace(GBuffer("GpwSessionManager"), GTraceLocation{__FILE__, __func__, __LINE__}, message);
    } catch (const GException&) {
        // A trace file that cannot be written does not stop the save.
    }
}

}  // namespace

// Defaulted here because the header only forward-declares the two part classes, and destroying or
// moving the unique_ptr vectors needs the complete types.
GpwSessionManager::HistoryLists::HistoryLists() = default;
GpwSessionManager::HistoryLists::~HistoryLists() = default;
GpwSessionManager::HistoryLists::HistoryLists(HistoryLists&&) noexcept = default;
GpwSessionManager::HistoryLists& GpwSessionManager::HistoryLists::operator=(HistoryLists&&) noexcept =
    default;

GpwSessionManager::GpwSessionManager(const GADoc& doc, uint32_t mode) : document(doc), sourceDocument(doc) {
    auto writer = std::make_unique<GpwPrivateDataReaderWriter>(document);
    // The plain pointer is taken before the move; root owns the object from the next line on, so
    // readerWriter is valid just as long as root is.
    readerWriter = writer.get();
    root = std::make_unique<KP2::Root>(std::move(writer));
    // Foreign bits are dropped before the test for zero: mode 6 becomes 2 (version 2 alone), while
    // mode 4 becomes 0 and therefore 3, which records both.
    mode &= kRecordVersion1 | kRecordVersion2;
    if (mode == 0) mode = kRecordVersion1 | kRecordVersion2;
    recordV1 = (mode & kRecordVersion1) != 0;
    recordV2 = (mode & kRecordVersion2) != 0;
    firstUnrecordedRevision = -1;
    tracker = std::make_unique<GpwSignatureTracker>(document);
    SetDefaultFilter();
    ReadHeaderVersion();
    // Has to come before ReloadSessions, which asks the container for its sessions when it decides
    // whether the document is certified.
    ReadXMPAtStart();
    ReloadSessions();
    // Connected last, so that no save message arrives while the sessions are still being built.
    ConnectReceivers();
}

// Messages are cut off first, then the sessions go while tracker and root still exist. Left to the
// implicit member order, tracker, which is declared after sessions, would be destroyed before
// them.
GpwSessionManager::~GpwSessionManager() {
    DisconnectReceivers();
    activeSession = nullptr;
    DeleteSessions();
    tracker.reset();
    root.reset();
}

// Both signing ids arrive through the same Receive overload, so OnDigitalSignature tells them
// apart by id.
void GpwSessionManager::ConnectReceivers() {
    GReceiver<GADocWillSaveMessage>::Connect(GADocSignal::kWillSave);
    GReceiver<GADocDidSaveMessage>::Connect(GADocSignal::kDidSave);
    GReceiver<GADocDigSignatureMessage>::Connect(GODigSignatureSignal::kSigned);
    GReceiver<GADocDigSignatureMessage>::Connect(GODigSignatureSignal::kSigningFailed);
    GReceiver<GOSaveMessage>::Connect(GODocumentSignal::kWillSave);
}

void GpwSessionManager::DisconnectReceivers() {
    GReceiver<GOSaveMessage>::Disconnect(GODocumentSignal::kWillSave);
    GReceiver<GADocDigSignatureMessage>::Disconnect(GODigSignatureSignal::kSigningFailed);
    GReceiver<GADocDigSignatureMessage>::Disconnect(GODigSignatureSignal::kSigned);
    GReceiver<GADocDidSaveMessage>::Disconnect(GADocSignal::kDidSave);
    GReceiver<GADocWillSaveMessage>::Disconnect(GADocSignal::kWillSave);
}

// Destroys the newest session first, because the open session and the appended version-1 parts are
// given a pointer to the part before them; vector::clear promises no such order.
void GpwSessionManager::DeleteSessions() {
    activeSession = nullptr;
    while (!sessions.empty()) sessions.pop_back();
}

// Picks the first that exists: the filter the reader already has, the filter of the newest
// version-1 session stream, then FlateDecode. New records thus go on in the form the document
// already uses.
void GpwSessionManager::SetDefaultFilter() {
    if (readerWriter->GetFilter().IsValid()) return;
    GAArray array = GetV1SessionsArray();
    if (array.IsValid() && array.GetCount() > 0) {
        GAObject last = array.Get(array.GetCount() - 1);
        if (last.IsOfType(kGAStreamType)) {
            GAObject filter = GAStream(last).GetDict().Get(FilterKey());
            if (filter.IsValid() && filter.GetType() != kGANullType) {
                readerWriter->SetFilter(filter);
                return;
            }
        }
    }
    readerWriter->SetFilter(GAName(document, GBuffer("FlateDecode"), kGADirect));
}

void GpwSessionManager::SetPrivateDataFilter(const GAObject& filter) { readerWriter->SetFilter(filter); }

const GAObject& GpwSessionManager::GetPrivateDataFilter() const { return readerWriter->GetFilter(); }

void GpwSessionManager::ReadHeaderVersion() {
    // 1.4 is preset, so the fields hold a usable version even if the call leaves them as they are.
    headerMajor = 1;
    headerMinor = 4;
    document.GetHeaderVersion(headerMajor, headerMinor);
}

void GpwSessionManager::ReadXMPAtStart() {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return;
    // The packet as it stands: the document's XMP object when one is kept
    // (it may hold changes not yet written), else the catalog's Metadata
    // stream, read by the container without a toolkit object in between.
    GBuffer packet;
    // If reading fails halfway, the buffer is emptied, so the container is handed an empty string
    // instead of part of a packet.
    try {
        if (GOXMPMetadata* metadata = factory->GetXMPMetadata(document, false, false)) {
            metadata->Serialize(packet);
        } else {
            const GAObject stream = document.GetRoot().Get(MetadataKey());
            if (stream.IsOfType(kGAStreamType)) GAStream(stream).GetData(packet);
        }
    } catch (const GException&) {
        // A stream that cannot be read holds no packet.
        packet = GBuffer();
    }
    try {
        root->ReadXMP(std::string(packet.GetData(), static_cast<size_t>(packet.GetLength())));
    } catch (const KP2::Exception&) {
        // The container keeps what it had.
    }
}

// The receivers connect by message id and not by document, so each of the four handlers has to ask
// this before it touches any state.
bool GpwSessionManager::IsOwnDocument(const GADoc& doc) const {
    return doc.IsValid() && doc.IsSame(document);
}

// The newest cross-reference offset marks where the open session starts in the file; 0 stands for
// a document that has none.
int64_t GpwSessionManager::LastXRefOffset() const {
    GArray<int64_t> offsets;
    document.GetXRefOffsets(offsets);
    return offsets.GetCount() > 0 ? offsets[offsets.GetCount() - 1] : 0;
}

// Gives 0 without a file, in which case ReloadSessions adds no session for the original document.
int64_t GpwSessionManager::FileLength() const {
    GAPDFFile* file = document.GetFile();
    return file != nullptr ? file->GetSize() : 0;
}

void GpwSessionManager::NotifyChanged() { Notify(0); }

GADict GpwSessionManager::GetV1WorkflowDict() const { return GpwVersion1Data::FindWorkflowDict(document); }

GAArray GpwSessionManager::GetV1SessionsArray() const {
    // The method is const and so is the member here; the local copy provides a handle that is not.
    GADoc doc = document;
    return GpwVersion1Data::GetSessions(doc, false);
}

GADict GpwSessionManager::GetOrCreateV1WorkflowDict() {
    const bool existed = GetV1WorkflowDict().IsValid();
    GADict workflow = GpwVersion1Data::GetOrCreateWorkflowDict(document);
    // A new workflow dictionary counts as certification data, so a cached answer of kNone would
    // now be wrong.
    if (!existed) certificationState = CertificationState::kUndetermined;
    return workflow;
}

// Four things count as certification: an open session, the version-1 workflow dictionary, sessions
// in the container and a pending proof of preflight. An undetermined cache is ignored, and after
// the call the state is either kNone or kPresent.
bool GpwSessionManager::HasCertificationData(bool useCache) {
    if (useCache && certificationState != CertificationState::kUndetermined)
        return certificationState == CertificationState::kPresent;
    CertificationState state = CertificationState::kPresent;
    if (activeSession == nullptr && !GetV1WorkflowDict().IsValid() && root->GetSessions().empty())
        state = root->HasPendingProofOfPreflightCertificate() ? CertificationState::kPresent
                                                              : CertificationState::kNone;
    certificationState = state;
    return state == CertificationState::kPresent;
}

bool GpwSessionManager::IsVersion1InUse() const {
    if (recordV1) return true;
    return activeSession != nullptr && activeSession->GetCertify1().HasProfileData();
}

// The result belongs to sessions and dies with the next reload, so callers must not keep it across
// a save.
GpwSession* GpwSessionManager::FindSession(const KP2::Session* session) const {
    if (session == nullptr) return nullptr;
    for (const auto& element : sessions) {
        // Stretches without records are not composites; the cast gives null for them and the loop
        // passes on.
        auto* composite = dynamic_cast<GpwSessionComposite*>(element.get());
        if (composite != nullptr && composite->GetPart2() != nullptr &&
            composite->GetPart2()->GetKP2Session() == session)
            return element.get();
    }
    return nullptr;
}

GpwSession* GpwSessionManager::FindSession(const GpwSessionCertify1* part) const {
    if (part == nullptr) return nullptr;
    for (const auto& element : sessions) {
        auto* composite = dynamic_cast<GpwSessionComposite*>(element.get());
        if (composite != nullptr && composite->GetPart1() == part) return element.get();
    }
    return nullptr;
}

void GpwSessionManager::ReloadSessions() {
    // Parts kept by a reload that failed are never taken over.
    spareV1Parts.clear();
    // The flag serves one reload only. The parts must be taken out before DeleteSessions, which
    // would destroy them together with their sessions.
    if (std::exchange(reuseV1Parts, false)) KeepV1Parts();
    DeleteSessions();
    firstUnrecordedRevision = -1;
    // These pointers lead into the sessions just deleted, so the list is emptied before anything
    // can ask for the last part.
    v1HistorySessions.SetSize(0);
    checksumsVerified = false;
    certificationState = CertificationState::kUndetermined;
    // Without certification data the whole file becomes a single stretch outside the workflow, as
    // long as it has any bytes.
    if (!HasCertificationData(false)) {
        const int64_t length = FileLength();
        if (length > 0)
            sessions.push_back(std::make_unique<GpwSessionUnknown>(
                this, GStringFileManager::GetString(kTextOriginalDocument), length,
                GpwSessionState::kNotInWorkflow));
    } else {
        HistoryLists lists;
        CollectHistorySessions(lists);
        // The entries hold indexes into lists, and BuildSessionList then moves the parts out of
        // it, so lists must stay unchanged between these two calls.
        std::vector<MergeEntry> entries = MergeHistory(lists);
        BuildSessionList(entries, lists);
        // Runs after the list is built because it marks the history sessions in it.
        CheckAuditTrailSignature(document);
    }
    spareV1Parts.clear();
    // Passing true leaves an uncertified document uncertified: it gets a stretch for the current
    // edits, not a recording session.
    StartActiveSession(true);
}

void GpwSessionManager::RestartActiveSession() {
    // Asked before anything is dropped: the open session alone can make the document count as
    // certified, and DeleteSessions clears it.
    const bool certified = HasCertificationData(false);
    // Outside a save the open version-2 session was never written: it goes
    // with the open session.
    if (KP2::Session* open = root->GetActiveSession()) {
        // The sessions go first, because their version-2 parts point at container sessions and the
        // open one is about to be removed.
        DeleteSessions();
        const auto all = root->GetSessions();
        if (!all.empty() && all.back() == open) root->RemoveSessionAt(all.size() - 1, false);
    }
    // The former value is put back on both ways out, so a nested call does not clear the flag of
    // the outer one.
    const bool was = reloading;
    reloading = true;
    try {
        ReloadSessions();
        // A document in the workflow stays there, also when nothing of it
        // was saved yet.
        if (certified && activeSession == nullptr) {
            // ReloadSessions found no data and ended the list with a stretch outside the workflow.
            // That last entry makes room for a real open session, started without the check for
            // data.
            if (!sessions.empty()) sessions.pop_back();
            StartActiveSession(false);
        }
    } catch (...) {
        reloading = was;
        throw;
    }
    reloading = was;
}

// With required set, a document without certification data gets only a GpwSessionUnknown of length
// -1, and activeSession stays null. Callers that need a session must test for that or pass false.
void GpwSessionManager::StartActiveSession(bool required) {
    if (required && !HasCertificationData(false)) {
        sessions.push_back(std::make_unique<GpwSessionUnknown>(
            this, GStringFileManager::GetString(kTextActiveSession), -1, GpwSessionState::kNotInWorkflow));
    } else {
        KP2::Session* opened = root->StartSession(true);
        opened->SetStartByte(LastXRefOffset());
        // Walks from the newest session back and judges only the first history session that has a
        // version-2 part; unknown stretches and purely version-1 sessions are passed over.
        for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
            if (!(*it)->IsKindOf(GpwSessionTypeName(GpwSessionKind::kHistory))) continue;
            auto* history = static_cast<GpwHistorySession*>(it->get());
            if (history->GetPart2() == nullptr) continue;
            // Earlier edits can no longer be accounted for here, so all zones are marked as
            // touched and the new session carries a note about unknown edits.
            if (history->GetPart2()->GetState() == GpwSessionCertify2State::kCorrupt || auditTrailInvalid) {
                root->TouchZones({"/All"});
                KP2::AltText note;
                note.Clear(Utf8(GStringFileManager::GetString(kTextUnknownEdits)));
                opened->GetChangeDescriptions().push_back(note);
            }
            break;
        }
        // Covers an invalid audit trail when the loop met no version-2 part. The test for an empty
        // list keeps the note from being added twice.
        if (auditTrailInvalid && opened->GetChangeDescriptions().empty()) {
            root->TouchZones({"/All"});
            KP2::AltText note;
            note.Clear(Utf8(GStringFileManager::GetString(kTextUnknownEdits)));
            opened->GetChangeDescriptions().push_back(note);
        }
        GpwSessionCertify1* previous = LastV1HistoryPart();
        // The plain pointer is taken before ownership moves into the list; moving the unique_ptr
        // does not move the session itself.
        auto made = std::make_unique<GpwActiveSession>(*this, previous, GPathName());
        activeSession = made.get();
        sessions.push_back(std::move(made));
        // A positive value is the index of the first session without a version-1 record; both -1
        // and 0 mean that there is nothing to catch up on.
        if (firstUnrecordedRevision > 0) {
            GOKeepModified keep(document);
            activeSession->GetCertify1().SetDocState(GpwDocState::kDefault);
        }
        activeSession->StartLogging();
    }
    if (activeSession != nullptr) activeSession->GetCertificateList().ResetCertificates();
    NotifyChanged();
    // The steps above may have cached an answer while the list was still changing, so the next
    // cached query has to work it out again.
    certificationState = CertificationState::kUndetermined;
}

void GpwSessionManager::StartCertification() {
    // Read before the session is started, so the answer reflects the user's edits and not what
    // starting a session may change.
    const bool modified = document.IsModified();
    if (!sessions.empty()) {
        // The last entry is replaced, whether it is an open session or the stretch outside the
        // workflow; the plain pointer is cleared before its object is freed.
        if (sessions.back().get() == activeSession) activeSession = nullptr;
        sessions.pop_back();
    }
    StartActiveSession(false);
    if (modified && activeSession != nullptr) {
        activeSession->AddEditRecord(GpwEditLogRecord(kTextModifiedBeforeLog));
    }
    certificationState = CertificationState::kUndetermined;
}

void GpwSessionManager::RemoveCertification() {
    GADict catalog = document.GetRoot();
    GAObject orvanta = catalog.Get(GpwVersion1Data::OrvantaKey());
    if (orvanta.IsOfType(kGADictType)) {
        GADict dict(orvanta);
        if (dict.Has(GpwVersion1Data::WorkflowKey())) dict.Remove(GpwVersion1Data::WorkflowKey());
        // The outer dictionary goes only when nothing else is left in it, so other entries stored
        // there survive.
        if (dict.GetCount() == 0) catalog.Remove(GpwVersion1Data::OrvantaKey());
    }
    if (KP2::Session* open = root->GetActiveSession()) root->RemoveSession(open, true);
    WriteXMP();
    if (catalog.Has(KP2Key())) catalog.Remove(KP2Key());
    // Reloads after the catalog entries are gone, so the new list is built from what is left.
    ReloadSessions();
    GpwRemoveAuditTrailSignature(document);
    certificationState = CertificationState::kUndetermined;
}

// A certified document that does not record version 2 is left alone. An uncertified one goes on in
// either mode, so that an existing packet is brought in line with a container that has no
// sessions.
void GpwSessionManager::WriteXMP() {
    const bool has = HasCertificationData(false);
    if (has && !recordV2) return;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return;
    GOXMPMetadata* metadata = factory->GetXMPMetadata(document, has, true);
    if (metadata == nullptr) return;
    root->WriteXMP(metadata->GetMeta());
    metadata->WriteToDocument(document);
}

void GpwSessionManager::Update(GSubjectT<>* subject, int32_t aspect) { OnXMPChanged(subject, aspect); }

void GpwSessionManager::OnXMPChanged(GSubjectT<>* subject, int32_t aspect) {
    if (aspect != GOXMPMetadata::kPacketReplaced) return;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return;
    GOXMPMetadata* metadata = factory->GetXMPMetadata(document, false, false);
    // The metadata object is cast to its GSubjectT base before comparing, since the two addresses
    // must refer to the same base. Changes of other subjects are ignored.
    if (metadata == nullptr || static_cast<GSubjectT<>*>(metadata) != subject) return;
    // Must be read before the ticket is taken over, because a pending proof of preflight itself
    // counts as certification data.
    const bool had = HasCertificationData(false);
    try {
        if (!root->TakeOverProofOfPreflight(metadata->GetMeta())) return;
    } catch (const KP2::Exception&) {
        return;
    }
    if (activeSession == nullptr) {
        if (had) return;
        // The last entry is the stretch outside the workflow. The ticket just taken over should
        // now satisfy the check in StartActiveSession; if it does not, activeSession stays null
        // and nothing is logged.
        if (!sessions.empty()) sessions.pop_back();
        StartActiveSession(true);
        if (activeSession == nullptr) return;
        activeSession->SetComment(GStringFileManager::GetString(kTextStartedByTicket));
    } else {
        activeSession->GetCertificateList().ResetCertificates();
        NotifyChanged();
    }
    GpwEditLogRecord record(kTextTicketAdded);
    record.SetQuiet(1);
    activeSession->AddEditRecord(record);
}

void GpwSessionManager::Receive(int32_t id, const GADocWillSaveMessage& message) { OnWillSave(id, message); }
void GpwSessionManager::Receive(int32_t id, const GADocDidSaveMessage& message) { OnDidSave(id, message); }
void GpwSessionManager::Receive(int32_t id, const GADocDigSignatureMessage& message) {
    OnDigitalSignature(id, message);
}
void GpwSessionManager::Receive(int32_t id, const GOSaveMessage& message) { OnSaveParameters(id, message); }

// Decides whether the catalog's Version can go and the header carry the version instead. It may
// also change the version, compression and incremental flag of the save, so the caller must read
// those afterwards.
void GpwSessionManager::DecideRemoveVersionKey(GADocSaveParams& params) {
    int32_t askedMajor = 0;
    int32_t askedMinor = 0;
    params.GetVersion(askedMajor, askedMinor);
    removeVersionKey = false;
    if (alwaysRemoveVersionKey) {
        removeVersionKey = true;
    } else if (restoreHeaderVersion) {
        // With restoring on, the key goes when the save asks for no version (0.0), for the current
        // one, or for 1.4 or lower with client value 0 and compression 3. Any other request keeps
        // it.
        const bool asksNothing = askedMajor == 0 && askedMinor == 0;
        const bool asksCurrent = askedMajor == kGACurrentPDFMajor && askedMinor == kGACurrentPDFMinor;
        const bool asksOld = askedMajor == 1 && askedMinor <= 4 && document.GetClientValue() == 0 &&
                             params.GetCompression() == 3;
        removeVersionKey = asksNothing || asksCurrent || asksOld;
    }
    if (!removeVersionKey) return;
    int32_t major = 0;
    int32_t minor = 0;
    document.GetVersion(major, minor);
    // The catalog keeps its Version when the header cannot take the new
    // text in place: the version is never lost.
    if (!HeaderTakesVersion(major, minor)) {
        removeVersionKey = false;
        return;
    }
    // The effective version is handed to the save explicitly, since the catalog entry that may
    // have held it is about to be removed.
    params.SetVersion(major, minor);
    // Tests the document's version, not the requested one: a 1.4 document saved with request 0.0,
    // client value 0 and compression 3 ends up with compression 2 and a full save.
    if (major == 1 && minor <= 4 && document.GetClientValue() == 0 && params.GetCompression() == 3) {
        params.SetCompression(2);
        params.SetIncremental(false);
    }
}

void GpwSessionManager::OnWillSave(int32_t id, const GADocWillSaveMessage& message) {
    if (id != GADocSignal::kWillSave || !IsOwnDocument(message.doc) || message.params == nullptr) return;
    // The writer's copy of the parameters, which the save reads after this
    // message.
    GADocSaveParams& params = const_cast<GADocSaveParams&>(*message.params);
    // Lives until the save's did-save message, which this save sends.
    signaturePlaceholder = params.GetSignaturePlaceholder();
    // Asked once, before the relay's listeners run, so the whole handler acts on a single answer.
    const bool certified = HasCertificationData(false);
    if (certified) params.SetMergeIdentical(true);
    reuseV1Parts = false;
    GSignal<GADocWillSaveMessage>::Instance(kWillSaveRelay)->Send(message);
    // An incremental save appends to an existing file, so a document that is no longer the one the
    // manager was made for is written in full.
    if (!document.IsSame(sourceDocument)) params.SetIncremental(false);
    // Has to come before the incremental flag is tested below, because it can turn an incremental
    // save into a full one.
    DecideRemoveVersionKey(params);
    if (certified && activeSession != nullptr) {
        // The snapshot is taken before anything is written, and savePending is set only after it,
        // so UndoWillSave has something to restore whenever it runs.
        removedBeforeSave = activeSession->GetCertify1().GetRemovedSignatureList().Snapshot();
        savePending = true;
        const bool v1 = IsVersion1InUse();
        // Older stretches get their records before the open session appends its own, which keeps
        // the array in file order.
        if (v1) BackfillV1Sessions();
        activeSession->StopLogging();
        if (GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance())
            facade->NotifyDocumentWillSave(document);
        if (!params.IsIncremental()) {
            // A full save writes the file anew, so the old start offset no longer means anything.
            // UndoWillSave recognizes the 0 and puts an offset back.
            if (KP2::Session* open = root->GetActiveSession()) open->SetStartByte(0);
            if (v1 && !activeSession->GetCertify1().GetZorvikDict().IsValid())
                RewriteV1Data(document.GetPathName(), GPathName(params));
        }
        // Goes by recordV1 and not by v1: a document that records version 2 alone closes its
        // certificates that way even if profile data makes it write a version-1 record too.
        const bool changed = recordV1 ? activeSession->GetCertificateList().CloseCertificatesVersion1()
                                      : activeSession->GetCertificateList().CloseCertificatesVersion2();
        if (changed) {
            activeSession->GetCertificateList().ResetCertificates();
            NotifyChanged();
        }
        // Set before either record is written, so the version-1 stream and the XMP data can both
        // carry the end time.
        activeSession->SetEndTime(NowUtc());
        pendingRecordCount = -1;
        if (v1) {
            GArray<GAFilter> filters;
            readerWriter->MakeFilters(filters);
            GAStream stream = activeSession->WriteVersion1Data(filters);
            GAArray array = GpwVersion1Data::GetSessions(document, true);
            array.Append(stream);
            // Remembers the count including the new record, so a failed save can tell whether that
            // record is still the last one.
            pendingRecordCount = array.GetCount();
            RecordVersionChange();
        }
        if (recordV2) WriteXMP();
    }
    // DecideRemoveVersionKey has already passed the version on to the save parameters, so it is
    // not lost with the key. This applies to uncertified documents as well.
    if (removeVersionKey) document.GetRoot().Remove(VersionKey());
    // Kept for the did-save and signing handlers, which no longer see the parameters.
    saveIncremental = params.IsIncremental();
}

// Acts once per prepared save: savePending is cleared at the start, so a second call does nothing.
// Records added by BackfillV1Sessions stay, since only the open session's own record is taken out.
void GpwSessionManager::UndoWillSave() {
    if (activeSession == nullptr || !savePending) return;
    savePending = false;
    activeSession->GetCertify1().GetRemovedSignatureList().Restore(removedBeforeSave);
    removedBeforeSave.clear();
    // If the will-save raised the array from 3 to 4 records, index 3 is removed only while the
    // count is still 4.
    if (pendingRecordCount > 0) {
        GAArray array = GetV1SessionsArray();
        // Only the record this save appended goes: a document that read its
        // old file again no longer holds it.
        if (array.IsValid() && array.GetCount() == pendingRecordCount) array.Remove(pendingRecordCount - 1);
        pendingRecordCount = -1;
    }
    // Only a start byte of 0, as set for a full save, is replaced; an incremental save left the
    // offset as it was.
    if (KP2::Session* open = root->GetActiveSession())
        if (open->GetStartByte() == 0) open->SetStartByte(LastXRefOffset());
    activeSession->StartLogging();
}

// Ending the container's session matters for what follows: RestartActiveSession treats a session
// that is still open as unsaved and removes it.
void GpwSessionManager::FinishSave() {
    savePending = false;
    removedBeforeSave.clear();
    pendingRecordCount = -1;
    if (root->GetActiveSession() != nullptr) root->EndSession();
}

void GpwSessionManager::OnDidSave(int32_t id, const GADocDidSaveMessage& message) {
    if (id != GADocSignal::kDidSave || !IsOwnDocument(message.doc) || message.flag) return;
    // Cleared on success and failure alike, because the placeholder belongs to the save and must
    // not be used after it.
    const GASignaturePlaceholder* placeholder = std::exchange(signaturePlaceholder, nullptr);
    if (message.value != 0) {
        UndoWillSave();
        return;
    }
    if (removeVersionKey) {
        // The fields are read again after the attempt, so they match the header whether or not it
        // was changed.
        PatchHeaderVersion();
        ReadHeaderVersion();
    }
    // Must happen before the restart, which destroys the open session that patches the stamp of
    // the record it has just written.
    if (IsVersion1InUse() && activeSession != nullptr) {
        GAArray array = GetV1SessionsArray();
        if (array.IsValid() && array.GetCount() > 0) {
            GAObject last = array.Get(array.GetCount() - 1);
            if (last.IsOfType(kGAStreamType)) {
                // The signature's range as the save wrote it: reading the
                // field now would load its value before it is filled in.
                int64_t rangeStart = -1;
                int64_t rangeEnd = -1;
                if (tracker->IsSignatureSeen() && placeholder != nullptr && placeholder->written &&
                    placeholder->byteRangeLength > 0) {
                    rangeStart = placeholder->byteRangeOffset;
                    // Both ends are inclusive: offset 1000 and length 50 give 1000 to 1049.
                    // Without a written signature both stay -1.
                    rangeEnd = rangeStart + placeholder->byteRangeLength - 1;
                }
                activeSession->PatchStamp(GAStream(last), rangeStart, rangeEnd);
            }
        }
    }
    if (tracker->IsSignatureSeen()) {
        // The signing pass decides: its end closes the session, its failure
        // puts it back.
        reloadAfterSignature = true;
        return;
    }
    FinishSave();
    reloadAfterSignature = false;
    // Set right before the restart, because ReloadSessions uses the flag up. A full save leaves it
    // false and the version-1 parts are read anew.
    reuseV1Parts = saveIncremental;
    RestartActiveSession();
}

void GpwSessionManager::OnDigitalSignature(int32_t id, const GADocDigSignatureMessage& message) {
    if (!IsOwnDocument(message.doc)) return;
    if (id != GODigSignatureSignal::kSigned && id != GODigSignatureSignal::kSigningFailed) return;
    // Signing messages count only after a did-save that deferred its end; without one there is no
    // pending session to close or put back.
    if (!reloadAfterSignature) return;
    reloadAfterSignature = false;
    if (id == GODigSignatureSignal::kSigningFailed) {
        // The document is saved again plainly: the open session stays and is
        // written by that save.
        UndoWillSave();
        return;
    }
    FinishSave();
    reuseV1Parts = saveIncremental;
    RestartActiveSession();
}

void GpwSessionManager::OnSaveParameters(int32_t id, const GOSaveMessage& message) {
    if (id != GODocumentSignal::kWillSave || message.first == nullptr) return;
    if (!IsOwnDocument(message.first->GetGADoc())) return;
    if (!HasCertificationData(false) || !recordV2) return;
    // A save that already carries a signature gets no second one for the audit trail.
    if (tracker->IsSignatureSeen()) return;
    tracker->SetAuditSigningRequested(true);
    GpwSignAuditTrail(*message.first, root->GetProofOfPreflightCertificate() != nullptr ? 1 : 0);
}

GpwSessionCertify1* GpwSessionManager::LastV1HistoryPart() const {
    const int32_t count = v1HistorySessions.GetCount();
    return count > 0 ? v1HistorySessions[count - 1] : nullptr;
}

// Ownership goes out through made, while v1HistorySessions keeps a plain pointer to the same part.
// The caller must therefore move made into a session, or the list is left pointing at a destroyed
// object.
GpwHistorySessionCertify1* GpwSessionManager::AppendV1Record(
    const GString& comment, const GpwSessionCertify2* part2, int64_t length,
    std::unique_ptr<GpwHistorySessionCertify1>& made) {
    GArray<GAFilter> filters;
    readerWriter->MakeFilters(filters);
    GAArray array = GpwVersion1Data::GetSessions(document, true);
    {
        GpwActiveSessionCertify1 record(this, part2, comment, document, length, document, GPathName());
        array.Append(record.WriteSessionStream(filters));
    }
    // The record just appended is the last one: with 5 records its index is 4.
    GRef<GACachedObject> entry(
        GpwCachedHistorySessionCertify1::Make(document, *this, array.GetCount() - 1).Get());
    // The predecessor has to be looked up before the new part joins the list, or the part would
    // become its own predecessor.
    made = std::make_unique<GpwHistorySessionCertify1>(this, entry, LastV1HistoryPart());
    made->SetVerified(true);
    v1HistorySessions.Append(made.get());
    return made.get();
}

void GpwSessionManager::BackfillV1Sessions() {
    if (firstUnrecordedRevision <= 0) return;
    // The open session is left out, since OnWillSave writes its record afterwards.
    const int32_t end = static_cast<int32_t>(sessions.size()) - (activeSession != nullptr ? 1 : 0);
    // Both counters advance together, also past skipped sessions. With 5 sessions, the last one
    // open, and a first unrecorded index of 2, sessions 2 and 3 are visited and the field ends at
    // 4, so the next save does not write them again.
    for (int32_t i = firstUnrecordedRevision; i < end; ++i, ++firstUnrecordedRevision) {
        GpwSession* session = sessions[static_cast<size_t>(i)].get();
        auto* history = session->IsKindOf(GpwSessionTypeName(GpwSessionKind::kHistory))
                            ? static_cast<GpwHistorySession*>(session)
                            : nullptr;
        auto* unknown = session->IsKindOf(GpwSessionTypeName(GpwSessionKind::kUnknown))
                            ? static_cast<GpwSessionUnknown*>(session)
                            : nullptr;
        if (history == nullptr && unknown == nullptr) continue;
        const int64_t length = history != nullptr ? history->GetLength() : unknown->GetLength();
        if (length < 0) continue;
        GString comment;
        session->GetComment(comment);
        std::unique_ptr<GpwHistorySessionCertify1> made;
        AppendV1Record(comment, history != nullptr ? history->GetCertify2() : nullptr, length, made);
        if (history != nullptr) {
            history->SetCertify1(GMaybeOwned<GpwHistorySessionCertify1>(std::move(made)));
        } else {
            // The stretch now has a record, so a history session without a version-2 part takes
            // its slot. This destroys the unknown session, whose length and comment were copied
            // out above.
            sessions[static_cast<size_t>(i)] =
                std::make_unique<GpwHistorySession>(GMaybeOwned<GpwHistorySessionCertify1>(std::move(made)),
                                                    GMaybeOwned<GpwHistorySessionCertify2>(), length);
        }
    }
    // The open session was linked to the last part known when it started; the new records have to
    // come between the two.
    if (activeSession != nullptr) activeSession->GetCertify1().SetPrevious(LastV1HistoryPart());
}

bool GpwSessionManager::FindHeaderVersion(int64_t& at, GBuffer& text) const {
    GAPDFFile* file = document.GetFile();
    if (file == nullptr) return false;
    GBuffer head;
    // Read from the start of the file, so an index into the buffer is also a byte offset in the
    // file.
    file->SetPosition(0);
    if (file->Read(head, static_cast<int32_t>(kHeaderWindow)) <= 0) return false;
    int32_t start = head.Find(GBuffer("%PDF-"));
    if (start >= 0) {
        start += 5;
    } else {
        const int32_t ps = head.Find(GBuffer("%!PS-Adobe"));
        const int32_t pdf = ps >= 0 ? head.Find(GBuffer("PDF"), ps + 10) : -1;
        start = pdf >= 0 ? pdf + 3 : -1;
    }
    if (start <= 0) return false;
    // Takes digits and dots up to the first other byte: for a file that begins with %PDF-1.7 and a
    // line end, at is 5 and text is 1.7.
    int32_t end = start;
    const char* bytes = head.GetData();
    while (end < head.GetLength() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == '.')) ++end;
    at = start;
    text = GBuffer(bytes + start, end - start);
    return true;
}

// Values out of range are replaced before formatting: major 0 with minor -1 gives 1.3.
GBuffer GpwSessionManager::VersionText(int32_t major, int32_t minor) {
    if (major < 1) major = 1;
    if (minor < 0) minor = 3;
    return GBuffer((std::to_string(major) + "." + std::to_string(minor)).c_str());
}

// Compares lengths only: 1.7 fits over 1.4, while 1.10 needs four bytes where three are available.
// If no header version is found, there is no old text to fit and the answer is true.
bool GpwSessionManager::HeaderTakesVersion(int32_t major, int32_t minor) const {
    int64_t at = 0;
    GBuffer old;
    if (!FindHeaderVersion(at, old)) return true;
    const GBuffer text = VersionText(major, minor);
    if (text.GetLength() == old.GetLength()) return true;
    Trace(GBuffer("Header version ") + text + GBuffer(" does not fit the header's ") + old +
          GBuffer(": the catalog keeps its Version"));
    return false;
}

bool GpwSessionManager::PatchHeaderVersion() {
    int64_t at = 0;
    GBuffer old;
    if (!FindHeaderVersion(at, old)) return false;
    int32_t major = 0;
    int32_t minor = 0;
    document.GetVersion(major, minor);
    const GBuffer text = VersionText(major, minor);
    // In place only: a text of another length would overwrite the end of the
    // line or leave digits of the old one.
    if (text.GetLength() != old.GetLength()) {
        Trace(GBuffer("Header version ") + text + GBuffer(" does not fit the header's ") + old +
              GBuffer(": left as it is"));
        return false;
    }
    // A header that already shows the version counts as success without a write.
    if (old == text) return true;
    GAPDFFile* file = document.GetFile();
    file->SetPosition(at);
    // A short write gives false. OnDidSave does not look at the result but reads the header again.
    return file->Write(text) == text.GetLength();
}
