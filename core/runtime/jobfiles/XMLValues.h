#pragma once

#include <QString>

namespace MXCore {

// Fixed values of the core's XML vocabulary.
struct XMLValues {
    static const QString RECYCLEBIN;
    static const QString ARCHIVEHIERARCHY;
};

}  // namespace MXCore
