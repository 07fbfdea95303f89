#pragma once

class GFileType;
class GfmFileDatabase;

// Which file database serves a file type (compared by identity). The
// registry does not own the databases: a database leaves it (Unregister)
// before it is destroyed, so nobody finds a dangling one. Not guarded: used
// from the thread that runs the preset file layer.
namespace GfmDatabaseRegistry {

// Adds the pair, or replaces the database of a type already present.
void Register(const GFileType* type, GfmFileDatabase* database);
// Removes the type's entry when it names this database.
void Unregister(const GFileType* type, GfmFileDatabase* database);
// Removes every entry that names this database, whatever its type: a
// database's destructor calls it.
void UnregisterAll(GfmFileDatabase* database);
GfmFileDatabase* Find(const GFileType* type);

}  // namespace GfmDatabaseRegistry
