/*
 * Manages the version-2 side of the open session on top of the container that the host supplies.
 * The container owns the certificates and their order, while this class owns one face for each
 * certificate asked for, found by the certificate's address. Changes to the list, comment and
 * times go to the container first and then mark the document modified, so a change refused by an
 * exception leaves no mark.
 */
#include "certification/sessions/GpwActiveSessionCertify2.h"

#include <stdexcept>
#include <vector>

#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/GpwCertificateInSession.h"

namespace {

KP2::Root& ContainerOf(GpwCertificateHost& host) {
    KP2::Root* root = host.GetContainer();
    if (root == nullptr) throw KP2::SimpleException(KP2::Code::kNoActiveSession);
    return *root;
}

}  // namespace

// The base class is initialised before root, so the container is looked up twice. A host without a
// container makes this throw. root is a reference, so the container must outlive this object.
GpwActiveSessionCertify2::GpwActiveSessionCertify2(GpwCertificateHost& host)
    : GpwSessionCertify2(host.GetDocument(), ContainerOf(host).GetActiveSession()),
      host(host),
      root(ContainerOf(host)) {
    faces.reserve(5);
}

GpwActiveSessionCertify2::~GpwActiveSessionCertify2() = default;

// Asks the container each time instead of keeping the pointer, so a session that has been closed
// since construction leads to an exception and not to a stale access.
KP2::Session& GpwActiveSessionCertify2::GetSession() const {
    KP2::Session* open = root.GetActiveSession();
    if (open == nullptr) throw KP2::SimpleException(KP2::Code::kNoActiveSession);
    return *open;
}

void GpwActiveSessionCertify2::MarkChanged() {
    GADoc doc = host.GetDocument();
    doc.SetModified(true);
}

void GpwActiveSessionCertify2::SetComment(const std::string& utf8) {
    GetSession().GetComment().Clear(utf8);
    MarkChanged();
}

// With mark off the time is set without making the document count as modified.
void GpwActiveSessionCertify2::SetStartTime(const std::tm& time, bool mark) {
    GetSession().SetStartTime(time);
    if (mark) MarkChanged();
}

void GpwActiveSessionCertify2::SetEndTime(const std::tm& time) {
    GetSession().SetEndTime(time);
    MarkChanged();
}

size_t GpwActiveSessionCertify2::GetCertificateCount() const { return root.GetCertificateCount(); }

void GpwActiveSessionCertify2::GetCertificates(std::vector<GpwCertificateInSession*>& out) {
    out.clear();
    for (KP2::Certificate* certificate : root.GetCertificates()) out.push_back(GetFace(*certificate));
}

GpwCertificateInSession* GpwActiveSessionCertify2::GetFace(KP2::Certificate& certificate) {
    // The lookup adds an empty entry for an unknown certificate, and the reference lets the next
    // line fill it. Repeated calls return the same face, which the map owns.
    auto& face = faces[&certificate];
    if (!face) face = std::make_unique<GpwCertificateInSession>(certificate, host);
    return face.get();
}

void GpwActiveSessionCertify2::AddCertificate(std::unique_ptr<GpwCertificateInSession> face) {
    InsertCertificate(GetCertificateCount(), std::move(face));
}

void GpwActiveSessionCertify2::InsertCertificate(size_t index,
                                                 std::unique_ptr<GpwCertificateInSession> face) {
    if (!face) throw std::invalid_argument("no certificate");
    // The address is read before the release because it becomes the map key, and ownership has
    // moved to the container by then.
    KP2::Certificate* certificate = face->GetKP2Certificate();
    std::unique_ptr<KP2::Certificate> owned = face->ReleaseKP2Certificate();
    if (!owned) throw std::invalid_argument("the certificate belongs to the container already");
    // A refusal lets the certificate go, and its face with it.
    root.InsertCertificate(index, std::move(owned));
    faces[certificate] = std::move(face);
    MarkChanged();
}

void GpwActiveSessionCertify2::RemoveCertificateAt(size_t index) {
    root.RemoveCertificateAt(index);
    MarkChanged();
}

size_t GpwActiveSessionCertify2::MoveTarget(size_t index, int64_t offset, size_t count) {
    if (count == 0 || index >= count) throw std::out_of_range("certificate index beyond the list");
    const int64_t n = static_cast<int64_t>(count);
    // Both terms reduced first: no sum can overflow.
    int64_t target = (static_cast<int64_t>(index) + offset % n) % n;
    // The remainder keeps the sign of the dividend, so a move past the front is wrapped here. With
    // index 1, offset -3 and count 4 the sum is -2, which becomes 2.
    if (target < 0) target += n;
    return static_cast<size_t>(target);
}

size_t GpwActiveSessionCertify2::MoveCertificate(size_t index, int64_t offset) {
    std::vector<KP2::Certificate*> order = root.GetCertificates();
    const size_t target = MoveTarget(index, offset, order.size());
    KP2::Certificate* moved = order[index];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(index));
    // The target counts positions in the finished list. Moving index 1 by 2 in A B C D gives
    // target 3: erasing B leaves A C D, and inserting at 3 gives A C D B.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(target), moved);
    root.SortCertificates(order);
    MarkChanged();
    return target;
}

// Face pointers handed out earlier become invalid here. The certificates stay in the container,
// and GetFace makes new faces on demand.
void GpwActiveSessionCertify2::ClearFaces() { faces.clear(); }

void GpwActiveSessionCertify2::UpdateOperator(const GpwContactInfo& info) { UpdateUser(info, root); }
