#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class UserDBManager;
class IWriter;
class IReader;

enum class RDAccess : qint32 { NoAccess = 0, ViewOnly = 1, FullAccess = 2 };

enum class DashboardAccess : qint32 { NoAccess = 0, ViewOnly = 1, FullAccess = 2 };

enum class UserRoleInGroup : qint32 { Member = 0, Manager = 1 };

// What users and groups have in common. Every setter hands the item to the
// database at once, whether or not the value changed; the database owns the
// item's id and outlives the item.
class VANDREL_EXPORT BaseClientItem {
public:
    virtual ~BaseClientItem();

    qint32 GetId() const { return mId; }
    const QString& GetName() const { return mName; }
    bool GetViewMessages() const { return mViewMessages; }
    bool GetRushJobs() const { return mRushJobs; }
    bool GetViewAllJobs() const { return mViewAllJobs; }
    // The access levels are plain integers: a value outside 0 to 2 is kept.
    qint32 GetRDAccess() const { return mRdAccess; }
    bool GetJobClientAccess() const { return mJobClientAccess; }
    qint32 GetDashboardAccess() const { return mDashboardAccess; }
    bool IsLdapItem() const { return mLdap; }
    UserDBManager* GetManager() const { return mManager; }

    void SetName(const QString& name);
    void SetLdapFlag(bool ldap);
    void SetViewMessages(bool value);
    void SetRushJobs(bool value);
    void SetViewAllJobs(bool value);
    void SetRDAccess(qint32 access);
    void SetJobClientAccess(bool value);
    void SetDashboardAccess(qint32 access);

    virtual bool IsHiddenItem() const;
    // Hand the item, or its six permission values, to the database; false
    // without a database or when it refuses.
    virtual bool Submit() = 0;
    virtual bool SubmitPermissions() = 0;
    virtual QList<QVariant> Serialize() const;
    // Takes the values from the front of the list and removes them; a list
    // too short for the common part is left as it is.
    virtual void Deserialize(QList<QVariant>& values);

protected:
    BaseClientItem(UserDBManager* manager, qint32 id);
    BaseClientItem(const BaseClientItem&) = default;
    // The common part; false, and nothing taken, when the list is too short
    // for it, and then the values of the derived class stay unread too.
    bool DeserializeCommon(QList<QVariant>& values);
    BaseClientItem& operator=(const BaseClientItem&) = default;

private:
    qint32 mId;
    QString mName;
    bool mViewMessages = false;
    bool mRushJobs = false;
    bool mViewAllJobs = false;
    qint32 mRdAccess = static_cast<qint32>(RDAccess::NoAccess);
    bool mJobClientAccess = false;
    qint32 mDashboardAccess = static_cast<qint32>(DashboardAccess::NoAccess);
    bool mLdap = false;
    UserDBManager* mManager;
};

// A user of the server. The password is held in plain form, as the host's
// database and its peers take it; it is wiped when it is replaced and when
// the user goes, and it is never logged.
class VANDREL_EXPORT ClientUser : public BaseClientItem {
public:
    explicit ClientUser(UserDBManager* manager = nullptr, qint32 id = -1);
    ClientUser(const ClientUser& other);
    ClientUser& operator=(const ClientUser& other);
    ~ClientUser() override;

    const QString& GetUserFullName() const { return mFullName; }
    const QString& GetUserEmail() const { return mEmail; }
    const QString& GetUserPassword() const { return mPassword; }

    void SetUserFullName(const QString& fullName);
    void SetUserEmail(const QString& email);
    void SetUserPassword(const QString& password);
    void SetHiddenFlag(bool hidden);

    bool IsHiddenItem() const override;
    bool Submit() override;
    bool SubmitPermissions() override;
    QList<QVariant> Serialize() const override;
    void Deserialize(QList<QVariant>& values) override;

    // Two users are the same user when their ids are equal.
    bool operator==(const ClientUser& other) const { return GetId() == other.GetId(); }

    // The twelve user values at the writer's current position, the password
    // only enciphered.
    void ExportData(IWriter* writer) const;
    // Reads the user values at the reader's current position, all but the
    // name, through the setters. Absent keys leave their values as they are;
    // so does a password that is not in the cipher form or does not decipher.
    void ImportData(IReader* reader);

private:
    QString mFullName;
    QString mEmail;
    QString mPassword;
    bool mHidden = false;
};

// A group of users. It is never hidden; its built-in flag comes from the
// database.
class VANDREL_EXPORT ClientGroup : public BaseClientItem {
public:
    explicit ClientGroup(UserDBManager* manager = nullptr, qint32 id = -1, bool builtIn = false);
    ~ClientGroup() override;

    bool IsBuiltIn() const { return mBuiltIn; }

    bool Submit() override;
    bool SubmitPermissions() override;
    QList<QVariant> Serialize() const override;
    void Deserialize(QList<QVariant>& values) override;

    bool operator==(const ClientGroup& other) const { return GetId() == other.GetId(); }

    // The nine group values, then the managers and, unless the group comes
    // from a directory, the members.
    void ExportData(IWriter* writer) const;
    void WriteUserData(IWriter* writer, const QList<std::shared_ptr<ClientUser>>& users) const;
    // Reads the group values at the reader's current position, all but the
    // name and the built-in flag, and adds the listed members and managers.
    void ImportData(IReader* reader);
    void AddUsers(IReader* reader, UserRoleInGroup role);

private:
    bool mBuiltIn;
};

// One access-point record: a checkpoint or submit point of a flow element,
// or, with the element id "0", the record that stands for a whole flow.
class VANDREL_EXPORT ClientPoint {
public:
    // A point the database has not stored yet: its point id is -1.
    ClientPoint(QString flowId, QString elementId, QString type);
    ClientPoint(qint32 pointId, QString flowId, QString elementId, QString type);
    virtual ~ClientPoint();

    qint32 GetPointId() const { return mPointId; }
    const QString& GetFlowId() const { return mFlowId; }
    const QString& GetElementId() const { return mElementId; }
    const QString& GetType() const { return mType; }

    virtual QList<QVariant> Serialize() const;
    virtual void Deserialize(QList<QVariant>& values);

    // Same flow, element and type, case-sensitive; the point ids are not compared.
    bool operator==(const ClientPoint& other) const;

private:
    qint32 mPointId;
    QString mFlowId;
    QString mElementId;
    QString mType;
};

}  // namespace MXCore
