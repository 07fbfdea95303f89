#include "certification/kp2/KP2Root.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/kp2/KP2User.h"

namespace KP2 {

Root::Root(std::unique_ptr<PrivateDataReaderWriter> store)
    : readerWriter(store ? std::move(store) : std::make_unique<DefaultDataReaderWriter>()) {}

Root::~Root() {
    // Sessions first (oldest first): they let their certificates go.
    for (auto& session : sessions) session.reset();
    sessions.clear();
    certificates.clear();
    pending.reset();
    activeUser.reset();
}

void Root::Clear() {
    readIndex.clear();
    listCurrent = false;
    for (auto& session : sessions) session.reset();
    sessions.clear();
    sessionOpen = false;
    pending.reset();
    certificates.clear();
}

void Root::SetActiveUser(std::unique_ptr<User> user) {
    if (user && user.get() == activeUser.get()) {
        (void)user.release();
        return;
    }
    std::shared_ptr<User> made;
    if (user) {
        for (const auto& session : sessions) {
            if (session->GetUser().get() == user.get()) {
                made = session->GetUser();
                (void)user.release();
                break;
            }
        }
        if (!made) made = std::shared_ptr<User>(std::move(user));
    }
    activeUser = std::move(made);
    if (Session* open = GetActiveSession(); open && open->GetUser() != activeUser) open->SetUser(activeUser);
}

void Root::SetActiveUser(User* user) {
    if (user == activeUser.get()) return;
    std::shared_ptr<User> found;
    if (user) {
        for (const auto& session : sessions) {
            if (session->GetUser().get() == user) {
                found = session->GetUser();
                break;
            }
        }
        // A user no session names is not the container's to share.
        if (!found) throw std::invalid_argument("the user belongs to no session");
    }
    activeUser = std::move(found);
    if (Session* open = GetActiveSession(); open && open->GetUser() != activeUser) open->SetUser(activeUser);
}

std::vector<User*> Root::GetUsers() const {
    std::vector<User*> users;
    std::unordered_set<const User*> seen;
    for (const auto& session : sessions) {
        User* user = session->GetUser().get();
        if (user && seen.insert(user).second) users.push_back(user);
    }
    return users;
}

std::vector<Session*> Root::GetSessions() const {
    std::vector<Session*> out;
    out.reserve(sessions.size());
    for (const auto& session : sessions) out.push_back(session.get());
    return out;
}

Session* Root::GetActiveSession() const { return sessionOpen ? sessions.back().get() : nullptr; }

int64_t Root::GetSessionId(const Session& session) { return session.GetId(); }

Session* Root::FindSession(int64_t id) const {
    if (!readIndex.empty()) {
        auto found = readIndex.find(id);
        return found == readIndex.end() ? nullptr : found->second;
    }
    for (const auto& session : sessions)
        if (session->GetId() == id) return session.get();
    return nullptr;
}

Session* Root::StartSession(bool addPending) {
    if (sessionOpen) throw SimpleException(Code::kSessionAlreadyActive);
    int64_t highest = 0;
    for (const auto& session : sessions) highest = std::max(highest, session->GetId());
    auto session = std::make_unique<Session>();
    session->SetId(highest + 1);
    session->SetUser(activeUser);
    session->SetStartTime(CurrentTime());
    session->SetToolId(Toolkit::GetToolkitId());
    session->SetToolVersion(Toolkit::GetToolkitVersion());
    session->GetToolDescription() = Toolkit::GetToolkitDescription();
    session->SetApplicationId(Toolkit::GetApplicationId());
    session->SetApplicationVersion(Toolkit::GetApplicationVersion());
    session->GetApplicationDescription() = Toolkit::GetApplicationDescription();
    sessions.push_back(std::move(session));
    sessionOpen = true;
    if (addPending && pending) {
        std::unique_ptr<Certificate> taken = std::move(pending);
        SyncCertificates();
        InsertCertificate(certificates.size(), std::move(taken));
    }
    return sessions.back().get();
}

void Root::EndSession() {
    if (!sessionOpen) throw SimpleException(Code::kNoActiveSession);
    ValidateActiveSession();
    Session* open = sessions.back().get();
    if (!open->HasEndTime()) open->SetEndTime(CurrentTime());
    sessionOpen = false;
}

void Root::ValidateActiveSession() const {
    const Session* open = GetActiveSession();
    if (open == nullptr) return;
    open->Validate();
    const CertificateClassRegistry& registry = Toolkit::GetCertificateClassRegistry();
    for (const auto& entry : open->GetCertificates()) {
        const Certificate& certificate = *entry.second;
        if (!registry.Contains(certificate.GetClassId())) throw SimpleException(Code::kNoCertificateClass);
        registry.Find(certificate.GetClassId()).Validate(certificate);
    }
}

bool Root::TouchZones(const std::set<std::string>& zones) {
    Session* open = GetActiveSession();
    if (open == nullptr) throw SimpleException(Code::kNoActiveSession);
    open->GetZones().insert(zones.begin(), zones.end());
    bool changed = false;
    for (const auto& session : sessions) {
        if (session.get() == open) break;
        for (const auto& entry : session->GetCertificates())
            if (entry.second->Touch(zones)) changed = true;
    }
    for (const auto& entry : open->GetCertificates()) {
        Certificate& certificate = *entry.second;
        if (ZonesOverlap(certificate.GetZones(), zones)) {
            certificate.SetState(kStateUnknown);
            changed = true;
        }
    }
    return changed;
}

bool Root::IsListCurrent() const {
    if (!listCurrent || listMatched.size() != sessions.size()) return false;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const Session* session = sessions[i].get();
        if (listMatched[i].first != session || listMatched[i].second != session->GetCertificateChanges())
            return false;
    }
    return true;
}

void Root::MarkListCurrent() {
    listMatched.clear();
    listMatched.reserve(sessions.size());
    for (const auto& session : sessions)
        listMatched.emplace_back(session.get(), session->GetCertificateChanges());
    listCurrent = true;
}

void Root::SyncCertificates() {
    if (IsListCurrent()) return;
    std::vector<std::shared_ptr<Certificate>> gathered;
    std::unordered_map<const Certificate*, size_t> remaining;
    for (const auto& session : sessions) {
        for (const auto& entry : session->GetCertificates()) {
            if (remaining.emplace(entry.first, gathered.size()).second) gathered.push_back(entry.second);
        }
    }
    std::vector<std::shared_ptr<Certificate>> list;
    list.reserve(gathered.size());
    std::vector<bool> listed(gathered.size(), false);
    for (auto& held : certificates) {
        auto found = remaining.find(held.get());
        if (found == remaining.end() || listed[found->second]) continue;
        listed[found->second] = true;
        list.push_back(held);
    }
    for (size_t i = 0; i < gathered.size(); ++i)
        if (!listed[i]) list.push_back(gathered[i]);
    certificates.swap(list);
    MarkListCurrent();
}

std::vector<Certificate*> Root::GetCertificates() {
    SyncCertificates();
    std::vector<Certificate*> out;
    out.reserve(certificates.size());
    for (const auto& held : certificates) out.push_back(held.get());
    return out;
}

size_t Root::GetCertificateCount() {
    SyncCertificates();
    return certificates.size();
}

void Root::AddCertificate(std::unique_ptr<Certificate> certificate) {
    SyncCertificates();
    InsertCertificate(certificates.size(), std::move(certificate));
}

void Root::InsertCertificate(size_t position, std::unique_ptr<Certificate> certificate) {
    // Ours from here on: a refusal lets it go.
    std::unique_ptr<Certificate> owned = std::move(certificate);
    Session* open = GetActiveSession();
    if (open == nullptr) throw SimpleException(Code::kNoActiveSession);
    if (!owned) throw std::invalid_argument("no certificate");
    SyncCertificates();
    if (position > certificates.size()) throw std::out_of_range("certificate position beyond the list");
    std::shared_ptr<Certificate> shared(std::move(owned));
    const uint64_t changes = open->GetCertificateChanges();
    open->AttachCertificate(shared);
    certificates.insert(certificates.begin() + static_cast<std::ptrdiff_t>(position),
                        open->FindCertificate(shared.get()));
    // The one attach is the one insert: the list still matches.
    if (open->GetCertificateChanges() == changes + 1 && listCurrent && listMatched.back().first == open)
        listMatched.back().second = open->GetCertificateChanges();
    else
        listCurrent = false;
}

void Root::SortCertificates(const std::vector<Certificate*>& order) {
    SyncCertificates();
    std::unordered_map<const Certificate*, size_t> at;
    for (size_t i = 0; i < certificates.size(); ++i) at.emplace(certificates[i].get(), i);
    std::vector<std::shared_ptr<Certificate>> sorted;
    std::vector<bool> taken(certificates.size(), false);
    for (const Certificate* certificate : order) {
        auto found = at.find(certificate);
        if (found == at.end() || taken[found->second]) throw SimpleException(Code::kSortNeedsAll);
        taken[found->second] = true;
        sorted.push_back(certificates[found->second]);
    }
    if (sorted.size() != certificates.size()) throw SimpleException(Code::kSortNeedsAll);
    certificates.swap(sorted);
}

void Root::RemoveCertificate(Certificate* certificate) {
    if (certificate == nullptr) return;
    // The list keeps its share until the next reconciliation.
    if (Session* session = certificate->GetSession()) session->DetachCertificate(certificate);
}

void Root::RemoveCertificateAt(size_t index) {
    std::vector<Certificate*> list = GetCertificates();
    if (index >= list.size()) throw std::out_of_range("certificate index beyond the list");
    RemoveCertificate(list[index]);
}

size_t Root::IndexOf(const Session* session) const {
    for (size_t i = 0; i < sessions.size(); ++i)
        if (sessions[i].get() == session) return i;
    return sessions.size();
}

void Root::RemoveSession(Session* session, bool includingEarlier) {
    const size_t index = IndexOf(session);
    if (index < sessions.size()) RemoveSessionAt(index, includingEarlier);
}

void Root::RemoveSessionAt(size_t index, bool includingEarlier) {
    if (index >= sessions.size()) throw std::out_of_range("session index beyond the list");
    if (sessionOpen && index + 1 == sessions.size()) sessionOpen = false;
    listCurrent = false;
    const size_t first = includingEarlier ? 0 : index;
    for (size_t i = first; i <= index; ++i) sessions[i].reset();
    sessions.erase(sessions.begin() + static_cast<std::ptrdiff_t>(first),
                   sessions.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

void Root::StripSession(Session* session) {
    if (session) session->Strip();
}

void Root::StripSessionAt(size_t index) {
    if (index >= sessions.size()) throw std::out_of_range("session index beyond the list");
    sessions[index]->Strip();
}

std::string Root::NewUserId(const User& user, const std::vector<User*>& users) {
    std::random_device device;
    return NewUserIdFrom(user, users, static_cast<int64_t>(device() & 0x7FFFFFFFu));
}

std::string Root::NewUserIdFrom(const User& user, const std::vector<User*>& users, int64_t start) {
    std::unordered_set<std::string> ids;
    for (const User* other : users)
        if (other) ids.insert(other->GetUserId());
    const std::string& name = user.GetName();
    if (!name.empty() && ids.count(name) == 0) return name;
    for (int64_t n = start;; ++n) {
        std::string candidate = name + " " + std::to_string(n);
        if (ids.count(candidate) == 0) return candidate;
    }
}

}  // namespace KP2
