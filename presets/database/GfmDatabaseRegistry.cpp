#include "presets/database/GfmDatabaseRegistry.h"

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"

namespace {

using Table = GHashMap<const GFileType*, GfmFileDatabase*>;

Table& Databases() {
    static Table table(5);
    return table;
}

}  // namespace

void GfmDatabaseRegistry::Register(const GFileType* type, GfmFileDatabase* database) {
    Databases().Set(type, database);
}

void GfmDatabaseRegistry::Unregister(const GFileType* type, GfmFileDatabase* database) {
    GfmFileDatabase** found = Databases().Find(type);
    if (found && *found == database) Databases().Remove(type);
}

void GfmDatabaseRegistry::UnregisterAll(GfmFileDatabase* database) {
    GArray<const GFileType*> types;
    Databases().ForEach([&](const GFileType* type, GfmFileDatabase* found) {
        if (found == database) types.Append(type);
    });
    for (const GFileType* type : types) Databases().Remove(type);
}

GfmFileDatabase* GfmDatabaseRegistry::Find(const GFileType* type) {
    GfmFileDatabase* const* found = Databases().Find(type);
    return found ? *found : nullptr;
}
