#include "core/runtime/services/SimpleFileHandler.h"

#include <QFileInfo>

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseFileHandler* BaseFileHandler::GetInstance() {
    return ServiceInstance<BaseFileHandler, &BaseInstancesFactory::createFileHandler>();
}

QString SimpleFileHandler::hostPath(const QFileInfo& entry) { return entry.absoluteFilePath(); }

void SimpleFileHandler::hostAction(const QString&) {}

void SimpleFileHandler::hostSecondAction(const QString&) {}

bool SimpleFileHandler::hostQuery(const QString&) { return false; }

void SimpleFileHandler::hostThirdAction(const QString&) {}

}  // namespace MXCore
