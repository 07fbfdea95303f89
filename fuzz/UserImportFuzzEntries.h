#pragma once

// The bodies of the fuzz targets of the XML and INI user importers, shared
// with the test that replays their seeds. They answer false when an
// invariant breaks.

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "core/services/FakeUserDatabase.h"
#include "core/services/UserDataFiles.h"

namespace vandrelfuzz {

struct UserImportRun {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool xml = true;
    bool ok = true;
};

inline std::unique_ptr<MXCore::IReader> OpenUserReader(bool xml, const std::string& path, bool& parsed) {
    std::unique_ptr<MXCore::IReader> reader;
    QFile file(QString::fromStdString(path));
    if (xml) {
        reader = std::make_unique<MXCore::XmlReader>();
        parsed = file.open(QIODevice::ReadOnly) && reader->SetContent(&file);
    } else {
        reader = std::make_unique<MXCore::TxtReader>(QString::fromStdString(path));
        parsed = reader->SetContent(&file);
    }
    return reader;
}

// Everything of a user but its id and name.
inline QList<QVariant> UserValues(const MXCore::ClientUser& user) { return user.Serialize().mid(2); }

inline void* UseUserImport(void* argument) {
    auto* run = static_cast<UserImportRun*>(argument);
    using namespace MXCore;
    usertest::FakeUserDatabase db;
    const ClientUserPtr user = db.MakeUser("anna");
    user->SetUserPassword("before");
    user->SetUserFullName("Anna");
    user->SetRDAccess(2);
    db.MakeUser("bert");
    const ClientGroupPtr plain = db.MakeGroup("plain");
    const ClientGroupPtr directory = db.MakeGroup("directory", true);
    const QList<QVariant> before = user->Serialize();
    const size_t usersBefore = db.users.size();

    const FuzzInputFile input("vandrel-userimport", run->data, run->size);
    if (input.Path().empty()) return nullptr;
    bool parsed = false;
    std::unique_ptr<IReader> reader = OpenUserReader(run->xml, input.Path(), parsed);
    user->ImportData(reader.get());
    plain->ImportData(reader.get());
    // A group that is not a directory's, after the file set its flag, never
    // makes users.
    if (!plain->IsLdapItem() && db.users.size() != usersBefore) run->ok = false;
    directory->ImportData(reader.get());

    if (!parsed && (user->Serialize() != before || !db.roles.isEmpty() || db.users.size() != usersBefore))
        run->ok = false;
    if (user->GetName() != "anna" || user->GetId() != before[0].toInt()) run->ok = false;
    for (const ClientUser* item : {user.get()})
        if (item->GetRDAccess() < 0 || item->GetRDAccess() > 2 || item->GetDashboardAccess() < 0 ||
            item->GetDashboardAccess() > 2)
            run->ok = false;
    for (const auto& [id, made] : db.users) {
        if (id == user->GetId() || made->GetName() == "bert") continue;
        if (!made->IsHiddenItem() || !made->IsLdapItem() || made->GetName().isEmpty()) run->ok = false;
    }
    for (const auto& role : db.roles) {
        const qint32 group = role.second.first;
        if (!db.users.count(role.first) || (group != plain->GetId() && group != directory->GetId()))
            run->ok = false;
    }

    // What was imported writes and reads back the same. A save that fails
    // (a full disk) is reported as such and leaves nothing to read.
    const FuzzInputFile output("vandrel-userexport", nullptr, 0);
    if (output.Path().empty()) return nullptr;
    const QString path = QString::fromStdString(output.Path());
    if (run->xml) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return nullptr;
        XmlWriter writer(&file);
        writer.SetRoot(QStringLiteral("Export"));
        user->ExportData(&writer);
        if (!writer.Save()) return nullptr;
    } else {
        TxtWriter writer(path);
        user->ExportData(&writer);
        if (!writer.Save()) return nullptr;
    }
    ClientUser copy(&db, 1);
    bool reparsed = false;
    std::unique_ptr<IReader> back = OpenUserReader(run->xml, output.Path(), reparsed);
    copy.ImportData(back.get());
    if (!reparsed || UserValues(copy) != UserValues(*user)) run->ok = false;
    return nullptr;
}

inline bool FuzzUserImport(const uint8_t* data, size_t size, bool xml) {
    UserImportRun run;
    run.data = data;
    run.size = size;
    run.xml = xml;
    if (!RunOnSmallStack(UseUserImport, &run)) return false;
    return run.ok;
}

inline bool FuzzUserXmlImport(const uint8_t* data, size_t size) { return FuzzUserImport(data, size, true); }

inline bool FuzzUserIniImport(const uint8_t* data, size_t size) { return FuzzUserImport(data, size, false); }

}  // namespace vandrelfuzz
