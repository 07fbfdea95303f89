#include "core/runtime/jobfiles/XMLValues.h"

namespace MXCore {

const QString XMLValues::RECYCLEBIN = QStringLiteral("RecycleBin");
const QString XMLValues::ARCHIVEHIERARCHY = QStringLiteral("ArchiveHierarchy");

}  // namespace MXCore
