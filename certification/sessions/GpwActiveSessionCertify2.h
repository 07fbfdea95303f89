#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "certification/sessions/GpwSession.h"

class GpwCertificateHost;
class GpwCertificateInSession;

namespace KP2 {
class Certificate;
class Root;
class Session;
}  // namespace KP2

// The version-2 side of the session being recorded: the open session of the
// document's version-2 container. It writes the session's comment and times,
// shows the container's certificates through their faces, and carries out
// certificate additions, removals and moves on the container; every change
// marks the document changed so that it is saved with new certification
// data. Container exceptions (no open session, bad index) pass to the
// caller.
class GpwActiveSessionCertify2 : public GpwSessionCertify2 {
public:
    // KP2::SimpleException kNoActiveSession when the host has no version-2
    // data.
    explicit GpwActiveSessionCertify2(GpwCertificateHost& host);
    ~GpwActiveSessionCertify2() override;

    GpwSessionCertify2State GetState() const override { return GpwSessionCertify2State::kRecorded; }

    // The container's open session; KP2::SimpleException kNoActiveSession
    // when none is open.
    KP2::Session& GetSession() const;
    KP2::Root& GetRoot() const { return root; }

    // The comment becomes the text for the default language only.
    void SetComment(const std::string& utf8);
    // The start time marks the document only when asked to.
    void SetStartTime(const std::tm& time, bool mark);
    void SetEndTime(const std::tm& time);

    size_t GetCertificateCount() const;
    // The face of every container certificate, in the container's order.
    void GetCertificates(std::vector<GpwCertificateInSession*>& out);
    // The face of a container certificate, made when missing. A face stays
    // until ClearFaces, also when its certificate leaves the container.
    GpwCertificateInSession* GetFace(KP2::Certificate& certificate);
    // The face must hold its own new certificate, which the container takes;
    // the face is kept among the faces.
    void AddCertificate(std::unique_ptr<GpwCertificateInSession> face);
    void InsertCertificate(size_t index, std::unique_ptr<GpwCertificateInSession> face);
    void RemoveCertificateAt(size_t index);
    // Moves the certificate at index to (index + offset) mod N (N the
    // number of certificates) and returns that index.
    size_t MoveCertificate(size_t index, int64_t offset);
    // The index a move lands on; std::out_of_range for an empty list or an
    // index beyond it.
    static size_t MoveTarget(size_t index, int64_t offset, size_t count);
    void ClearFaces();

    void MarkChanged();
    // The operator data of the core layer changed: the container gets a new
    // active user when the eleven texts differ from the session user's.
    void UpdateOperator(const GpwContactInfo& info);

private:
    GpwCertificateHost& host;
    KP2::Root& root;
    std::unordered_map<const KP2::Certificate*, std::unique_ptr<GpwCertificateInSession>> faces;
};
