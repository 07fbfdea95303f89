// A host of the library: starts it, installs its services, uses them and
// stops it again.
#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "core/runtime/jobfiles/PropertySetsDir.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/platform/ProcessHelper.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/runtime/services/SimpleFileHandler.h"
#include "core/startup/VandrelStaticDataInitializer.h"

namespace {

// The host's log: prints every message that reaches it.
class HostLogger : public MXCore::SimpleLogger {
public:
    using MXCore::SimpleLogger::log;
    void log(const MXCore::LogMessage& message, bool) override {
        std::printf("log: %s %s\n", qPrintable(MXCore::SeverityToString(message.severity)),
                    qPrintable(message.operation));
    }
    void log(MXCore::Severity severity, const QString& text, const QList<QString>& arguments, bool) override {
        MXCore::LogMessage message;
        message.severity = severity;
        message.operation = text;
        message.arguments = arguments;
        log(message, false);
    }
};

class HostLogManager : public MXCore::SimpleLogManager {
public:
    void logMessage(unsigned long long, const MXCore::LogMessage& message) override {
        logger.log(message, false);
    }
    MXCore::ILogInterface* defaultLogger() override { return &logger; }

private:
    HostLogger logger;
};

// The host's file handler: the library's, with the host's own operations.
class HostFileHandler : public MXCore::SimpleFileHandler {
public:
    bool hostQuery(const QString& path) override { return QFileInfo(path).isDir(); }
};

// The library's default services, with the host's log and file handler.
class HostFactory : public MXCore::SimpleInstancesFactory {
public:
    MXCore::BaseLogManager* createLogManager() override { return new HostLogManager; }
    MXCore::BaseFileHandler* createFileHandler() override { return new HostFileHandler; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // First of all the start-up object: the product's texts and pictures,
    // version 1.0 build 1, a release (no build-type word), and the private
    // temporary folder "/tmp/VandrelHostExampleVandrel".
    auto* library = new VandrelStaticDataInitializer("Vandrel Host", "Vandrel", "", "", "VHST", "", "", 1, 0,
                                                     1, 0, 0, "Vandrel", "1.0", "", "VandrelHostExample");
    std::printf("started\n");
    // Then the service factory, before any service is used; the library owns
    // it from here on.
    MXCore::BaseInstancesFactory::mInstance = new HostFactory;
    std::printf("process: %s\n", qPrintable(ProcessHelper::GetCurrentProcessUniqueId()));

    QTemporaryDir folder;
    MXCore::BaseFileHandler* files = MXCore::BaseFileHandler::GetInstance();
    QDomDocument document;
    document.appendChild(document.createElement("Host"));
    const QString saved = folder.filePath("host.xml");
    const bool ok =
        files->saveDomElement(&document, saved, MXCore::XmlDocQtDomNode) && files->hasArrived(saved, 0);
    std::printf("saved: %s\n", ok ? "yes" : "no");
    // A save the library refuses is reported to the host's log.
    files->saveDomElement(&document, folder.filePath("missing/host.xml"), MXCore::XmlDocQtDomNode);

    PropertySetsDir sets(folder.path());
    std::printf("property set: %s\n", qPrintable(QFileInfo(sets.CreateNew()).fileName()));

    // Last, the library stops; the services go at process exit.
    delete library;
    std::printf("stopped\n");
    return ok ? 0 : 1;
}
