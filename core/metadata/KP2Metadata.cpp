/*
 * Keeps one certification container in step with one PDF file. The constructor reads the XMP and
 * private data into the container and opens a session, the editing methods change only memory, and
 * finishWriting puts the result back and saves once. Methods called under the lock take it again,
 * so the mutex has to be recursive, and work on the PDF engine is done under an engine hold taken
 * after it. The history and audit-trail queries open the file on disk afresh and so don't see
 * unsaved edits. Failures are caught and logged here, and callers get false, null or an empty
 * result.
 */
#include "core/metadata/KP2Metadata.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "base/core/GException.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PItemStatus.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/kp2/KP2User.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwHostSigningSettings.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/PDFLayerSynchronizer.h"
#include "core/xml/TextEncodings.h"
#include "pdf/document/GODocument.h"

namespace MXCore {

namespace {

const QString kPrefix = QStringLiteral("KP2 error: ");

void logError(const QString& text, const char* operation) {
    _log_assert(kPrefix + text, QString::fromLatin1(operation));
}

void logError(const KP2::Exception& e, const char* operation) {
    logError(QString::fromUtf8(e.what()), operation);
}

// Only inside a catch block: the engine's code and text, a standard
// exception's text, or "unknown error".
void logCaught(const char* operation) { logError(GQt::CurrentExceptionText(), operation); }

// What the system says of the file now (a final link followed).
PItemStatus fileStatus(const QString& path) {
    // Callers compare sizes and identities, so a link has to be judged by the file it leads to.
    return PItemStatus::Of(ToFileSystemName(path).constData(), true);
}

// The file's size now; -1 when it cannot be had.
qint64 fileSize(const QString& path) {
    const PItemStatus status = fileStatus(path);
    return status.Exists() ? static_cast<qint64>(status.size) : -1;
}

// The engine's path of a file.
GPathName enginePath(const QString& path) {
    // The bytes are handed over as UTF-8, the encoding named in the GString constructor.
    const QByteArray name = ToFileSystemName(path);
    return GPathName(GString(name.constData(), GEncoding::GetUTF8(), false));
}

// Logs the error being handled.
void logCurrent(const char* operation) {
    try {
        // Rethrows the exception in flight to sort it by type. With none being handled, this would
        // end the program, so call it only from a catch block.
        throw;
    } catch (const KP2::Exception& e) {
        logError(e, operation);
    } catch (...) {
        logCaught(operation);
    }
}

// The host reads the layer's states under names of its own, in one order.
template <typename A, typename B>
constexpr bool same(A a, B b) {
    return static_cast<int>(a) == static_cast<int>(b);
}
using Trail = KP2Metadata::AuditTrailState;
using State = KP2Metadata::SessionState;
// readSession and auditTrailState cast the layer's values straight to these enums. Reordering
// either side without the other stops the build here instead of mislabelling states.
static_assert(same(Trail::None, GpwAuditTrailState::kNone) &&
              same(Trail::Valid, GpwAuditTrailState::kValid) &&
              same(Trail::Untrusted, GpwAuditTrailState::kUntrusted) &&
              same(Trail::UpdatedAfter, GpwAuditTrailState::kUpdatedAfter) &&
              same(Trail::DoesNotVerify, GpwAuditTrailState::kDoesNotVerify) &&
              same(Trail::NotSigned, GpwAuditTrailState::kNotSigned) &&
              same(State::NotInWorkflow, GpwSessionState::kNotInWorkflow) &&
              same(State::InWorkflow, GpwSessionState::kInWorkflow) &&
              same(State::EditedOutside, GpwSessionState::kEditedOutside) &&
              same(State::Corrupt, GpwSessionState::kCorrupt));

// Whether the audit trail has a key to be signed with.
bool signingKeySet() {
    const GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    // The layer's workflow key is asked for when a layer exists; the host settings count only
    // without one. finishWriting needs this answer before it signs.
    const GPathName key =
        layer ? layer->GetSigningKeyFile(GpwCoreLayer::kWorkflowKey) : GpwHostSigningSettings::GetKeyFile(0);
    return !key.IsEmpty();
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
QString fromEngine(const GString& text) { return GQt::ToQStringFromGString(text); }

QDateTime fromTime(const std::tm& time) {
    // A zero time stands for "not recorded" and becomes an invalid QDateTime.
    if (KP2::IsZeroTime(time)) return QDateTime();
    // std::tm counts years from 1900 and months from 0: tm_year 124, tm_mon 0, tm_mday 15 is 15
    // January 2024. The fields are taken as UTC, with no local shift.
    return QDateTime(QDate(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday),
                     QTime(time.tm_hour, time.tm_min, time.tm_sec), Qt::UTC);
}

// What the version-2 part of a session recorded.
void readRecorded(KP2::Session& session, KP2Metadata::SessionRecord& record) {
    if (const std::shared_ptr<KP2::User>& user = session.GetUser()) {
        // The name already read from the session itself wins; the recorded user only fills a gap.
        // The e-mail has no other source.
        if (record.userName.isEmpty()) record.userName = fromUtf8(user->GetName());
        record.userEmail = fromUtf8(user->GetEmail());
    }
    record.startTime = fromTime(session.GetStartTime());
    if (session.HasEndTime()) record.endTime = fromTime(session.GetEndTime());
    for (const KP2::AltText& change : session.GetChangeDescriptions())
        record.changes.append(fromUtf8(change.GetDefaultText()));
    for (const std::string& zone : session.GetZones()) record.zones.append(fromUtf8(zone));
    for (const auto& held : session.GetCertificates())
        record.certificates.append(fromUtf8(held.second->GetTypeId()));
}

KP2Metadata::SessionRecord readSession(const GpwSession& session) {
    KP2Metadata::SessionRecord record;
    GString text;
    session.GetTitle(text);
    record.title = fromEngine(text);
    record.state = static_cast<KP2Metadata::SessionState>(session.GetState());
    // The one string serves three getters; clearing it keeps an earlier value from showing up
    // under the next field.
    text.Clear();
    session.GetUserName(text);
    record.userName = fromEngine(text);
    text.Clear();
    session.GetComment(text);
    record.comment = fromEngine(text);
    // Only a composite session whose second part holds a KP2 session has these details. For others
    // the e-mail, times, changes, zones and certificates stay at their defaults.
    if (const auto* composite = dynamic_cast<const GpwSessionComposite*>(&session))
        if (composite->GetPart2() && composite->GetPart2()->GetKP2Session())
            readRecorded(*composite->GetPart2()->GetKP2Session(), record);
    return record;
}

}  // namespace

KP2Metadata::KP2Metadata() = default;

KP2Metadata::KP2Metadata(const QString& path, bool writable) : EmbeddedXMPMetadata(path, writable) {
    // The document is saved only by finishWriting's prepared, signed save.
    mPDFSaveAllowed = false;
    mValid = true;
    mSignAuditTrail = true;
    QMutexLocker hold(&mMutex);
    // Optional, so that the hold can end before the session starts. After an earlier throw it
    // lasts until the constructor returns, through the logging and the release of the document.
    std::optional<PDFEngineHold> engine;
    try {
        // The certification toolkit's counted start and the namespaces that
        // each read registers are process-wide: models on several threads
        // take them under the engine's lock too.
        engine.emplace();
        mToolkit = std::make_unique<KP2::ToolkitScope>();
        // A writable model shares the base's document, so changes made through the container reach
        // the one that gets saved. Otherwise the model opens a document of its own.
        GODocument* open = mWritable ? mPDFDocument.get() : nullptr;
        if (!open) {
            mOwnDocument = std::make_unique<GODocument>(enginePath(mFilePath));
            open = mOwnDocument.get();
        }
        // The reader works on this document, so the document must outlive mRoot.
        mRoot = std::make_unique<KP2::Root>(std::make_unique<GpwPrivateDataReaderWriter>(open->GetGADoc()));
        // 2 means an incremental update; removeProvenatePDF2 can set 0 to have the file written
        // anew.
        mSaveMode = 2;
        if (mXMPObject)
            mRoot->ReadXMP(*mXMPObject);
        else
            mRoot->ReadXMP(GXmpMeta());
        engine.reset();
        KP2::Session* session = mRoot->StartSession(true);
        // The session begins where the file ends now: for a file of 52000 bytes, at byte 52000. An
        // unknown size, -1, becomes 0.
        session->SetStartByte(std::max<qint64>(fileSize(mFilePath), 0));
    } catch (const KP2::Exception& e) {
        mValid = false;
        logError(e, "KP2Metadata");
    } catch (...) {
        mValid = false;
        logCaught("KP2Metadata");
    }
    // An invalid model never writes: its document goes unsaved now.
    if (!mValid) releasePDFDocument();
}

KP2Metadata::~KP2Metadata() {
    try {
        // Does nothing when an earlier finishWriting already let the document go, since its first
        // check then returns.
        KP2Metadata::finishWriting(false);
        // What was not written here is never saved half-done by the base.
        releasePDFDocument();
        QMutexLocker hold(&mMutex);
        PDFEngineHold engine;
        // The container holds a reference to its document, and its XMP
        // object goes while the toolkit still runs.
        mRoot.reset();
        mToolkit.reset();
        mOwnDocument.reset();
    } catch (...) {
        // Nothing leaves a destructor.
    }
}

MetadataType KP2Metadata::getType() const { return MetadataType::Certification; }

bool KP2Metadata::isValid() { return mValid; }

PrefixMap* KP2Metadata::createDefaultMapPrivate() {
    PrefixMap* map = EmbeddedXMPMetadata::createDefaultMapPrivate();
    // A "KP2" prefix the base map already knows is kept. The base's map is changed in place, and a
    // null one is passed on.
    if (map && !map->isKnown(QStringLiteral("KP2")))
        map->put(QStringLiteral("KP2"), QString::fromLatin1(KP2::Constants::kNamespaceURI));
    return map;
}

GODocument* KP2Metadata::document() const {
    if (mWritable && mPDFDocument) return mPDFDocument.get();
    // Null for a writable model whose document has been let go, as it never opened one of its own.
    return mOwnDocument.get();
}

void KP2Metadata::restoreFileSize(qint64 size) {
    // A negative size means none was noted, and a file that has not grown has nothing to cut off.
    // With 52000 noted and 60000 found, the last 8000 bytes go.
    if (size < 0 || fileSize(mFilePath) <= size) return;
    try {
        GFileOutStream file(enginePath(mFilePath), GFileOutStream::kAppend);
        file.Truncate(size);
        file.Close();
    } catch (const GException&) {
        logCaught("finishWriting");
    }
}

bool KP2Metadata::finishWriting(bool reload) {
    QMutexLocker hold(&mMutex);
    // mValid is tested apart from mRoot because a constructor that failed late leaves the
    // container set.
    if (!mWritable || !mXMPObject || !mPDFDocument || !mValid || !mRoot) return true;
    try {
        // Done while the session is still active, before it is ended and written, so the XMP
        // carries the matched user.
        setActiveUser();
        if (mRoot->GetActiveSession()) mRoot->EndSession();
        PDFEngineHold engine;
        mRoot->WriteXMP(*mXMPObject);
        // Checked before any save, so a missing key costs nothing on disk. After
        // removeProvenatePDF2 no signature is wanted and no key is needed.
        if (mSignAuditTrail && !signingKeySet()) {
            logError(QStringLiteral(
                         "no audit-trail signing key is set (CertificationSettings); nothing was saved"),
                     "finishWriting");
            // By now the XMP object and the session have changed in memory. Letting the document
            // go stops a later call, or the destructor, from saving that state.
            releasePDFDocument();
            return false;
        }
        if (mSignAuditTrail) GpwSignAuditTrail(*mPDFDocument, 0);
    } catch (const KP2::Exception& e) {
        logError(e, "finishWriting");
        releasePDFDocument();
        return false;
    } catch (...) {
        logCaught("finishWriting");
        releasePDFDocument();
        return false;
    }
    // A failed signing still writes the update unsigned: it is cut off
    // again, so the file stays as it was. An incremental update appends to
    // the same file; one written anew replaces it and is left alone.
    const qint64 before = mSignAuditTrail && mSaveMode == 2 ? fileSize(mFilePath) : -1;
    // The file's identity tells a file appended to from one put in its place.
    const PItemStatus identity = before >= 0 ? fileStatus(mFilePath) : PItemStatus();
    bool written = false;
    // Open only for this one call. The exception is caught here so that the flag is sure to be
    // cleared again.
    mPDFSaveAllowed = true;
    try {
        written = EmbeddedXMPMetadata::finishWriting(reload);
    } catch (...) {
        logCaught("finishWriting");
    }
    mPDFSaveAllowed = false;
    // Released ahead of the truncation, so that the document is not still held while its file is
    // cut back.
    releasePDFDocument();
    if (!written && identity.IsSameItem(fileStatus(mFilePath))) restoreFileSize(before);
    return written;
}

bool KP2Metadata::hasProofOfPreflightCertificate() { return getProofOfPreflightCertificate() != nullptr; }

KP2::PreflightCertificate* KP2Metadata::getProofOfPreflightCertificate() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return nullptr;
    try {
        // A proof of another class gives null, just like no proof at all.
        return dynamic_cast<KP2::PreflightCertificate*>(mRoot->GetProofOfPreflightCertificate());
    } catch (const KP2::Exception& e) {
        logError(e, "getProofOfPreflightCertificate");
    }
    return nullptr;
}

KP2::Session* KP2Metadata::getActiveSession() {
    QMutexLocker hold(&mMutex);
    return mRoot ? mRoot->GetActiveSession() : nullptr;
}

std::vector<KP2::Session*> KP2Metadata::getAllSessions() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return {};
    try {
        return mRoot->GetSessions();
    } catch (const KP2::Exception& e) {
        logError(e, "getAllSessions");
    }
    return {};
}

std::vector<KP2::Session*> KP2Metadata::getPreviousSessions() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return {};
    try {
        std::vector<KP2::Session*> sessions = mRoot->GetSessions();
        const KP2::Session* active = mRoot->GetActiveSession();
        // Removes by pointer, keeping the order: A, B, C with C active leaves A, B. A null active
        // session matches nothing.
        sessions.erase(std::remove(sessions.begin(), sessions.end(), active), sessions.end());
        return sessions;
    } catch (const KP2::Exception& e) {
        logError(e, "getPreviousSessions");
    }
    return {};
}

// An error while listing also ends here as false, because it yields an empty list.
bool KP2Metadata::hasPreviousSessions() { return !getPreviousSessions().empty(); }

std::vector<KP2::User*> KP2Metadata::getAllUsers() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return {};
    try {
        return mRoot->GetUsers();
    } catch (const KP2::Exception& e) {
        logError(e, "getAllUsers");
    }
    return {};
}

std::vector<KP2::Certificate*> KP2Metadata::getAllCertificates() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return {};
    try {
        return mRoot->GetCertificates();
    } catch (const KP2::Exception& e) {
        logError(e, "getAllCertificates");
    }
    return {};
}

bool KP2Metadata::hasValidSignature() {
    QMutexLocker hold(&mMutex);
    // Looks at the document held in memory, unlike auditTrailState, which opens the file on disk.
    // Without a document the answer is false.
    GODocument* doc = document();
    if (!doc) return false;
    try {
        PDFEngineHold engine;
        int32_t state = 0;
        const bool found = static_cast<bool>(GpwFindAuditTrailSignature(doc->GetGADoc(), state));
        // Finding a signature is not enough; a state other than 1 counts as not valid.
        return found && state == 1;
    } catch (const KP2::Exception& e) {
        logError(e, "hasValidSignature");
    } catch (...) {
        logCaught("hasValidSignature");
    }
    return false;
}

QList<KP2Metadata::SessionRecord> KP2Metadata::readSessionHistory() {
    QMutexLocker hold(&mMutex);
    QList<SessionRecord> records;
    if (!mValid || mFilePath.isEmpty()) return records;
    try {
        PDFEngineHold engine;
        // Declared before the manager, so it is destroyed after it; the manager is built on this
        // document.
        GODocument file(enginePath(mFilePath));
        // The reading ends with a session of its own, open or, for a file
        // without certification data, its stand-in: neither is the file's.
        GpwSessionManager manager(file.GetGADoc(), GpwSessionManager::kRecordVersion2);
        const std::vector<std::unique_ptr<GpwSession>>& sessions = manager.GetSessions();
        size_t count = sessions.size();
        if (count > 0) {
            const GpwSession& last = *sessions.back();
            // Only the last entry can be the reading's own: an active session, or an unknown one
            // of negative length. Four entries ending in an active one give three records. An
            // unknown stretch of zero or greater length is part of the file and stays.
            if (last.IsKindOf(GpwSessionTypeName(GpwSessionKind::kActive)) ||
                (last.IsKindOf(GpwSessionTypeName(GpwSessionKind::kUnknown)) &&
                 static_cast<const GpwSessionUnknown&>(last).GetLength() < 0))
                --count;
        }
        for (size_t i = 0; i < count; ++i) records.append(readSession(*sessions[i]));
    } catch (...) {
        logCurrent("readSessionHistory");
        // Half a history could pass for a whole one, so an error drops the records gathered so
        // far.
        records.clear();
    }
    return records;
}

KP2Metadata::AuditTrailState KP2Metadata::auditTrailState() {
    QMutexLocker hold(&mMutex);
    // None is also the answer for an invalid model and after a logged error, so it does not prove
    // that the file has no signature.
    if (!mValid || mFilePath.isEmpty()) return AuditTrailState::None;
    try {
        PDFEngineHold engine;
        GODocument file(enginePath(mFilePath));
        return static_cast<AuditTrailState>(GpwGetAuditTrailState(file.GetGADoc()));
    } catch (...) {
        logCurrent("auditTrailState");
    }
    return AuditTrailState::None;
}

bool KP2Metadata::recordEdit(const QString& description, const QList<QString>& zones) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return false;
    try {
        KP2::Session* active = mRoot->GetActiveSession();
        // Thrown rather than returned so that a missing session is logged through the same handler
        // as engine errors.
        if (!active) throw KP2::SimpleException(KP2::Code::kNoActiveSession);
        if (!description.isEmpty())
            active->GetChangeDescriptions().push_back(KP2::AltText(EncodeText(description).toStdString()));
        // The result of touchZones tells whether a certificate is affected, not whether the edit
        // was recorded, so it is not passed on.
        if (!zones.isEmpty()) touchZones(zones);
        return true;
    } catch (...) {
        logCurrent("recordEdit");
    }
    return false;
}

bool KP2Metadata::setActiveUserContact(const QString& name, const QString& email) {
    QMutexLocker hold(&mMutex);
    // Null for a read-only model or one without a container. An existing active user is reused,
    // and both its fields are overwritten, even with empty text.
    KP2::User* user = addActiveUser();
    if (!user) return false;
    user->SetName(EncodeText(name).toStdString());
    user->SetEmail(EncodeText(email).toStdString());
    return true;
}

void KP2Metadata::setActiveUser() {
    QMutexLocker hold(&mMutex);
    if (!mRoot) return;
    try {
        KP2::User* active = mRoot->GetActiveUser();
        if (!active) return;
        for (KP2::User* user : mRoot->GetUsers()) {
            // The active user may be in the list itself and must not match itself. The first other
            // user that IsSameUser accepts wins; with no match the active user stays.
            if (user != active && user->IsSameUser(*active)) {
                mRoot->SetActiveUser(user);
                return;
            }
        }
    } catch (const KP2::Exception& e) {
        logError(e, "setActiveUser");
    }
}

KP2::User* KP2Metadata::addActiveUser() {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return nullptr;
    try {
        if (KP2::User* active = mRoot->GetActiveUser()) return active;
        // This overload takes ownership, so the pointer is fetched again from the container. The
        // raw-pointer one in setActiveUser picks a user the container already has.
        mRoot->SetActiveUser(std::make_unique<KP2::User>());
        return mRoot->GetActiveUser();
    } catch (const KP2::Exception& e) {
        logError(e, "addActiveUser");
    }
    return nullptr;
}

void KP2Metadata::removeActiveUser() {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return;
    try {
        // An empty pointer clears the active user; skipped when there is none.
        if (mRoot->GetActiveUser()) mRoot->SetActiveUser(std::unique_ptr<KP2::User>());
    } catch (const KP2::Exception& e) {
        logError(e, "removeActiveUser");
    }
}

KP2::Certificate* KP2Metadata::addNewCertificate(const QString& classId) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return nullptr;
    try {
        std::unique_ptr<KP2::Certificate> certificate;
        if (classId.isEmpty())
            certificate = std::make_unique<KP2::GenericCertificate>();
        else if (classId == QLatin1String("Preflight"))
            certificate = std::make_unique<KP2::PreflightCertificate>();
        if (!certificate) {
            _log_assert(QStringLiteral("KP2 error: Unknown class ID"), QStringLiteral("addNewCertificate"));
            return nullptr;
        }
        // Taken before the move, after which the local pointer is empty. The container owns the
        // certificate, so the caller must not delete it.
        KP2::Certificate* added = certificate.get();
        mRoot->AddCertificate(std::move(certificate));
        return added;
    } catch (const KP2::Exception& e) {
        logError(e, "addNewCertificate");
    } catch (...) {
        logCaught("addNewCertificate");
    }
    return nullptr;
}

bool KP2Metadata::touchZones(const QList<QString>& zones) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return false;
    try {
        std::set<std::string> names;
        // The set drops duplicates: "Cover", "Cover", "Text" are touched as two zones.
        for (const QString& zone : zones) names.insert(EncodeText(zone).toStdString());
        return mRoot->TouchZones(names);
    } catch (const KP2::Exception& e) {
        logError(e, "touchZones");
    } catch (...) {
        logCaught("touchZones");
    }
    return false;
}

void KP2Metadata::removeSessionsIncluding(unsigned long index) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return;
    try {
        const size_t count = mRoot->GetSessions().size();
        // Of three sessions, 0 and 1 are accepted and 2 is refused. The test for zero has to come
        // first, as count - 1 is unsigned and would wrap to a huge limit.
        if (count > 0 && index < count - 1) mRoot->RemoveSessionAt(index, true);
    } catch (const KP2::Exception& e) {
        logError(e, "removeSessionsIncluding");
    }
}

void KP2Metadata::stripSessionAt(unsigned long index) {
    QMutexLocker hold(&mMutex);
    // Unlike removeSessionsIncluding, this accepts the last session too.
    if (!mWritable || !mRoot || index >= mRoot->GetSessions().size()) return;
    try {
        mRoot->StripSessionAt(index);
    } catch (const KP2::Exception& e) {
        logError(e, "stripSessionAt");
    }
}

void KP2Metadata::removeCertificateAt(unsigned long index) {
    QMutexLocker hold(&mMutex);
    // The index counts in the order of getAllCertificates, and removing one moves the later ones
    // down.
    if (!mWritable || !mRoot || index >= mRoot->GetCertificates().size()) return;
    try {
        mRoot->RemoveCertificateAt(index);
    } catch (const KP2::Exception& e) {
        logError(e, "removeCertificateAt");
    }
}

void KP2Metadata::removeProvenatePDF2(bool rewrite) {
    QMutexLocker hold(&mMutex);
    if (!mWritable || !mRoot) return;
    try {
        // Mode 0 also makes finishWriting note no size to cut back to, since a rewritten file has
        // no appended tail.
        mSaveMode = rewrite ? 0 : 2;
        if (KP2::Session* active = mRoot->GetActiveSession()) mRoot->RemoveSession(active, true);
        // The signature sits in the PDF itself, not in the container, so it needs a step of its
        // own, under the engine hold.
        if (mPDFDocument) {
            PDFEngineHold engine;
            GpwRemoveAuditTrailSignature(mPDFDocument->GetGADoc());
        }
    } catch (const KP2::Exception& e) {
        logError(e, "removeProvenatePDF2");
    } catch (...) {
        logCaught("removeProvenatePDF2");
    }
    // Outside the try, so it also takes effect after a logged error. From here on finishWriting
    // neither asks for a key nor signs.
    mSignAuditTrail = false;
}

}  // namespace MXCore
