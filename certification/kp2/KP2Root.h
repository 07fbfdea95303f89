#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"

namespace KP2 {

class Certificate;
class Session;
class User;
struct ProofOfPreflight;

// The version-2 certification data of one document: users, sessions in the
// order they happened, and the certificates the sessions recorded, with the
// document's XMP as last read. At most one session is open, always the last;
// certificates join only the open session; a new session's id is one above
// the highest. Every failure throws a KP2::Exception (or GXmpError where
// stated) and leaves the container as it was before the failing step.
// Used by one thread at a time; nothing in it is locked.
class Root {
public:
    // Without a store, reference values fail with SimpleException 6.
    explicit Root(std::unique_ptr<PrivateDataReaderWriter> readerWriter = nullptr);
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    GXmpMeta& GetXMP() { return xmp; }
    const GXmpMeta& GetXMP() const { return xmp; }
    PrivateDataReaderWriter& GetDataReaderWriter() { return *readerWriter; }

    // Removes sessions, certificates and the pending certificate.
    void Clear();

    User* GetActiveUser() const { return activeUser.get(); }
    // Takes the user over; a user an earlier session names is shared.
    void SetActiveUser(std::unique_ptr<User> user);
    // Makes an existing user (one that a session names) the active one.
    void SetActiveUser(User* user);
    // The distinct users of the sessions, oldest session first.
    std::vector<User*> GetUsers() const;

    std::vector<Session*> GetSessions() const;
    Session* GetActiveSession() const;
    static int64_t GetSessionId(const Session& session);
    Session* FindSession(int64_t id) const;
    // SimpleException 5 while a session is open.
    Session* StartSession(bool addPending);
    // SimpleException 4 without one; the session's checks first.
    void EndSession();
    // Touches the certificates of earlier sessions whose zones overlap and
    // resets those of the open session; true when one changed.
    bool TouchZones(const std::set<std::string>& zones);
    void ValidateActiveSession() const;

    std::vector<Certificate*> GetCertificates();
    // Into the open session and the list (SimpleException 4 without one;
    // the certificate goes). InsertCertificate's position must not exceed
    // the count (std::out_of_range).
    void AddCertificate(std::unique_ptr<Certificate> certificate);
    void InsertCertificate(size_t position, std::unique_ptr<Certificate> certificate);
    // Every certificate once, in the wanted order (SimpleException 8).
    void SortCertificates(const std::vector<Certificate*>& order);
    void RemoveCertificate(Certificate* certificate);
    void RemoveCertificateAt(size_t index);
    void RemoveSession(Session* session, bool includingEarlier);
    // std::out_of_range for a bad index.
    void RemoveSessionAt(size_t index, bool includingEarlier);
    void StripSession(Session* session);
    void StripSessionAt(size_t index);

    bool HasPendingProofOfPreflightCertificate() const { return pending != nullptr; }
    Certificate* GetPendingProofOfPreflightCertificate() const { return pending.get(); }
    // The newest certificate that mirrors a proof of preflight, or null.
    Certificate* GetProofOfPreflightCertificate();
    // A new preflight certificate for the ticket, or none when the newest
    // certificate already records it.
    std::unique_ptr<Certificate> MakeProofOfPreflightCertificate(const ProofOfPreflight& record);
    bool RemoveGeneratedProofOfPreflightCertificates();
    // Writes (or removes) the ticket of the proof-of-preflight certificate.
    void WriteProofOfPreflight(GXmpMeta& target);
    bool TakeOverProofOfPreflight(const GXmpMeta& source);

    // Replaces the contents by the data of an XMP object or packet. Any
    // failure leaves the container cleared; toolkit failures come as
    // XMPException.
    void ReadXMP(const GXmpMeta& source);
    void ReadXMP(const std::string& packet);
    // Writes into the own XMP object; then merges into target, or
    // serialises into packet. The write goes to a copy that replaces the
    // own object only when all of it succeeded.
    void WriteXMP();
    void WriteXMP(GXmpMeta& target);
    void WriteXMP(std::string& packet);

    // A user id not among the given users' ids: the name, or the name, a
    // blank and a number counted up from a random start.
    static std::string NewUserId(const User& user, const std::vector<User*>& users);
    static std::string NewUserIdFrom(const User& user, const std::vector<User*>& users, int64_t start);

private:
    void SyncCertificates();
    void WriteUsers(GXmpMeta& target);
    void WriteSessions(GXmpMeta& target);
    void WriteCertificates(GXmpMeta& target);
    void RemoveUnreferencedPrivateData();
    // Reads the data of own, which becomes the container's XMP object.
    void ReadInto(GXmpMeta own);
    size_t IndexOf(const Session* session) const;

    GXmpMeta xmp;
    std::unique_ptr<PrivateDataReaderWriter> readerWriter;
    std::shared_ptr<User> activeUser;
    std::vector<std::unique_ptr<Session>> sessions;
    bool sessionOpen = false;
    std::unique_ptr<Certificate> pending;
    std::vector<std::shared_ptr<Certificate>> certificates;
    // The sessions by id while ReadXMP reads certificates (their ids are
    // unique then): a lookup per certificate without a walk.
    std::unordered_map<int64_t, Session*> readIndex;
};

// The three arrays and the ticket from source to target.
void MergeXMP(const GXmpMeta& source, GXmpMeta& target);

}  // namespace KP2
