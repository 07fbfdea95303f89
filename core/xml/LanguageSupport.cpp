/*
 * Finds the languages installed under one root folder, names them, locates their documentation and
 * translates text. SetupLanguage has to run first: it stores the root and the two documentation
 * folders in a shared state that the folder, name and documentation functions read. A language is
 * a folder with a "Strings" directory, and its display name comes out of the translation files in
 * there. The start-language folder is a separate setting with its own mutex, and ReadStartLanguage
 * reads a text file from it.
 */
#include "core/xml/LanguageSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QTranslator>

#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/TextEncodings.h"

namespace {

const char kNameContext[] = "LangSupport";
const char kNameSource[] = "language";
const char kNameComment[] =
    "The translation string should be the name of the language in the target language, for example "
    "'Deutsch' if we are translating to German";
const QString kDefaultName = QStringLiteral("English");
const QString kDefaultFolder = QStringLiteral("enUS");
const QString kTranslatorPattern = QStringLiteral("Common_%1.qm");

struct LanguageState {
    QString root;
    QString docs;
    QString fallbackDocs;
};

// Has no mutex, unlike the start language below, so SetupLanguage must be done before other
// threads read it.
LanguageState& State() {
    static LanguageState state;
    return state;
}

// The start-language folder is changed by tests and the host while other
// threads may read it.
struct StartLanguageSetting {
    QMutex mutex;
    QString folder = QStringLiteral("/Library/Preferences/Orvanta Prefs Folder/MarloxStartLanguage");
};

StartLanguageSetting& StartLanguage() {
    static StartLanguageSetting setting;
    return setting;
}

// The entries of the root as QDir lists them by default (sorted by name
// ignoring case, hidden ones left out), but without "." and "..": those
// would make the root a language of its own and point the documentation
// outside it.
QStringList RootEntries() {
    QDir root(State().root);
    if (!root.exists()) return {};
    return root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Empty both when the file does not load and when it has no such entry. The translator is local
// and never installed, so asking for a name leaves the application's own translations alone.
QString DisplayNameIn(const QString& translatorFile) {
    QTranslator translator;
    if (!translator.load(translatorFile)) return {};
    return translator.translate(kNameContext, kNameSource, kNameComment);
}

}  // namespace

void SetupLanguage(const QString& rootFolder, const QString& requestedFolder,
                   const QString& fallbackDisplayName, QString& displayName) {
    LanguageState& state = State();
    // Set before anything else, since LanguageFolders and the name lookups below list this root.
    state.root = rootFolder;
    QString chosen;
    if (!requestedFolder.isEmpty() && LanguageFolders().contains(requestedFolder)) {
        chosen = requestedFolder;
        displayName = LanguageNameOfFolder(requestedFolder);
    } else {
        chosen = FolderOfLanguageName(fallbackDisplayName);
        displayName = fallbackDisplayName;
    }
    const QDir root(rootFolder);
    state.docs = root.absolutePath() + QLatin1Char('/') + chosen + QStringLiteral("/Docs");
    // With deDE, enUS and frFR each holding a Docs folder, the loop takes deDE, then enUS, and
    // stops. Without enUS the last folder in name order wins, here frFR; with no Docs folder at
    // all the chosen language's path stays.
    state.fallbackDocs = state.docs;
    for (const QString& entry : RootEntries()) {
        const QFileInfo docs(root.filePath(entry + QStringLiteral("/Docs")));
        if (!QFileInfo(root.filePath(entry)).isDir() || !docs.isDir()) continue;
        state.fallbackDocs = docs.absoluteFilePath();
        if (entry == kDefaultFolder) break;
    }
}

QList<QString> LanguageFolders() {
    const QDir root(State().root);
    QList<QString> folders;
    for (const QString& entry : RootEntries()) {
        if (QFileInfo(root.filePath(entry + QStringLiteral("/Strings"))).isDir() && !folders.contains(entry))
            folders.append(entry);
    }
    return folders;
}

// Takes the first Common*.qm file in name order that yields a name; a folder without one counts as
// English.
QString LanguageNameOfFolder(const QString& folderName) {
    const QDir strings(StringsDir(folderName));
    if (strings.exists()) {
        const QStringList files =
            strings.entryList({QStringLiteral("Common*.qm")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& file : files) {
            const QString name = DisplayNameIn(strings.filePath(file));
            if (!name.isEmpty()) return name;
        }
    }
    return kDefaultName;
}

// Looks only at the file named after the folder, such as Common_deDE.qm in deDE/Strings; a name
// that matches none leads to enUS.
QString FolderOfLanguageName(const QString& displayName) {
    for (const QString& entry : LanguageFolders()) {
        const QString file = StringsDir(entry) + QLatin1Char('/') + kTranslatorPattern.arg(entry);
        if (QFileInfo(file).isFile() && DisplayNameIn(file) == displayName) return entry;
    }
    return kDefaultFolder;
}

QList<QString> LanguageNames() {
    QList<QString> names{kDefaultName};
    for (const QString& entry : LanguageFolders()) {
        const QString file = StringsDir(entry) + QLatin1Char('/') + kTranslatorPattern.arg(entry);
        if (!QFileInfo(file).isFile()) continue;
        const QString name = DisplayNameIn(file);
        const QString shown = name.isEmpty() ? entry : name;
        if (!names.contains(shown)) names.append(shown);
    }
    return names;
}

QFileInfo FindDocumentationFile(const QString& fileName) {
    const QFileInfo own(QDir(State().docs), fileName);
    if (own.exists()) return own;
    // Returned without a test, so the caller has to ask whether the file exists.
    return QFileInfo(QDir(State().fallbackDocs), fileName);
}

QString DocumentationDir() { return State().docs; }

QString StringsDir(const QString& folderName) {
    return QDir(State().root).filePath(folderName + QStringLiteral("/Strings"));
}

QString StartLanguageFolder() {
    StartLanguageSetting& setting = StartLanguage();
    QMutexLocker lock(&setting.mutex);
    return setting.folder;
}

void SetStartLanguageFolder(const QString& folder) {
    StartLanguageSetting& setting = StartLanguage();
    QMutexLocker lock(&setting.mutex);
    setting.folder = folder;
}

QString ReadStartLanguage(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral(".."))) return {};
    QByteArray bytes;
    // A non-empty answer from Read is taken as failure; that and an empty file both give an empty
    // text.
    if (!BoundedFileRead::Read(StartLanguageFolder() + QLatin1Char('/') + name + QStringLiteral(".txt"),
                               FileBounds::kSettings, bytes)
             .isEmpty() ||
        bytes.isEmpty())
        return {};
    QString text = QString::fromUtf8(bytes);
    // A file holding "enUS" and a line end gives just "enUS".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString TranslateText(const QString& context, const QString& sourceText, int count) {
    QString source = sourceText;
    // A source text with CR LF is looked up with LF alone; when no translation is found, translate
    // gives back the text without its CRs.
    source.remove(QLatin1Char('\r'));
    // Named arrays keep the bytes alive for the call, as constData only points into them.
    const QByteArray contextBytes = EncodeText(context);
    const QByteArray sourceBytes = EncodeText(source);
    return QCoreApplication::translate(contextBytes.constData(), sourceBytes.constData(), nullptr, count);
}
