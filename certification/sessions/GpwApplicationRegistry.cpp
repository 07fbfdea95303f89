#include "certification/sessions/GpwApplicationRegistry.h"

#include <map>

#include "base/core/GflFlavorData.h"
#include "base/io/GStringFileManager.h"

namespace {

struct Table {
    std::map<int32_t, GpwApplicationInfo> entries;
    int32_t lastId = 0;
};

Table& Get() {
    static Table table;
    return table;
}

}  // namespace

GString GpwApplicationInfo::VersionOf(int32_t major, int32_t minor) {
    GString version(major);
    if (minor > 0) version += GString(".") + GString(minor);
    return version;
}

GString GpwApplicationInfo::GetApplicationText() const {
    return longName + GString(" ") + (versionText.IsEmpty() ? version : versionText);
}

int32_t GpwApplicationRegistry::Register(const GpwApplicationInfo& identity) {
    Table& table = Get();
    const int32_t id = ++table.lastId;
    table.entries[id] = identity;
    return id;
}

bool GpwApplicationRegistry::Unregister(int32_t id) { return Get().entries.erase(id) != 0; }

bool GpwApplicationRegistry::Contains(int32_t id) { return Get().entries.count(id) != 0; }

const GpwApplicationInfo* GpwApplicationRegistry::Find(int32_t id) {
    Table& table = Get();
    auto found = table.entries.find(id);
    return found == table.entries.end() ? nullptr : &found->second;
}

void GpwApplicationRegistry::Clear() { Get().entries.clear(); }

GpwApplicationInfo GpwApplicationRegistry::MakeDefaultIdentity() {
    GpwApplicationInfo identity;
    identity.longName = GStringFileManager::GetString(GflFlavorData::kApplicationNameId);
    identity.shortName = GStringFileManager::GetString(GflFlavorData::kProductCodeId);
    identity.identifier = GStringFileManager::GetString(GflFlavorData::kProductText4Id);
    identity.version =
        GpwApplicationInfo::VersionOf(GStringFileManager::GetString(GflFlavorData::kMajorVersionId).ToLong(),
                                      GStringFileManager::GetString(GflFlavorData::kMinorVersionId).ToLong());
    identity.versionText = GStringFileManager::GetString(GflFlavorData::kVersionStringId);
    return identity;
}
