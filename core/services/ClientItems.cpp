#include "core/services/ClientItems.h"

#include <string.h>

#include <QSet>

#include "core/fields/StringCipher.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/services/UserDBManager.h"
#include "core/services/UserDataFiles.h"
#include "core/vocabulary/XMLKey.h"

namespace MXCore {

namespace {

constexpr qsizetype kCommonValues = 9;
constexpr qsizetype kUserValues = 4;
constexpr qsizetype kPointValues = 4;

// Overwrites the text's characters when this is their only holder, then
// empties it.
void WipeText(QString& text) {
    if (!text.isEmpty() && text.isDetached())
        explicit_bzero(text.data(), sizeof(QChar) * size_t(text.size()));
    text.clear();
}

// A copy of its own, so that the wipe of one holder reaches all of its bytes.
QString OwnCopy(const QString& text) { return QString(text.constData(), text.size()); }

}  // namespace

BaseClientItem::BaseClientItem(UserDBManager* manager, qint32 id) : mId(id), mManager(manager) {}

BaseClientItem::~BaseClientItem() = default;

void BaseClientItem::SetName(const QString& name) {
    mName = name;
    Submit();
}

void BaseClientItem::SetLdapFlag(bool ldap) {
    mLdap = ldap;
    Submit();
}

void BaseClientItem::SetViewMessages(bool value) {
    mViewMessages = value;
    SubmitPermissions();
}

void BaseClientItem::SetRushJobs(bool value) {
    mRushJobs = value;
    SubmitPermissions();
}

void BaseClientItem::SetViewAllJobs(bool value) {
    mViewAllJobs = value;
    SubmitPermissions();
}

void BaseClientItem::SetRDAccess(qint32 access) {
    mRdAccess = access;
    SubmitPermissions();
}

void BaseClientItem::SetJobClientAccess(bool value) {
    mJobClientAccess = value;
    SubmitPermissions();
}

void BaseClientItem::SetDashboardAccess(qint32 access) {
    mDashboardAccess = access;
    SubmitPermissions();
}

bool BaseClientItem::IsHiddenItem() const { return false; }

QList<QVariant> BaseClientItem::Serialize() const {
    return {QVariant(mId),       QVariant(mName), QVariant(mViewMessages),    QVariant(mViewAllJobs),
            QVariant(mRdAccess), QVariant(mLdap), QVariant(mJobClientAccess), QVariant(mDashboardAccess),
            QVariant(mRushJobs)};
}

void BaseClientItem::Deserialize(QList<QVariant>& values) { DeserializeCommon(values); }

bool BaseClientItem::DeserializeCommon(QList<QVariant>& values) {
    if (values.size() < kCommonValues) return false;
    mId = values.takeFirst().toInt();
    mName = values.takeFirst().toString();
    mViewMessages = values.takeFirst().toBool();
    mViewAllJobs = values.takeFirst().toBool();
    mRdAccess = values.takeFirst().toInt();
    mLdap = values.takeFirst().toBool();
    mJobClientAccess = values.takeFirst().toBool();
    mDashboardAccess = values.takeFirst().toInt();
    mRushJobs = values.takeFirst().toBool();
    return true;
}

ClientUser::ClientUser(UserDBManager* manager, qint32 id) : BaseClientItem(manager, id) {}

ClientUser::ClientUser(const ClientUser& other)
    : BaseClientItem(other),
      mFullName(other.mFullName),
      mEmail(other.mEmail),
      mPassword(OwnCopy(other.mPassword)),
      mHidden(other.mHidden) {}

ClientUser& ClientUser::operator=(const ClientUser& other) {
    if (this == &other) return *this;
    BaseClientItem::operator=(other);
    mFullName = other.mFullName;
    mEmail = other.mEmail;
    WipeText(mPassword);
    mPassword = OwnCopy(other.mPassword);
    mHidden = other.mHidden;
    return *this;
}

ClientUser::~ClientUser() { WipeText(mPassword); }

void ClientUser::SetUserFullName(const QString& fullName) {
    mFullName = fullName;
    Submit();
}

void ClientUser::SetUserEmail(const QString& email) {
    mEmail = email;
    Submit();
}

void ClientUser::SetUserPassword(const QString& password) {
    WipeText(mPassword);
    mPassword = OwnCopy(password);
    Submit();
}

void ClientUser::SetHiddenFlag(bool hidden) {
    mHidden = hidden;
    Submit();
}

bool ClientUser::IsHiddenItem() const { return mHidden; }

bool ClientUser::Submit() { return GetManager() && GetManager()->SubmitUser(*this); }

bool ClientUser::SubmitPermissions() { return GetManager() && GetManager()->SubmitPermissions(*this, false); }

QList<QVariant> ClientUser::Serialize() const {
    QList<QVariant> values = BaseClientItem::Serialize();
    values << QVariant(mFullName) << QVariant(mEmail) << QVariant(mPassword) << QVariant(mHidden);
    return values;
}

void ClientUser::Deserialize(QList<QVariant>& values) {
    if (!DeserializeCommon(values) || values.size() < kUserValues) return;
    mFullName = values.takeFirst().toString();
    mEmail = values.takeFirst().toString();
    WipeText(mPassword);
    mPassword = OwnCopy(values.takeFirst().toString());
    mHidden = values.takeFirst().toBool();
}

ClientGroup::ClientGroup(UserDBManager* manager, qint32 id, bool builtIn)
    : BaseClientItem(manager, id), mBuiltIn(builtIn) {}

ClientGroup::~ClientGroup() = default;

bool ClientGroup::Submit() { return GetManager() && GetManager()->SubmitGroup(*this); }

bool ClientGroup::SubmitPermissions() { return GetManager() && GetManager()->SubmitPermissions(*this, true); }

QList<QVariant> ClientGroup::Serialize() const {
    QList<QVariant> values = BaseClientItem::Serialize();
    values << QVariant(mBuiltIn);
    return values;
}

void ClientGroup::Deserialize(QList<QVariant>& values) {
    if (!DeserializeCommon(values) || values.isEmpty()) return;
    mBuiltIn = values.takeFirst().toBool();
}

ClientPoint::ClientPoint(QString flowId, QString elementId, QString type)
    : ClientPoint(-1, std::move(flowId), std::move(elementId), std::move(type)) {}

ClientPoint::ClientPoint(qint32 pointId, QString flowId, QString elementId, QString type)
    : mPointId(pointId),
      mFlowId(std::move(flowId)),
      mElementId(std::move(elementId)),
      mType(std::move(type)) {}

ClientPoint::~ClientPoint() = default;

QList<QVariant> ClientPoint::Serialize() const {
    return {QVariant(mPointId), QVariant(mFlowId), QVariant(mElementId), QVariant(mType)};
}

void ClientPoint::Deserialize(QList<QVariant>& values) {
    if (values.size() < kPointValues) return;
    mPointId = values.takeFirst().toInt();
    mFlowId = values.takeFirst().toString();
    mElementId = values.takeFirst().toString();
    mType = values.takeFirst().toString();
}

bool ClientPoint::operator==(const ClientPoint& other) const {
    return mFlowId == other.mFlowId && mElementId == other.mElementId && mType == other.mType;
}

}  // namespace MXCore

namespace MXCore {

namespace {

namespace Keys {
const QString kUserFullName = QStringLiteral("User_full_name");
const QString kUserPassword = QStringLiteral("User_fpassword");
const QString kUserEmail = QStringLiteral("User_email");
const QString kUserLdap = QStringLiteral("User_ldap");
const QString kUserHidden = QStringLiteral("User_hidden");
const QString kUserViewMessage = QStringLiteral("User_view_message");
const QString kUserJobClientAccess = QStringLiteral("User_jobclient_access");
const QString kUserViewAllJobs = QStringLiteral("User_view_all_jobs");
const QString kUserRDAccess = QStringLiteral("User_RD_access");
const QString kUserDashboardAccess = QStringLiteral("User_dashboard_access");
const QString kUserRushJobs = QStringLiteral("User_rush_jobs");
const QString kGroupViewMessage = QStringLiteral("Group_view_message");
const QString kGroupViewAllJobs = QStringLiteral("Group_view_all_jobs");
const QString kGroupJobClientAccess = QStringLiteral("Group_JobClient_access");
const QString kGroupRDAccess = QStringLiteral("Group_RD_access");
const QString kGroupRushJobs = QStringLiteral("Group_rush_jobs");
}  // namespace Keys

const QString kFullAccess = QStringLiteral("FullAccess");
const QString kViewOnly = QStringLiteral("ViewOnly");
const QString kNoAccess = QStringLiteral("NoAccess");

QString FlagText(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }

QString AccessText(qint32 access) {
    switch (access) {
        case qint32(RDAccess::FullAccess):
            return kFullAccess;
        case qint32(RDAccess::ViewOnly):
            return kViewOnly;
        default:
            return kNoAccess;
    }
}

bool ReadFlag(const QString& text) {
    bool number = false;
    const int value = text.toInt(&number);
    return number && value != 0;
}

qint32 ReadAccess(const QString& text) {
    if (text == kFullAccess) return qint32(RDAccess::FullAccess);
    if (text == kViewOnly) return qint32(RDAccess::ViewOnly);
    return qint32(RDAccess::NoAccess);
}

// Each present key is read and handed on through its setter; an absent key
// leaves its value, and the database, alone.
template <typename Setter>
void IfPresent(IReader* reader, const QString& key, Setter set) {
    if (reader->HasValue(key)) set(reader->Value(key));
}

void LogCreatedUser(const QString& name, const QString& group) {
    if (ILogInterface* logger = DefaultCoreLogger())
        logger->log(Severity::Info,
                    QStringLiteral("Created user '%1' for directory group '%2' on import").arg(name, group),
                    QList<QString>{QStringLiteral("ClientGroup::AddUsers")}, false);
}

}  // namespace

void ClientUser::ExportData(IWriter* writer) const {
    if (!writer) return;
    writer->SetValue(XMLKey::UP_USER_NAME, GetName());
    writer->SetValue(Keys::kUserFullName, mFullName);
    writer->SetValue(Keys::kUserPassword, StringCipher::EncipherValue(mPassword, StringCipher::kIterations));
    writer->SetValue(Keys::kUserEmail, mEmail);
    writer->SetValue(Keys::kUserLdap, FlagText(IsLdapItem()));
    writer->SetValue(Keys::kUserHidden, FlagText(IsHiddenItem()));
    writer->SetValue(Keys::kUserViewMessage, FlagText(GetViewMessages()));
    writer->SetValue(Keys::kUserJobClientAccess, FlagText(GetJobClientAccess()));
    writer->SetValue(Keys::kUserViewAllJobs, FlagText(GetViewAllJobs()));
    writer->SetValue(Keys::kUserRDAccess, AccessText(GetRDAccess()));
    writer->SetValue(Keys::kUserDashboardAccess, AccessText(GetDashboardAccess()));
    writer->SetValue(Keys::kUserRushJobs, FlagText(GetRushJobs()));
}

void ClientUser::ImportData(IReader* reader) {
    if (!reader) return;
    IfPresent(reader, Keys::kUserFullName, [this](const QString& v) { SetUserFullName(v); });
    if (reader->HasValue(Keys::kUserPassword)) {
        // Only a value in the cipher form that deciphers replaces the
        // password: one from another installation, or in clear, does not
        // empty it.
        bool ok = false;
        QString password =
            StringCipher::DecipherValue(reader->Value(Keys::kUserPassword), StringCipher::kIterations, &ok);
        if (ok) SetUserPassword(password);
        WipeText(password);
    }
    IfPresent(reader, Keys::kUserEmail, [this](const QString& v) { SetUserEmail(v); });
    IfPresent(reader, Keys::kUserLdap, [this](const QString& v) { SetLdapFlag(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserHidden, [this](const QString& v) { SetHiddenFlag(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserViewAllJobs, [this](const QString& v) { SetViewAllJobs(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserRDAccess, [this](const QString& v) { SetRDAccess(ReadAccess(v)); });
    IfPresent(reader, Keys::kUserViewMessage, [this](const QString& v) { SetViewMessages(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserRushJobs, [this](const QString& v) { SetRushJobs(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserJobClientAccess,
              [this](const QString& v) { SetJobClientAccess(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserDashboardAccess,
              [this](const QString& v) { SetDashboardAccess(ReadAccess(v)); });
}

void ClientGroup::ExportData(IWriter* writer) const {
    if (!writer) return;
    writer->SetValue(XMLKey::UP_GROUP_NAME, GetName());
    writer->SetValue(XMLKey::UP_GROUP_LDAP, FlagText(IsLdapItem()));
    writer->SetValue(Keys::kGroupViewMessage, FlagText(GetViewMessages()));
    writer->SetValue(Keys::kGroupViewAllJobs, FlagText(GetViewAllJobs()));
    writer->SetValue(Keys::kGroupJobClientAccess, FlagText(GetJobClientAccess()));
    writer->SetValue(Keys::kGroupRDAccess, AccessText(GetRDAccess()));
    writer->SetValue(XMLKey::UP_GROUP_BUILD_IN, FlagText(mBuiltIn));
    // Groups have no key of their own for the dashboard.
    writer->SetValue(Keys::kUserDashboardAccess, AccessText(GetDashboardAccess()));
    writer->SetValue(Keys::kGroupRushJobs, FlagText(GetRushJobs()));

    UserDBManager* manager = GetManager();
    writer->BeginGroup(XMLKey::UP_GROUP_MANAGER_ITEM);
    if (manager) WriteUserData(writer, manager->GetManagersForGroup(GetId()));
    writer->EndGroup();
    // A directory's group takes its members from the directory.
    if (IsLdapItem()) return;
    writer->BeginGroup(XMLKey::UP_GROUP_MEMBER_ITEM);
    if (manager) WriteUserData(writer, manager->GetMembersForGroup(GetId()));
    writer->EndGroup();
}

void ClientGroup::WriteUserData(IWriter* writer, const QList<std::shared_ptr<ClientUser>>& users) const {
    if (!writer) return;
    // A user listed again is written once, and the entries are numbered
    // without gaps: in the INI form a repeated, lower index would cut the
    // array's stored size and lose the entries after it.
    QSet<const ClientUser*> written;
    for (const std::shared_ptr<ClientUser>& user : users) {
        if (!user || written.contains(user.get())) continue;
        writer->BeginGroup(XMLKey::UP_USER_ITEM);
        writer->SetGroupIndex(int(written.size()));
        written.insert(user.get());
        user->ExportData(writer);
        writer->EndGroup();
    }
}

void ClientGroup::ImportData(IReader* reader) {
    if (!reader) return;
    IfPresent(reader, XMLKey::UP_GROUP_LDAP, [this](const QString& v) { SetLdapFlag(ReadFlag(v)); });
    IfPresent(reader, Keys::kGroupViewAllJobs, [this](const QString& v) { SetViewAllJobs(ReadFlag(v)); });
    IfPresent(reader, Keys::kGroupRDAccess, [this](const QString& v) { SetRDAccess(ReadAccess(v)); });
    IfPresent(reader, Keys::kGroupViewMessage, [this](const QString& v) { SetViewMessages(ReadFlag(v)); });
    IfPresent(reader, Keys::kGroupRushJobs, [this](const QString& v) { SetRushJobs(ReadFlag(v)); });
    IfPresent(reader, Keys::kGroupJobClientAccess,
              [this](const QString& v) { SetJobClientAccess(ReadFlag(v)); });
    IfPresent(reader, Keys::kUserDashboardAccess,
              [this](const QString& v) { SetDashboardAccess(ReadAccess(v)); });
    if (!IsLdapItem()) {
        reader->BeginGroup(XMLKey::UP_GROUP_MEMBER_ITEM);
        AddUsers(reader, UserRoleInGroup::Member);
        reader->EndGroup();
    }
    reader->BeginGroup(XMLKey::UP_GROUP_MANAGER_ITEM);
    AddUsers(reader, UserRoleInGroup::Manager);
    reader->EndGroup();
}

void ClientGroup::AddUsers(IReader* reader, UserRoleInGroup role) {
    if (!reader) return;
    const int count = reader->BeginGroup(XMLKey::UP_USER_ITEM);
    UserDBManager* manager = GetManager();
    const bool knownRole = role == UserRoleInGroup::Member || role == UserRoleInGroup::Manager;
    for (int i = 0; manager && i < count; ++i) {
        reader->SetGroupIndex(i);
        const QString name = reader->Value(XMLKey::UP_USER_NAME);
        // An entry without a name names nobody, also in a directory's group.
        if (name.isEmpty()) continue;
        qint32 id = manager->GetUserIdByName(name);
        if (id == -1) {
            // The directory and the database decide at login whether the
            // account may be used: it is made hidden and logged here.
            if (!IsLdapItem()) continue;
            const ClientUserPtr user = manager->CreateUser(name, -1, false);
            if (!user) continue;
            LogCreatedUser(name, GetName());
            id = user->GetId();
            user->SetHiddenFlag(true);
            user->SetLdapFlag(true);
        }
        if (!knownRole) continue;
        if (!manager->IsContainedUserInGroup(id, GetId(), role)) manager->AddUserToGroup(id, GetId(), role);
    }
    reader->EndGroup();
}

}  // namespace MXCore
