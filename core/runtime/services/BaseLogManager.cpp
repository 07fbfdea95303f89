#include "core/runtime/services/BaseLogManager.h"

#include "core/runtime/services/ServiceAccessor.h"

namespace MXCore {

BaseLogManager::~BaseLogManager() = default;

BaseLogManager* BaseLogManager::instance() {
    return ServiceInstance<BaseLogManager, &BaseInstancesFactory::createLogManager>();
}

void SimpleLogger::log(const LogMessage&, bool) {}

void SimpleLogger::log(Severity, const QString&, const QString&, const LogMessage&, bool) {}

void SimpleLogger::log(Severity, const QString&, const QList<QString>&, const LogMessage&, bool) {}

void SimpleLogger::log(Severity, const QString&, const LogMessage&, bool) {}

void SimpleLogger::log(Severity, const QString&, const QString&, bool) {}

void SimpleLogger::log(Severity, const QString&, const QList<QString>&, bool) {}

void SimpleLogger::log(Severity, const QString&, bool) {}

QString SimpleLogger::getModule() const { return {}; }

QString SimpleLogger::getJob() const { return {}; }

LogMessage& SimpleLogger::getLastMessage() { return last; }

ProblemJobInfo* SimpleLogger::getProblemJobInfo() { return &problem; }

void SimpleLogger::markJobAsProblem() {}

bool SimpleLogger::jobMarkedAsProblem() const { return false; }

QList<QVariant> SimpleLogger::serialize(bool) const { return {}; }

bool SimpleLogger::deserializeForServer(QList<QVariant>&) { return true; }

SimpleLogManager::SimpleLogManager() : logger(std::make_unique<SimpleLogger>()) {}

SimpleLogManager::~SimpleLogManager() = default;

void SimpleLogManager::logMessage(unsigned long long, const LogMessage&) {}

void SimpleLogManager::releaseJob(unsigned long long) {}

ILogInterface* SimpleLogManager::defaultLogger() { return logger.get(); }

ILogInterface* SimpleLogManager::createLogger(const QString&) { return new SimpleLogger; }

ILogInterface* SimpleLogManager::createLogger(unsigned long long, const QString&) { return new SimpleLogger; }

}  // namespace MXCore
