// A host of the library: starts it, uses it, stops it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "core/runtime/ProcessHelper.h"
#include "core/runtime/PropertySetsDir.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    const QString id = ProcessHelper::GetCurrentProcessUniqueId();
    std::printf("process: %s\n", qPrintable(id));

    QTemporaryDir folder;
    PropertySetsDir sets(folder.path());
    const QString first = sets.CreateNew();
    std::printf("property set: %s\n", qPrintable(QDir(folder.path()).relativeFilePath(first)));

    std::printf("stopped\n");
    return id.isEmpty() || first.isEmpty() ? 1 : 0;
}
