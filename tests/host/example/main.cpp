// A host of the library: starts it, installs its services, uses them and
// stops it again.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "core/fields/ScriptPackageManifest.h"
#include "core/fields/StringCipher.h"
#include "core/fields/ZipHelper.h"
#include "core/flow/CachedFlowsManager.h"
#include "core/flow/FlowDefinitions.h"
#include "core/flow/FlowObjectField.h"
#include "core/flow/LeaveOriginalsList.h"
#include "core/jobs/IJT.h"
#include "core/jobs/ScriptPackageWrapper.h"
#include "core/metadata/DatasetTypes.h"
#include "core/metadata/ImageDataPlugin.h"
#include "core/metadata/JSONMetadata.h"
#include "core/metadata/XMPMetadata.h"
#include "core/runtime/jobfiles/PropertySetsDir.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/platform/ProcessHelper.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/BaseInstancesFactory.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/runtime/services/SimpleFileHandler.h"
#include "core/services/ClientItems.h"
#include "core/services/UserDataFiles.h"
#include "core/startup/VandrelStaticDataInitializer.h"
#include "core/variables/DBRequest.h"
#include "core/variables/Validation.h"
#include "core/variables/VariableDepot.h"
#include "core/variables/VariableHelper.h"
#include "core/variables/VariableSet.h"
#include "core/variables/VariableSetManager.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/JobTicketData.h"
#include "core/xml/SDocument.h"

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

    // A document of the library's own model, named from its vocabulary, and
    // the job data's transfer form.
    SDocument header;
    SElement root = header.createElement(MXCore::XMLKey::HEADER, nullptr);
    header.setDocumentElement(root);
    root.setAttribute(MXCore::XMLKey::VERSION, 4);
    std::printf("document: %s\n", qPrintable(header.evalToString("concat(name(/*), ' ', /*/@Version)")));
    JobTicketData data;
    data.hostNumber = 7;
    std::printf("job data: %d items\n", int(data.serialize().size()));
    std::printf("dataset type: %d\n", MXCore::datasetTypeOfModelName("XMP"));
    QMap<QString, QVariant> imageData;
    std::printf("image data: %d\n",
                int(MXCore::extractImageData(imageData, folder.filePath("none.jpg"), "JPEG")));
    // A JSON dataset, read with a JSON pointer.
    {
        QFile json(folder.filePath("J000.json"));
        json.open(QIODevice::WriteOnly);
        json.write("{\"a\": [10, 20]}");
        json.close();
        MXCore::JSONMetadata dataset(json.fileName());
        std::printf("json dataset: %s %s\n", qPrintable(dataset.getModel()),
                    qPrintable(dataset.evaluate("/a/1").toString()));
    }
    // An XMP dataset, read with a location path.
    {
        QFile xmp(folder.filePath("J000.xmp"));
        xmp.open(QIODevice::WriteOnly);
        xmp.write(
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
            "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/png</dc:format>"
            "</rdf:Description></rdf:RDF>");
        xmp.close();
        MXCore::XMPMetadata dataset(xmp.fileName());
        std::printf("xmp dataset: %s %s\n", qPrintable(dataset.getModel()),
                    qPrintable(dataset.getString("dc:format", nullptr).toString()));
    }

    // A job ticket, saved in the tickets folder and opened again by name.
    MXCore::IJT::setDir(folder.filePath("tickets"));
    MXCore::IJT* ticket = MXCore::IJT::createEmptyIJT();
    ticket->setActiveFileName(folder.filePath("_K3Q7P_job.pdf"));
    const bool ticketSaved = ticket->save();
    delete ticket;
    QString ticketPath;
    MXCore::IJT* opened = MXCore::IJT::open("K3Q7P.ijt", ticketPath);
    std::printf("ticket: %s %s\n", ticketSaved && opened ? "yes" : "no",
                qPrintable(QFileInfo(ticketPath).dir().dirName() + "/" + QFileInfo(ticketPath).fileName()));
    delete opened;

    PropertySetsDir sets(folder.path());
    std::printf("property set: %s\n", qPrintable(QFileInfo(sets.CreateNew()).fileName()));

    // A value enciphered with the site's pass phrase, and deciphered again.
    const QString sealed = StringCipher::EncipherValue("host", StringCipher::kIterations);
    std::printf("cipher: %s\n",
                StringCipher::DecipherValue(sealed, StringCipher::kIterations) == "host" ? "yes" : "no");

    // A script package manifest written enciphered and read back; a package
    // that is not there.
    MarloxSupportCommon::ScriptPackageManifest manifest;
    MarloxSupportCommon::SetElementTextByTagName(manifest.document, "ScriptPackageType", "Script");
    const bool manifestWritten = manifest.write(folder.filePath("manifest.xml"), true);
    const MarloxSupportCommon::ScriptPackageManifest manifestRead(folder.filePath("manifest.xml"), false);
    std::printf("manifest: %s\n", manifestWritten && manifestRead.encoded
                                      ? qPrintable(MarloxSupportCommon::GetElementTextByTagName(
                                            manifestRead.document, "ScriptPackageType"))
                                      : "none");
    const MXCore::ScriptPackageWrapper package(folder.filePath("none.sscript"), 1, QString());
    std::printf("script package: %s\n", qPrintable(package.getErrorText()));
    // The tickets folder archived and extracted again.
    const QString zipped = folder.filePath("tickets.zip");
    const bool zippedBack =
        ZipHelper::CompressFiles(folder.filePath("tickets"), zipped, "tickets", ZipPassword(),
                                 ZipCompressionLevel::Default, ZipCompressionMethod::Deflate) &&
        ZipHelper::ExtractFiles(zipped, folder.filePath("unzipped"), std::nullopt, false, 0);
    std::printf("zip: %s\n", zippedBack ? "yes" : "no");

    // The built-in flow definitions are there to open by their resource
    // paths while the library is loaded.
    int definitions = 0;
    for (const MXCore::FlowDefinitions::Definition& definition : MXCore::FlowDefinitions::all())
        definitions += QFile::exists(definition.path);
    std::printf("flow definitions: %d\n", definitions);

    // A stored database request as the variable a property text holds.
    MXCore::DBRequest request;
    request.SetConnection("DSN");
    request.SetSqlStatement("select 1");
    std::printf("database request: %s\n",
                qPrintable(MXCore::DBVariableHelper::ToVariable(request).formatVariableAsText()));
    // The built-in variable depot, one of its groups as a set, and a value
    // formatted by its arguments.
    {
        QList<MXCore::VariableDefinition> definitions;
        QMap<QString, QString> sections;
        MXCore::LibraryDefinitionMap libraries;
        MXCore::ReadVariableDepot(MXCore::VARIABLE_DEPOT_RESOURCE, definitions, sections, libraries);
        QList<QSharedPointer<MXCore::VariableDefinitionWrapper>> job;
        for (const MXCore::VariableDefinition& definition : definitions)
            if (MXCore::GetVariableGroupName(definition.Name) == "Job")
                job.append(QSharedPointer<MXCore::VariableDefinitionWrapper>::create(definition));
        MXCore::VariableSet set;
        set.SetVariables(job);
        Variable variable;
        variable.name = "Job.Name";
        Argument argument;
        argument.name = "Case";
        argument.value = "upper";
        variable.arguments.append(argument);
        QList<VariableError> errors;
        const QSharedPointer<MXCore::IVariable> name = set.GetVariable("name");
        MXCore::VariableDefinition definition;
        definition.Type = name ? name->GetType() : -1;
        std::printf(
            "variable depot: %d %d %d %s\n", int(definitions.size()), int(sections.size()),
            int(libraries.size()),
            qPrintable(MXCore::VariableHelper::formatResult(QString("a.pdf"), variable, definition, errors)));
    }
    // A leave-originals list written and read back, a value checked against
    // the built-in file types, and a cache of loaded flows.
    {
        const QString listPath = folder.filePath("originals.xml");
        MXCore::LeaveOriginalsList* list = MXCore::LeaveOriginalsList::create(listPath, folder.path());
        const bool added = list && list->addRow(folder.filePath("a.pdf"), QDateTime::currentDateTimeUtc(), 1);
        delete list;
        MXCore::LeaveOriginalsList* reopened = MXCore::LeaveOriginalsList::open(listPath);
        std::printf("leave originals: %s %d\n", added ? "yes" : "no",
                    reopened ? int(reopened->getStoredFilesPath().size()) : -1);
        delete reopened;
    }
    PropertyDefinition fileType;
    fileType.subtype = "filetype";
    fileType.value = "Adobe PDF (*.pdf)";
    std::printf("file type valid: %s\n",
                MXCore::Validation(true, false).isValid(fileType, nullptr) ? "yes" : "no");
    struct HostFlowCache : MXCore::CachedFlowsManager {
        quint32 getCacheSize() override { return 4; }
        MXCore::CachedFlowObject* loadFlow(const QString&, const QString&) override {
            ++loads;
            return new MXCore::CachedFlowObject;
        }
        int loads = 0;
    } cache;
    const QString flowPath = folder.filePath("originals.xml");
    const bool shared =
        cache.getCachedFlowPrivate(flowPath, "k") == cache.getCachedFlowPrivate(flowPath, "k");
    std::printf("flow cache: %s %d\n", shared ? "shared" : "apart", cache.loads);

    // A group without a database exported to XML, and a flow's record.
    QFile users(folder.filePath("users.xml"));
    bool exported = users.open(QIODevice::WriteOnly);
    MXCore::XmlWriter writer(&users);
    writer.SetRoot("Users");
    MXCore::ClientGroup group;
    group.ExportData(&writer);
    exported = exported && writer.Save();
    users.close();
    const MXCore::ClientPoint point("flow", "0", "Checkpoint");
    std::printf("users: %s %d\n", exported ? "yes" : "no", point.GetPointId());

    // The variable sets: the depot's groups, and none from a folder without
    // set files.
    {
        MXCore::VariableSetManager variables({folder.filePath("Variable Sets")});
        std::printf("variable sets: %d %s\n", int(variables.GetVariableSetNames().size()),
                    variables.HasVariable("job.name") ? "yes" : "no");
    }

    // Last, the library stops; the services go at process exit.
    delete library;
    std::printf("stopped\n");
    return ok ? 0 : 1;
}
