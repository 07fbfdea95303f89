#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "pdf/objects/GADoc.h"

namespace KP2 {
class Certificate;
class Root;
class Session;
}  // namespace KP2

// The version-2 side of the session being recorded: the open session of the
// document's version-2 container. It writes the session's comment and times
// and carries out certificate additions, removals and moves on the
// container; every change marks the document changed so that it is saved
// with new certification data. Container exceptions (no open session, bad
// index) pass to the caller.
class GpwActiveSessionCertify2 {
public:
    GpwActiveSessionCertify2(const GADoc& doc, KP2::Root& root);
    GpwActiveSessionCertify2(const GpwActiveSessionCertify2&) = delete;
    GpwActiveSessionCertify2& operator=(const GpwActiveSessionCertify2&) = delete;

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
    void AddCertificate(std::unique_ptr<KP2::Certificate> certificate);
    void InsertCertificate(size_t index, std::unique_ptr<KP2::Certificate> certificate);
    void RemoveCertificateAt(size_t index);
    // Moves the certificate at index to (index + offset) mod N (N the
    // number of certificates) and returns that index.
    size_t MoveCertificate(size_t index, int64_t offset);
    // The index a move lands on; std::out_of_range for an empty list or an
    // index beyond it.
    static size_t MoveTarget(size_t index, int64_t offset, size_t count);

    void MarkChanged();

private:
    GADoc doc;
    KP2::Root& root;
};
