// The XMP form of the version-2 data: reading into the container, writing
// it back into its own object, merging into a target.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2PacketTree.h"
#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/kp2/KP2User.h"

namespace KP2 {

namespace {

// The ten plain texts of a user, in the order they are written.
struct UserText {
    const char* name;
    const std::string& (User::*get)() const;
    void (User::*set)(const std::string&);
};
const UserText kUserTexts[] = {
    {"name", &User::GetName, &User::SetName},
    {"company", &User::GetCompany, &User::SetCompany},
    {"street", &User::GetStreet, &User::SetStreet},
    {"postal_code", &User::GetPostalCode, &User::SetPostalCode},
    {"city", &User::GetCity, &User::SetCity},
    {"state", &User::GetState, &User::SetState},
    {"country", &User::GetCountry, &User::SetCountry},
    {"email", &User::GetEmail, &User::SetEmail},
    {"phone", &User::GetPhone, &User::SetPhone},
    {"fax", &User::GetFax, &User::SetFax},
};

void ReadUserTexts(const XMPSource& xmp, const std::string& item, User& user) {
    std::string text;
    for (const UserText& field : kUserTexts) {
        GetTextField(xmp, item, field.name, false, text);
        (user.*field.set)(text);
    }
}

void WriteUserTexts(GXmpMeta& xmp, const std::string& item, const User& user) {
    for (const UserText& field : kUserTexts) SetTextField(xmp, item, field.name, (user.*field.get)(), false);
}

// Which items of an array, by their first index, are in their places
// (a Fenwick tree: marks and counts in logarithmic time).
class PlacedItems {
public:
    explicit PlacedItems(int32_t count) : tree(static_cast<size_t>(count) + 1, 0) {}
    void Mark(int64_t index) {
        for (auto at = static_cast<size_t>(index); at < tree.size(); at += at & (~at + 1)) ++tree[at];
    }
    // How many of the items 1 to index are.
    int64_t CountUpTo(int64_t index) const {
        int64_t sum = 0;
        for (auto at = static_cast<size_t>(index); at > 0; at -= at & (~at + 1)) sum += tree[at];
        return sum;
    }

private:
    std::vector<int64_t> tree;
};

// An empty struct appended to the array at path (made with form when new).
std::string AppendStruct(GXmpMeta& xmp, const std::string& path, uint32_t arrayForm) {
    const std::string& ns = Toolkit::GetNamespace();
    xmp.AppendArrayItem(ns, path, arrayForm, std::string(), 0);
    const std::string last = ItemPath(path, kGXmpLastItem);
    xmp.SetProperty(ns, last, std::string(), kOptStruct);
    return last;
}

}  // namespace

GXmpMeta& Root::GetXMP() {
    ParseKept();
    return xmp;
}

const GXmpMeta& Root::GetXMP() const {
    ParseKept();
    return xmp;
}

XMPSource Root::GetSource() const { return reading ? XMPSource(*reading) : XMPSource(GetXMP()); }

void Root::ParseKept() const {
    if (!kept) return;
    GXmpMeta parsed = keptWritable ? GXmpMeta::ParseWritable(keptPacket) : GXmpMeta::Parse(keptPacket);
    xmp = std::move(parsed);
    kept = false;
    keptPacket.clear();
    keptPacket.shrink_to_fit();
}

bool Root::ReadTree(const std::string& packet, bool writable) {
    std::unique_ptr<PacketTree> tree = PacketTree::Read(packet, !writable);
    if (!tree) return false;
    auto keep = [&] {
        keptPacket = packet;
        kept = true;
        keptWritable = writable;
    };
    reading = tree.get();
    try {
        ReadInto(XMPSource(*tree));
    } catch (const PacketTree::Unsure&) {
        // The toolkit reads it again from the start.
        reading = nullptr;
        Clear();
        return false;
    } catch (const GXmpError& error) {
        reading = nullptr;
        keep();
        Clear();
        throw XMPException(error);
    } catch (...) {
        reading = nullptr;
        keep();
        Clear();
        throw;
    }
    reading = nullptr;
    keep();
    return true;
}

void Root::ReadXMP(const GXmpMeta& source) {
    Clear();
    std::string packet;
    GXmpMeta own;
    try {
        // The copy goes through a packet: its tree reads faster than the
        // toolkit does, and the toolkit parses it only when it is needed.
        packet = source.Serialize(XMP_SERIAL_OMITPACKETWRAPPER);
        if (ReadTree(packet, false)) return;
        own = GXmpMeta::Parse(packet);
    } catch (const GXmpError& error) {
        Clear();
        throw XMPException(error);
    }
    ReadOwn(std::move(own));
}

void Root::ReadXMP(const std::string& packet, Reading reading) {
    Clear();
    if (reading == Reading::kFastest && ReadTree(packet, true)) return;
    GXmpMeta parsed;
    try {
        parsed = GXmpMeta::ParseWritable(packet);
    } catch (const GXmpError& error) {
        throw XMPException(error);
    }
    // The object parsed here is no one else's: it becomes the own object
    // without a copy.
    ReadOwn(std::move(parsed));
}

void Root::ReadOwn(GXmpMeta own) {
    kept = false;
    keptPacket.clear();
    xmp = std::move(own);
    try {
        ReadInto(XMPSource(xmp));
    } catch (const GXmpError& error) {
        Clear();
        throw XMPException(error);
    } catch (...) {
        Clear();
        throw;
    }
}

void Root::ReadInto(const XMPSource& source) {
    Toolkit::RegisterNamespaces();
    const std::string& ns = Toolkit::GetNamespace();

    std::unordered_map<std::string, std::shared_ptr<User>> users;
    const std::string usersPath = TopPath("users");
    const int32_t userCount = CountArrayItems(source, usersPath, kOptArray, kCheckForm);
    for (int32_t n = 1; n <= userCount; ++n) {
        const std::string item = ItemPath(usersPath, n);
        auto user = std::make_shared<User>();
        std::string id;
        GetTextField(source, item, "user_id", true, id);
        user->SetUserId(id);
        ReadUserTexts(source, item, *user);
        GetAltTextField(source, item, "message", false, user->GetMessage());
        if (!users.emplace(id, std::move(user)).second) throw PropertyException(Code::kDuplicateUserId, item);
    }

    const std::string sessionsPath = TopPath("sessions");
    const int32_t sessionCount = CountArrayItems(source, sessionsPath, kOptOrdered, kCheckForm);
    int64_t previousId = -1;
    for (int32_t n = 1; n <= sessionCount; ++n) {
        const std::string item = ItemPath(sessionsPath, n);
        auto session = std::make_unique<Session>();
        session->SetStored(true);
        int64_t id = -1;
        GetIntField(source, item, "session_id", true, id);
        session->SetId(id);
        std::tm time = ZeroTime();
        GetDateField(source, item, "start_time", false, time);
        session->SetStartTime(time);
        GetDateField(source, item, "end_time", false, time);
        session->SetEndTime(time);
        int64_t startByte = -1;
        GetInt64Field(source, item, "start_byte", true, startByte);
        if (startByte < 0) throw PropertyException(Code::kPropertyWrongType, FieldPath(item, "start_byte"));
        session->SetStartByte(startByte);
        const std::string zonesPath = FieldPath(item, "zones");
        const int32_t zoneCount = CountArrayItems(source, zonesPath, kOptArray, kCheckForm);
        for (int32_t i = 1; i <= zoneCount; ++i) {
            std::string zone;
            source.GetArrayItem(ns, zonesPath, i, &zone);
            session->GetZones().insert(zone);
        }
        GetAltTextField(source, item, "comment", false, session->GetComment());
        const std::string changesPath = FieldPath(item, "change_desc");
        const int32_t changeCount = CountArrayItems(source, changesPath, kOptOrdered, kCheckForm);
        for (int32_t i = 1; i <= changeCount; ++i) {
            AltText change;
            ReadAltText(source, ItemPath(changesPath, i), change);
            session->GetChangeDescriptions().push_back(std::move(change));
        }
        std::string userRef;
        if (GetTextField(source, item, "user_id_ref", false, userRef)) {
            auto found = users.find(userRef);
            if (found == users.end()) throw PropertyException(Code::kBadUserIdRef, item);
            session->SetUser(found->second);
        }
        const std::string dataPath = FieldPath(item, "data");
        const int32_t dataCount = CountArrayItems(source, dataPath, kOptArray, kCheckForm);
        for (int32_t i = 1; i <= dataCount; ++i) {
            std::string tag;
            DataValue value;
            if (ReadDataItem(source, ItemPath(dataPath, i), this, tag, value))
                session->GetData().emplace(tag, value);
        }
        std::string text;
        GetTextField(source, item, "tool_id", false, text);
        session->SetToolId(text);
        GetTextField(source, item, "tool_version", false, text);
        session->SetToolVersion(text);
        GetAltTextField(source, item, "tool_desc", false, session->GetToolDescription());
        GetTextField(source, item, "appl_id", false, text);
        session->SetApplicationId(text);
        GetTextField(source, item, "appl_version", false, text);
        session->SetApplicationVersion(text);
        GetAltTextField(source, item, "appl_desc", false, session->GetApplicationDescription());
        if (id < 0 || id <= previousId) throw PropertyException(Code::kBadSessionId, item);
        previousId = id;
        sessions.push_back(std::move(session));
    }

    const std::string certificatesPath = TopPath("certificates");
    const int32_t certificateCount = CountArrayItems(source, certificatesPath, kOptOrdered, kCheckForm);
    const CertificateClassRegistry& registry = Toolkit::GetCertificateClassRegistry();
    // Each session's position, for the zones of the sessions after it.
    std::unordered_map<const Session*, size_t> positions;
    for (size_t i = 0; i < sessions.size(); ++i) positions.emplace(sessions[i].get(), i);
    std::vector<std::pair<size_t, Certificate*>> placed;
    for (const auto& session : sessions) readIndex.emplace(session->GetId(), session.get());
    for (int32_t n = 1; n <= certificateCount; ++n) {
        const std::string item = ItemPath(certificatesPath, n);
        std::string classId;
        GetTextField(source, item, "class_id", false, classId);
        const CertificateClass& certificateClass = registry.Find(classId);
        std::shared_ptr<Certificate> certificate(certificateClass.NewCertificate());
        certificateClass.ReadXMP(*this, item, *certificate);
        certificate->SetArrayIndex(n);
        Session* session = certificate->GetSession();
        auto at = session ? positions.find(session) : positions.end();
        if (at == positions.end()) throw PropertyException(Code::kBadSessionIdRef, item);
        placed.emplace_back(at->second, certificate.get());
        session->AttachCertificate(certificate);
        certificates.push_back(session->FindCertificate(certificate.get()));
    }

    readIndex.clear();
    // Touched by the zones of every later session: one touch with their
    // union is the same, and keeps the read linear in sessions and
    // certificates.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::set<std::string> later;
    size_t next = sessions.size();
    for (const auto& [position, certificate] : placed) {
        while (next > position + 1) {
            --next;
            later.insert(sessions[next]->GetZones().begin(), sessions[next]->GetZones().end());
        }
        certificate->Touch(later);
    }

    if (std::unique_ptr<ProofOfPreflight> record = ProofOfPreflight::Read(source)) {
        if (std::unique_ptr<Certificate> made = MakeProofOfPreflightCertificate(*record)) {
            RemoveGeneratedProofOfPreflightCertificates();
            pending = std::move(made);
        }
    }
}

void Root::WriteXMP() {
    ValidateActiveSession();
    // A packet still kept is the object as read: a failed write goes back
    // to it, and no copy of the object is made.
    const bool fromPacket = kept;
    const bool writableRead = keptWritable;
    std::string packetRead;
    if (fromPacket) packetRead = keptPacket;
    ParseKept();
    Toolkit::RegisterNamespaces();
    const CertificateClassRegistry& registry = Toolkit::GetCertificateClassRegistry();
    std::vector<Certificate*> list = GetCertificates();
    for (Certificate* certificate : list) {
        if (certificate->GetArrayIndex() != -1) continue;
        if (!registry.Contains(certificate->GetClassId())) throw SimpleException(Code::kNoCertificateClass);
        // Nothing that would not pass the session's checks is written.
        registry.Find(certificate->GetClassId()).Validate(*certificate);
    }
    // The write goes to a copy; the packet read stays until all of it
    // succeeded.
    GXmpMeta original;
    if (!fromPacket) original = xmp.Clone();
    std::vector<std::pair<User*, std::string>> ids;
    for (User* user : GetUsers()) ids.emplace_back(user, user->GetUserId());
    std::vector<int64_t> indexes;
    for (Certificate* certificate : list) indexes.push_back(certificate->GetArrayIndex());
    try {
        WriteUsers(xmp);
        WriteSessions(xmp);
        WriteCertificates(xmp);
        RemoveUnreferencedPrivateData();
        WriteProofOfPreflight(xmp);
    } catch (...) {
        if (fromPacket) {
            keptPacket = std::move(packetRead);
            kept = true;
            keptWritable = writableRead;
        } else {
            xmp = std::move(original);
        }
        for (auto& [user, id] : ids) user->SetUserId(id);
        for (size_t i = 0; i < list.size(); ++i) list[i]->SetArrayIndex(indexes[i]);
        throw;
    }
}

void Root::WriteXMP(GXmpMeta& target) {
    WriteXMP();
    MergeXMP(xmp, target);
}

void Root::WriteXMP(std::string& packet) {
    packet.clear();
    WriteXMP();
    packet = xmp.Serialize(0, 0, "", "", 0);
}

void Root::WriteUsers(GXmpMeta& target) {
    const std::string& ns = Toolkit::GetNamespace();
    const std::string usersPath = TopPath("users");
    std::vector<User*> users = GetUsers();
    if (users.empty()) {
        target.DeleteProperty(ns, usersPath);
        return;
    }
    std::unordered_set<std::string> ids;
    for (const User* user : users)
        if (!user->GetUserId().empty()) ids.insert(user->GetUserId());
    uint32_t options = 0;
    if (target.GetProperty(ns, usersPath, nullptr, &options) && !(options & kOptArray))
        target.DeleteProperty(ns, usersPath);
    for (int32_t n = target.CountArrayItems(ns, usersPath); n >= 1; --n) {
        const std::string item = ItemPath(usersPath, n);
        std::string id;
        uint32_t itemOptions = 0;
        const bool structItem =
            target.GetProperty(ns, item, nullptr, &itemOptions) && (itemOptions & kOptStruct);
        if (structItem) GetTextField(target, item, "user_id", false, id);
        if (!structItem || id.empty() || ids.count(id) == 0) target.DeleteArrayItem(ns, usersPath, n);
    }
    for (User* user : users) {
        if (!user->GetUserId().empty()) continue;
        user->SetUserId(NewUserId(*user, users));
        const std::string item = AppendStruct(target, usersPath, kOptArray);
        SetTextField(target, item, "user_id", user->GetUserId(), true);
        WriteUserTexts(target, item, *user);
        SetAltTextField(target, item, "message", user->GetMessage(), false);
    }
}

void Root::WriteSessions(GXmpMeta& target) {
    const std::string& ns = Toolkit::GetNamespace();
    const std::string sessionsPath = TopPath("sessions");
    if (sessions.empty()) {
        target.DeleteProperty(ns, sessionsPath);
        return;
    }
    uint32_t options = 0;
    if (target.GetProperty(ns, sessionsPath, nullptr, &options) && !(options & kOptOrdered))
        target.DeleteProperty(ns, sessionsPath);
    std::unordered_map<int64_t, int32_t> storedItems;
    std::unordered_set<int64_t> storedIds;
    for (const auto& session : sessions)
        if (session->IsStored()) storedIds.insert(session->GetId());
    for (int32_t n = target.CountArrayItems(ns, sessionsPath); n >= 1; --n) {
        const std::string item = ItemPath(sessionsPath, n);
        int64_t id = 0;
        uint32_t itemOptions = 0;
        const bool structItem =
            target.GetProperty(ns, item, nullptr, &itemOptions) && (itemOptions & kOptStruct);
        if (structItem) {
            try {
                GetIntField(target, item, "session_id", false, id);
            } catch (const GXmpError&) {
                id = -1;
            }
        }
        if (!structItem || storedIds.count(id) == 0) target.DeleteArrayItem(ns, sessionsPath, n);
    }
    const int32_t kept = target.CountArrayItems(ns, sessionsPath);
    for (int32_t n = 1; n <= kept; ++n) {
        int64_t id = 0;
        GetIntField(target, ItemPath(sessionsPath, n), "session_id", false, id);
        storedItems.emplace(id, n);
    }
    for (const auto& owned : sessions) {
        Session& session = *owned;
        if (session.IsStored()) {
            if (!session.IsStripped()) continue;
            auto found = storedItems.find(session.GetId());
            if (found == storedItems.end()) continue;
            const std::string item = ItemPath(sessionsPath, found->second);
            for (const char* name : {"end_time", "comment", "change_desc", "user_id_ref", "data", "tool_id",
                                     "tool_version", "tool_desc", "appl_id", "appl_version", "appl_desc"})
                DeleteField(target, item, name);
            continue;
        }
        const std::string item = AppendStruct(target, sessionsPath, kOptOrdered);
        SetIntField(target, item, "session_id", static_cast<int32_t>(session.GetId()));
        SetDateField(target, item, "start_time", session.GetStartTime(), false);
        SetDateField(target, item, "end_time", session.GetEndTime(), false);
        SetInt64Field(target, item, "start_byte", session.GetStartByte());
        if (!session.GetZones().empty()) {
            const std::string zonesPath = FieldPath(item, "zones");
            for (const std::string& zone : session.GetZones())
                target.AppendArrayItem(ns, zonesPath, kOptArray, zone, 0);
        }
        SetAltTextField(target, item, "comment", session.GetComment(), false);
        if (!session.GetChangeDescriptions().empty()) {
            const std::string changesPath = FieldPath(item, "change_desc");
            for (const AltText& change : session.GetChangeDescriptions()) {
                target.AppendArrayItem(ns, changesPath, kOptOrdered, std::string(), 0);
                const std::string last = ItemPath(changesPath, kGXmpLastItem);
                target.SetProperty(ns, last, std::string(), kOptAltText);
                WriteAltText(target, last, change);
            }
        }
        if (session.GetUser())
            SetTextField(target, item, "user_id_ref", session.GetUser()->GetUserId(), true);
        if (!session.GetData().empty()) {
            const std::string dataPath = FieldPath(item, "data");
            for (const auto& entry : session.GetData()) {
                const std::string last = AppendStruct(target, dataPath, kOptArray);
                WriteDataItem(target, last, this, entry.first, entry.second);
            }
        }
        SetTextField(target, item, "tool_id", session.GetToolId(), false);
        SetTextField(target, item, "tool_version", session.GetToolVersion(), false);
        SetAltTextField(target, item, "tool_desc", session.GetToolDescription(), false);
        SetTextField(target, item, "appl_id", session.GetApplicationId(), false);
        SetTextField(target, item, "appl_version", session.GetApplicationVersion(), false);
        SetAltTextField(target, item, "appl_desc", session.GetApplicationDescription(), false);
    }
}

void Root::WriteCertificates(GXmpMeta& target) {
    const std::string& ns = Toolkit::GetNamespace();
    const std::string path = TopPath("certificates");
    std::vector<Certificate*> list = GetCertificates();
    if (list.empty()) {
        target.DeleteProperty(ns, path);
        return;
    }
    uint32_t options = 0;
    if (target.GetProperty(ns, path, nullptr, &options) && !(options & kOptOrdered))
        target.DeleteProperty(ns, path);
    const CertificateClassRegistry& registry = Toolkit::GetCertificateClassRegistry();
    int32_t count = target.CountArrayItems(ns, path);
    const int64_t n = static_cast<int64_t>(list.size());
    auto insert = [&](int64_t i, Certificate& certificate) {
        if (count > 0) {
            target.SetArrayItem(ns, path, static_cast<int32_t>(i), std::string(),
                                kOptInsertBefore | kOptStruct);
        } else {
            AppendStruct(target, path, kOptOrdered);
        }
        ++count;
        registry.Find(certificate.GetClassId())
            .WriteXMP(certificate, *this, ItemPath(path, static_cast<int32_t>(i)));
    };
    // With each stored index a different item of the array, the items
    // before the place being filled are in their places and the others keep
    // their order behind it: a place is counted, not renumbered.
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    bool distinct = true;
    for (const Certificate* certificate : list) {
        const int64_t k = certificate->GetArrayIndex();
        if (k == -1) continue;
        if (k < 1 || k > count || seen[static_cast<size_t>(k)]) {
            distinct = false;
            break;
        }
        seen[static_cast<size_t>(k)] = true;
    }
    if (distinct) {
        PlacedItems placed(count);
        for (int64_t i = 1; i <= n; ++i) {
            Certificate* certificate = list[static_cast<size_t>(i - 1)];
            const int64_t stored = certificate->GetArrayIndex();
            if (stored == -1) {
                insert(i, *certificate);
                continue;
            }
            const int64_t k = i + (stored - 1 - placed.CountUpTo(stored - 1));
            if (k != i) MoveArrayItem(target, path, static_cast<int32_t>(k), static_cast<int32_t>(i));
            placed.Mark(stored);
            certificate->SetArrayIndex(i);
        }
    } else {
        // Renumbering touches only stored certificates at or after the place
        // of a change; past the highest index nothing needs it.
        int64_t highest = -1;
        for (const Certificate* certificate : list) highest = std::max(highest, certificate->GetArrayIndex());
        for (int64_t i = 1; i <= n; ++i) {
            Certificate* certificate = list[static_cast<size_t>(i - 1)];
            const int64_t k = certificate->GetArrayIndex();
            if (k == -1 || k > count) {
                insert(i, *certificate);
                if (i <= highest) {
                    for (Certificate* other : list)
                        if (other != certificate && other->GetArrayIndex() >= i)
                            other->SetArrayIndex(other->GetArrayIndex() + 1);
                    ++highest;
                }
                certificate->SetArrayIndex(-1);
            } else if (k != i) {
                MoveArrayItem(target, path, static_cast<int32_t>(k), static_cast<int32_t>(i));
                for (Certificate* other : list) {
                    const int64_t at = other->GetArrayIndex();
                    if (other == certificate) continue;
                    if (k < i && at > k && at <= i) other->SetArrayIndex(at - 1);
                    if (k > i && at >= i && at < k) other->SetArrayIndex(at + 1);
                }
                certificate->SetArrayIndex(i);
            }
        }
    }
    for (int32_t last = target.CountArrayItems(ns, path); last > n; --last)
        target.DeleteArrayItem(ns, path, last);
}

void Root::RemoveUnreferencedPrivateData() {
    std::unordered_set<std::string> used;
    auto collect = [&used](const std::map<std::string, DataValue>& data) {
        for (const auto& entry : data)
            if (entry.second.GetKind() == DataValue::kReference) used.insert(entry.second.GetRawValue());
    };
    for (const auto& session : sessions) collect(session->GetData());
    for (Certificate* certificate : GetCertificates()) collect(certificate->GetData());
    try {
        for (const std::string& key : readerWriter->GetKeys())
            if (used.count(key) == 0) readerWriter->Remove(key);
    } catch (const Exception&) {
        // A store that cannot list or remove keeps what it has.
    }
}

void MergeXMP(const GXmpMeta& source, GXmpMeta& target) {
    if (source.Get() == target.Get()) return;
    const std::string& ns = Toolkit::GetNamespace();
    for (const char* name : {"users", "sessions", "certificates"}) target.DeleteProperty(ns, TopPath(name));
    for (const char* name : {"users", "sessions", "certificates"}) {
        const std::string path = TopPath(name);
        if (source.HasProperty(ns, path)) GXmpDuplicateSubtree(source, target, ns, path, ns, path);
    }
    CopyProofOfPreflight(source, target);
}

}  // namespace KP2
