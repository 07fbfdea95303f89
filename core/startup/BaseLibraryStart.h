#pragma once

#include <QString>

// Starts the base library (one counted start) and, for a name that is not
// empty, makes the folder of that name inside the current temporary folder
// the temporary folder. The folder is private: made 0700, or, when it
// exists, used only as a real folder of this user that neither group nor
// others may write. False when the library does not start or the folder
// cannot be used (the library then stays started and the temporary folder
// as it was).
bool StartBaseLibraryWithTempFolder(const QString& name);

// "Vandrel" appended to a copy of the name; an empty name stays empty.
QString PrivateTempFolderName(const QString& name);
