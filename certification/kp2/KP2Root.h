#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2XMPSource.h"

namespace KP2 {

class Certificate;
class PacketTree;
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

    // The own object. After a read that did not need the toolkit, the
    // packet read is parsed here, on the first call (GXmpError when the
    // toolkit refuses it).
    GXmpMeta& GetXMP();
    const GXmpMeta& GetXMP() const;
    // What the typed fields read: while ReadXMP reads a packet without the
    // toolkit, the packet's tree; else the own object.
    XMPSource GetSource() const;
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
    size_t GetCertificateCount();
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
    // A packet in the plain forms is read through its tree (PacketTree),
    // which answers as the toolkit does, and parsed by the toolkit only when
    // the own object is needed; kToolkit reads it through the toolkit alone.
    enum class Reading { kFastest, kToolkit };
    void ReadXMP(const GXmpMeta& source);
    void ReadXMP(const std::string& packet, Reading reading = Reading::kFastest);
    // Whether the own object still waits to be parsed from the packet last
    // read.
    bool IsObjectPending() const { return kept; }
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
    // Brings the list in line with what the sessions hold: the certificates
    // still held keep their order, the others held follow.
    void SyncCertificates();
    // Whether no session's certificates changed since the list last matched.
    bool IsListCurrent() const;
    void MarkListCurrent();
    void WriteUsers(GXmpMeta& target);
    void WriteSessions(GXmpMeta& target);
    void WriteCertificates(GXmpMeta& target);
    void RemoveUnreferencedPrivateData();
    // Reads the data of the source into the (cleared) container.
    void ReadInto(const XMPSource& source);
    // Reads through the packet's tree, when it takes the packet, and keeps
    // the packet for the own object; true when it did. writable: the packet
    // is outside bytes (parsed for the own object as ReadXMP parses them).
    // Failures pass as ReadXMP gives them.
    bool ReadTree(const std::string& packet, bool writable);
    // The own object from the packet kept, if one is.
    void ParseKept() const;
    // Reads with own as the own object.
    void ReadOwn(GXmpMeta own);
    size_t IndexOf(const Session* session) const;

    mutable GXmpMeta xmp;
    // A packet read without the toolkit, not parsed into xmp yet.
    mutable std::string keptPacket;
    mutable bool kept = false;
    mutable bool keptWritable = false;
    const PacketTree* reading = nullptr;
    std::unique_ptr<PrivateDataReaderWriter> readerWriter;
    std::shared_ptr<User> activeUser;
    std::vector<std::unique_ptr<Session>> sessions;
    bool sessionOpen = false;
    std::unique_ptr<Certificate> pending;
    std::vector<std::shared_ptr<Certificate>> certificates;
    // Each session with its change count when the list last matched them;
    // listCurrent false when a session went since.
    std::vector<std::pair<const Session*, uint64_t>> listMatched;
    bool listCurrent = false;
    // The sessions by id while ReadXMP reads certificates (their ids are
    // unique then): a lookup per certificate without a walk.
    std::unordered_map<int64_t, Session*> readIndex;
};

// The three arrays and the ticket from source to target.
void MergeXMP(const GXmpMeta& source, GXmpMeta& target);

}  // namespace KP2
