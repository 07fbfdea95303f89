#include "core/runtime/jobfiles/ItemFileInfo.h"

#include <QFileInfo>

#include "core/runtime/services/BaseFileHandler.h"

ItemFileInfo::ItemFileInfo(Type type, const QString& fileName, const QString& absoluteFilePath,
                           const QDateTime& lastModified, long long size)
    : type(type), name(fileName), path(absoluteFilePath), modified(lastModified), bytes(size) {}

ItemFileInfo::ItemFileInfo(const QFileInfo& entry)
    : name(entry.fileName()),
      path(entry.absoluteFilePath()),
      modified(entry.fileTime(QFileDevice::FileModificationTime)) {
    if (entry.isRoot()) {
        type = Root;
    } else if (entry.isDir()) {
        type = Folder;
    } else if (entry.isFile()) {
        type = File;
        MXCore::BaseFileHandler* handler = MXCore::BaseFileHandler::GetInstance();
        bytes = handler != nullptr ? handler->getTotalSize(path) : entry.size();
    }
}
