#include "core/services/BasicDataGatherer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QTextStream>
#include <vector>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/BasicFrameworkSafeInitializer.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace {

const QString kTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
const QString kSettingsFolderKey = QStringLiteral("SettingsFolder");
constexpr int kNameWidth = 60;

QString& InstallationFolderSetting() {
    static QString folder;
    return folder;
}

QString Tr(const char* text) { return QCoreApplication::translate("QObject", text); }

bool CopyThroughHandler(const QString& source, const QString& destination) {
    MXCore::BaseFileHandler* handler = MXCore::BaseFileHandler::GetInstance();
    return handler && handler->copy(source, destination);
}

// Secrets never leave in the dump; enciphered values ("#...") are safe as
// they are.
QString DumpedValue(const QString& key, const QString& value) {
    const QString name = key.toLower();
    const bool secret = name.contains(u"password") || name.contains(u"token") || name.contains(u"secret") ||
                        name.contains(u"key");
    return secret && !value.startsWith(u'#') ? QStringLiteral("<redacted>") : value;
}

void Dump(QTextStream& out, QSettings& settings) {
    out << '[' << settings.fileName() << "]\n";
    for (const QString& key : settings.allKeys())
        out << '"' << key << "\"=\"" << DumpedValue(key, settings.value(key).toString()) << "\"\n";
    out << '\n';
}

QString Flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// The installation folder's entries depth first, a folder's line before its
// entries, links to folders followed once per canonical folder.
qint64 WriteLayout(QTextStream& out, const QString& root) {
    struct Level {
        QFileInfoList entries;
        qsizetype next = 0;
    };
    const QDir::Filters filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QSet<QString> visited{QFileInfo(root).canonicalFilePath()};
    std::vector<Level> stack;
    stack.push_back({QDir(root).entryInfoList(filter, QDir::Unsorted)});
    qint64 total = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const QFileInfo entry = level.entries[level.next++];
        const bool file = entry.isFile();
        const qint64 size = file ? AppleFiles::getSizeWithResourceFork(entry.absoluteFilePath()) : 0;
        total += size;
        out << QString(4 * int(stack.size() - 1), u' ') << entry.fileName().leftJustified(kNameWidth, u' ')
            << '<' << (file ? QString::number(size) : QStringLiteral("dir")) << ','
            << entry.birthTime().toString(kTimeFormat) << ',' << entry.lastModified().toString(kTimeFormat)
            << ',' << entry.lastRead().toString(kTimeFormat) << ',' << Flag(entry.isExecutable()) << ','
            << Flag(entry.isHidden()) << ',' << Flag(entry.isReadable()) << ',' << Flag(entry.isSymLink())
            << ',' << Flag(entry.isWritable()) << ',' << entry.owner() << ',' << entry.group() << ','
            << QString::number(uint(entry.permissions()), 2) << ">\n";
        if (entry.isDir()) {
            const QString canonical = entry.canonicalFilePath();
            if (!canonical.isEmpty() && !visited.contains(canonical)) {
                visited.insert(canonical);
                stack.push_back({QDir(entry.absoluteFilePath()).entryInfoList(filter, QDir::Unsorted)});
            }
        }
    }
    return total;
}

}  // namespace

IStatusInformer::~IStatusInformer() = default;

BasicStatusInformer::BasicStatusInformer() = default;
BasicStatusInformer::~BasicStatusInformer() = default;

QString BasicStatusInformer::getStatusText() {
    QMutexLocker lock(&mMutex);
    return mStatus;
}

QString BasicStatusInformer::getErrorText() {
    QMutexLocker lock(&mMutex);
    return mError;
}

void BasicStatusInformer::setStatusText(const QString& text) {
    QMutexLocker lock(&mMutex);
    mStatus = text;
}

void BasicStatusInformer::setErrorText(const QString& text) {
    QMutexLocker lock(&mMutex);
    mError = text;
}

void BasicStatusInformer::reset() {
    setStatusText(QString());
    setErrorText(QString());
}

IDataGatherer::~IDataGatherer() = default;

BasicDataGatherer::BasicDataGatherer(const QString& organization, const QString& firstApplication,
                                     const QString& secondApplication, const QString& thirdApplication)
    : m_Organization(organization),
      m_FirstApplication(firstApplication),
      m_SecondApplication(secondApplication),
      m_ThirdApplication(thirdApplication) {}

BasicDataGatherer::~BasicDataGatherer() = default;

void BasicDataGatherer::SetInstallationFolder(const QString& folder) { InstallationFolderSetting() = folder; }

QString BasicDataGatherer::InstallationFolder() {
    const QString& set = InstallationFolderSetting();
    const QString folder =
        set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../../") : set;
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void BasicDataGatherer::setStatus(const QString& text) {
    if (m_Informer) m_Informer->setStatusText(text);
}

void BasicDataGatherer::setError(const QString& text) {
    if (m_Informer) m_Informer->setErrorText(text);
}

bool BasicDataGatherer::initGathering(const QString& folder, IStatusInformer* informer) {
    m_Folder = folder;
    m_Informer = informer;
    return true;
}

bool BasicDataGatherer::finalizeGathering() {
    m_Folder.clear();
    m_Informer = nullptr;
    return true;
}

bool BasicDataGatherer::isDataRootAvailable() {
    QSettings settings(m_Organization, m_SecondApplication);
    settings.setFallbacksEnabled(false);
    return !settings.value(kSettingsFolderKey).toString().isEmpty();
}

QString BasicDataGatherer::getDataRootFolder() {
    QSettings settings(m_Organization, m_SecondApplication);
    settings.setFallbacksEnabled(false);
    const QString folder = settings.value(kSettingsFolderKey).toString();
    QDir parent(folder);
    if (folder.isEmpty() || !parent.exists() || !parent.cdUp()) {
        setError(Tr("application data path '%1' is invalid").arg(folder));
        return QString();
    }
    return parent.absolutePath();
}

QString BasicDataGatherer::getFolderFor(FolderFor kind) {
    if (m_Folder.isEmpty() || !QFileInfo(m_Folder).isDir()) return QString();
    QString name;
    switch (kind) {
        case ForLogs:
        case ForPreferences:
        case ForJobtickets:
        case ForFlows:
        case ForDatasets:
            name = QStringLiteral("ApplicationData");
            break;
        case ForSettings:
            name = QStringLiteral("Settings");
            break;
        case ForExportedFlows:
            name = QStringLiteral("ExportedFlows");
            break;
        case ForReport:
            name = QStringLiteral("Report");
            break;
        default:
            return QString();
    }
    QDir folder(m_Folder);
    if (!folder.exists(name)) folder.mkdir(name);
    const QFileInfo made(folder.filePath(name));
    return made.isDir() ? made.absoluteFilePath() : QString();
}

bool BasicDataGatherer::copyApplicationData(const QString& name, FolderFor kind) {
    const QString root = getDataRootFolder();
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        setError(Tr("application data path '%1' is invalid").arg(root));
        return false;
    }
    QDir source(root);
    if (!source.cd(name)) {
        setError(Tr("logs folder '%1' is not accessible").arg(QDir(root).absoluteFilePath(name)));
        return false;
    }
    const QString destination = getFolderFor(kind);
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        setError(Tr("destination folder '%1' is invalid").arg(destination));
        return false;
    }
    setStatus(Tr("copying '%1'").arg(name));
    if (!CopyThroughHandler(source.absolutePath(), QDir(destination).filePath(name))) {
        setError(Tr("failed to copy folder '%1' to folder '%2'").arg(source.absolutePath(), destination));
        return false;
    }
    return true;
}

bool BasicDataGatherer::copyFolder(const QString& relativePath, const QString& destination) {
    QString source;
    {
        Orvanta::BasicFrameworkSafeInitializer guard;
        try {
            if (!guard.started) throw GSimpleException(GExceptionCode::kFileNotFound);
            const QString support =
                GQt::PathToQString(GFileSystem::GetSpecialFolder(GFileSystem::kApplicationSupportFolder));
            if (support.isEmpty()) throw GSimpleException(GExceptionCode::kFileNotFound);
            source = support + u'/' + relativePath;
        } catch (const GException& e) {
            setError(Tr("failed to find application data folder: ") + GQt::ToQString(e.GetMessageText()));
            return false;
        }
    }
    if (!QFileInfo::exists(source)) return true;
    setStatus(Tr("copying '%1' logs").arg(relativePath));
    if (!QDir(destination).mkpath(relativePath)) {
        setError(Tr("failed to create folder '%1' in folder '%2'").arg(relativePath, destination));
        return false;
    }
    if (!CopyThroughHandler(source, destination + u'/' + relativePath)) {
        setError(Tr("failed to copy folder '%1' to folder '%2'").arg(source, destination));
        return false;
    }
    return true;
}

bool BasicDataGatherer::gatherLogs() { return copyApplicationData(QStringLiteral("logs"), ForLogs); }

bool BasicDataGatherer::gatherPreferences() {
    return copyApplicationData(QStringLiteral("settings"), ForPreferences);
}

bool BasicDataGatherer::gatherJobtickets() {
    return copyApplicationData(QStringLiteral("tickets"), ForJobtickets);
}

bool BasicDataGatherer::gatherDatasets() {
    return copyApplicationData(QStringLiteral("datasets"), ForDatasets);
}

bool BasicDataGatherer::gatherFlows() {
    if (!copyApplicationData(QStringLiteral("PropertySets"), ForFlows)) return false;
    return copyApplicationData(QStringLiteral("flows"), ForFlows);
}

bool BasicDataGatherer::openNewFile(FolderFor kind, const QString& name, QFile& file) {
    const QString folder = getFolderFor(kind);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        setError(Tr("destination folder '%1' is invalid").arg(folder));
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path)) {
        setError(Tr("destination file '%1' already exists").arg(path));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly)) {
        setError(Tr("failed to open file '%1' for writing").arg(path));
        return false;
    }
    setStatus(Tr("generating '%1'").arg(name));
    return true;
}

bool BasicDataGatherer::gatherSettings() {
    QFile file;
    if (!openNewFile(ForSettings, QStringLiteral("ApplicationSettings.txt"), file)) return false;
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    QSettings second(m_Organization, m_SecondApplication);
    second.setFallbacksEnabled(false);
    QSettings first(m_Organization, m_FirstApplication);
    QSettings third(m_Organization, m_ThirdApplication);
    QSettings* stores[] = {&second, &first, &third};
    {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        for (QSettings* store : stores) Dump(out, *store);
    }
    file.close();

    setStatus(Tr("copying settings files"));
    for (QSettings* store : stores) {
        const QString name = store->fileName();
        if (name.isEmpty() || !QFileInfo::exists(name)) continue;
        QDir(folder).mkdir(QStringLiteral("UserSettings"));
        const QString target =
            QDir(folder).filePath(QStringLiteral("UserSettings/") + QFileInfo(name).fileName());
        if (!QFileInfo::exists(target)) CopyThroughHandler(name, target);
    }
    return true;
}

bool BasicDataGatherer::gatherInternalLogs() {
    QDir gathering(m_Folder);
    const QString name = QStringLiteral("InternalLogs");
    if (m_Folder.isEmpty() || !gathering.mkdir(name)) {
        setError(Tr("failed to create 'InternalLogs' folder"));
        return false;
    }
    const QString destination = gathering.absoluteFilePath(name);
    bool all = true;
    for (const char* path :
         {"ScriptExecutor/logs", "MarloxWebService/logs", "MarloxDataService/logs", "MarloxMongoDb/logs",
          "MarloxLogger/logs", "Marlox Service/logs", "MarloxSite/logs"})
        all = copyFolder(QString::fromLatin1(path), destination) && all;
    return all;
}

bool BasicDataGatherer::generateReport(bool withLayout) {
    QFile file;
    if (!openNewFile(ForReport, QStringLiteral("Report.txt"), file)) return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "[Package Details]\n"
        << "Timestamp: " << QDateTime::currentDateTime().toString(kTimeFormat) << "\n\n"
        << "[Installation Layout]\n";
    if (!withLayout) {
        out << "<layout info option was unchecked>\n";
        return true;
    }
    const QString installation = InstallationFolder();
    out << "Installation Folder: " << installation << '\n'
        << QStringLiteral("*").rightJustified(kNameWidth, u' ')
        << "<size,created,last modified,last read,executable,hidden,readable,symlink,writable,owner,group,"
           "permissions>\n";
    const qint64 total = WriteLayout(out, installation);
    out << "\nTotal Installation Size: " << total << "\n\n";
    return true;
}

QString BasicDataGatherer::gatheringFolder() { return m_Folder; }

bool BasicDataGatherer::hostStep() { return false; }

QVariant BasicDataGatherer::hostValue() { return QVariant(); }

bool BasicDataGatherer::hostSecondStep() { return false; }

void BasicDataGatherer::hostNotify() {}
