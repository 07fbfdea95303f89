#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/metadata/EmbeddedXMPMetadata.h"

class GODocument;

namespace KP2 {
class Certificate;
class PreflightCertificate;
class Root;
class Session;
class ToolkitScope;
class User;
}  // namespace KP2

namespace MXCore {

// The certification data of a PDF job file: its users, sessions and
// certificates, kept in the file's XMP and private data and sealed by the
// audit-trail signature. A new session opens at construction (also for a
// read-only model), starting at the file's size then; finishWriting ends it,
// writes the data into the XMP, signs and saves the file as an incremental
// update. Path queries see the XMP as loaded, with "KP2" for the
// certification namespace.
//
// The container and the objects it hands out belong to the certification
// layer; pointers stay valid until the container changes or the model goes,
// and are not guarded by the model's lock. Every certification or PDF
// engine error is logged ("KP2 error: ...") and answered with false, null
// or an empty list.
class VANDREL_EXPORT KP2Metadata : public EmbeddedXMPMetadata {
public:
    // An empty model: not valid, no container.
    KP2Metadata();
    KP2Metadata(const QString& path, bool writable);
    // Finishes writing when that was not done, then lets the data and any
    // document of its own go.
    ~KP2Metadata() override;

    MetadataType getType() const override;
    bool isValid() override;
    // The base's prefixes with "KP2" for the certification namespace.
    PrefixMap* createDefaultMapPrivate() override;
    // Ends the session, writes the data into the XMP, signs the audit trail
    // (unless the data was removed) and saves. When a step fails, nothing is
    // saved and the file stays as it was: the document is let go unsaved.
    // Only for a valid writable model that still holds its document; true
    // when there was nothing to do.
    bool finishWriting(bool reload) override;

    bool hasProofOfPreflightCertificate();
    KP2::PreflightCertificate* getProofOfPreflightCertificate();
    // Without the lock.
    KP2::Root* getRoot() const { return mRoot.get(); }
    KP2::Session* getActiveSession();
    std::vector<KP2::Session*> getAllSessions();
    // Every session but the active one, in order.
    std::vector<KP2::Session*> getPreviousSessions();
    bool hasPreviousSessions();
    std::vector<KP2::User*> getAllUsers();
    std::vector<KP2::Certificate*> getAllCertificates();
    // The audit-trail signature is there and intact.
    bool hasValidSignature();
    // An earlier session's user with the active user's contact becomes the
    // active user.
    void setActiveUser();

    // Where a session of the file's history stands: recorded by the
    // workflow and sealed, edited outside it (a revision no session
    // records), or corrupt (the sealed bytes were changed since).
    enum class SessionState { NotInWorkflow = 0, InWorkflow = 1, EditedOutside = 2, Corrupt = 3 };
    struct SessionRecord {
        // "Original document" and "Non-Provenate session" for the stretches
        // no session records; else the recording application, if named.
        QString title;
        SessionState state = SessionState::NotInWorkflow;
        QString userName;
        QString userEmail;
        // Invalid when not recorded.
        QDateTime startTime;
        QDateTime endTime;
        QString comment;
        // The session's edit-log record: what was changed, and the zones.
        QStringList changes;
        QStringList zones;
        // The type ids of the certificates it issued.
        QStringList certificates;
    };
    // The closed sessions of the file as it now stands on disk, oldest
    // first, read and checked by the workflow's session reading (also what
    // this model has not written yet is not among them).
    QList<SessionRecord> readSessionHistory();
    // What the audit-trail signature of the file on disk says; trust comes
    // from CertificationSettings.
    enum class AuditTrailState { None, Valid, Untrusted, UpdatedAfter, DoesNotVerify, NotSigned };
    AuditTrailState auditTrailState();

    // Writable models only; the others answer null or false and change
    // nothing.
    // Records an edit in the active session: its description (in the
    // default language) and the zones it touched.
    bool recordEdit(const QString& description, const QList<QString>& zones);
    // The active user's name and e-mail, made when there is none.
    bool setActiveUserContact(const QString& name, const QString& email);
    // The active user, made empty when there is none; the caller fills it.
    KP2::User* addActiveUser();
    void removeActiveUser();
    // A new certificate of the active session: the generic class for an
    // empty id, the preflight class for "Preflight"; null for any other.
    KP2::Certificate* addNewCertificate(const QString& classId);
    // Whether a certificate is affected by the zones touched.
    bool touchZones(const QList<QString>& zones);
    // Removes the sessions up to the index; never the last one.
    void removeSessionsIncluding(unsigned long index);
    // An index at or past the end changes nothing.
    void stripSessionAt(unsigned long index);
    void removeCertificateAt(unsigned long index);
    // Removes the sessions and the audit-trail signature; the next save
    // signs nothing and, with rewrite, writes the file anew.
    void removeProvenatePDF2(bool rewrite);

private:
    // The document the data lives in: the base's writable one, else the
    // model's own; null without either.
    GODocument* document() const;
    // Truncates the file back to size after a failed incremental save.
    void restoreFileSize(qint64 size);

    std::unique_ptr<KP2::ToolkitScope> mToolkit;
    std::unique_ptr<KP2::Root> mRoot;
    std::unique_ptr<GODocument> mOwnDocument;
    bool mValid = false;
    bool mSignAuditTrail = false;
};

}  // namespace MXCore
