#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

// The installed languages under a language root folder: one folder per
// language code ("enUS"), each with Strings/ (translator files, the common
// one "Common_<code>.qm") and Docs/. A folder counts as a language when it
// has Strings/. SetupLanguage fills the process-wide folders once at start-up,
// before other threads use them; until then they name the working folder.

// Sets the root, chooses the requested language when it is installed (else
// the one of the fallback display name) and gives the chosen display name.
VANDREL_EXPORT void SetupLanguage(const QString& rootFolder, const QString& requestedFolder,
                                  const QString& fallbackDisplayName, QString& displayName);

// The installed language folder names, in no particular order.
VANDREL_EXPORT QList<QString> LanguageFolders();
// The language's name in itself, read from its translator files; "English"
// when none tells it.
VANDREL_EXPORT QString LanguageNameOfFolder(const QString& folderName);
// The folder whose common translator file gives that display name; "enUS"
// when none does.
VANDREL_EXPORT QString FolderOfLanguageName(const QString& displayName);
// The display names of the installed languages, "English" always among them.
VANDREL_EXPORT QList<QString> LanguageNames();

// The file in the chosen language's Docs folder, or else in the English one.
VANDREL_EXPORT QFileInfo FindDocumentationFile(const QString& fileName);
VANDREL_EXPORT QString DocumentationDir();
VANDREL_EXPORT QString StringsDir(const QString& folderName);

// The folder of the start-language files an installer leaves; a setting so
// that tests can point it elsewhere.
VANDREL_EXPORT QString StartLanguageFolder();
VANDREL_EXPORT void SetStartLanguageFolder(const QString& folder);
// The text of <start-language folder>/<name>.txt without CRs and LFs; a null
// text when the file is missing, empty or unreadable, or when the name holds
// "/" or "..".
VANDREL_EXPORT QString ReadStartLanguage(const QString& name);

// The application translators' translation of the text in that context
// (no disambiguation), with every CR removed first; the text itself (without
// its CRs) when no translator knows it. Any thread.
VANDREL_EXPORT QString TranslateText(const QString& context, const QString& sourceText, int count);
