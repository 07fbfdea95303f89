#pragma once

// The bodies of the fuzz targets of script packages: the declaration scan
// and the manifest reader, shared with the test that replays their seeds.
// Each answers false when an invariant breaks.

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "core/fields/ScriptDeclarations.h"
#include "core/fields/ScriptPackageManifest.h"
#include "core/fields/StringCipher.h"

namespace vandrelfuzz {

// The literal and comment pattern that the scan stands for, run through the
// regular-expression engine. It backtracks without bound on some inputs, so
// it is compared with the scan on short texts only.
inline QString StripWithPattern(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:\/\*.*?\*\/)|(?:(["'`])\1)|(?:\/\/.*?$)|(?:([/"'`]).*?[^\\]\2))"
                       R"(|(?:\/(?:\\.|[^\/\n])*\/)|(?:\(\s*\w+\s*\/\s*\w+\s*\))|(?:\w+\s*\/\s*\w+))"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    return QString(text).remove(pattern);
}

constexpr qsizetype kPatternComparisonLength = 24;

inline bool FuzzScriptDeclarationsBody(const uint8_t* data, size_t size) {
    namespace M = MarloxSupportCommon;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString stripped = M::StripScriptLiterals(text);
    if (stripped.size() > text.size()) return false;
    if (text.size() <= kPatternComparisonLength && stripped != StripWithPattern(text)) return false;
    const QStringList names = M::FindDeclaredFunctions(text);
    const QStringList entryPoints = M::GetEntryPointNames();
    for (const QString& name : names)
        if (name.isEmpty() || !stripped.contains(name)) return false;

    FuzzInputFile file("vandrel-script", data, size);
    if (file.Path().empty()) return true;
    // The file is read in text mode, so its line ends may differ from the
    // text's; only what it finds is checked.
    for (const QString& name : M::FindScriptEntryPoints(QString::fromStdString(file.Path())))
        if (!entryPoints.contains(name)) return false;
    return true;
}

inline bool ManifestConsistent(const MarloxSupportCommon::ScriptPackageManifest& manifest) {
    namespace M = MarloxSupportCommon;
    if (manifest.valid != manifest.error.isEmpty()) return false;
    if (!manifest.valid) return true;
    if (manifest.document.documentElement().isNull()) return false;
    M::GetScriptProgramFiles(manifest.document);
    M::GetLocalizationItems(manifest.document);
    M::GetElementTextByTagName(manifest.document, QStringLiteral("ScriptDeclarationFile"));
    M::GetSignElementId(manifest.document);
    return true;
}

// The input read as a manifest file (plain, else enciphered); one that reads
// plain is read again as enciphered, then enciphered with the manifest key
// and read back.
inline bool FuzzScriptManifestBody(const uint8_t* data, size_t size) {
    namespace M = MarloxSupportCommon;
    FuzzInputFile file("vandrel-manifest", data, size);
    if (file.Path().empty()) return true;
    const QString path = QString::fromStdString(file.Path());
    const M::ScriptPackageManifest plain(path, false);
    if (!ManifestConsistent(plain)) return false;
    if (size > 0 && !plain.valid && !plain.encoded) return false;
    if (!plain.valid || plain.encoded) return true;
    const M::ScriptPackageManifest asked(path, true);
    if (!ManifestConsistent(asked) || !asked.encoded) return false;

    M::ScriptPackageManifest copy;
    copy.document = plain.document.cloneNode(true).toDocument();
    FuzzInputFile written("vandrel-manifest-enc", nullptr, 0);
    if (written.Path().empty()) return true;
    const QString writtenPath = QString::fromStdString(written.Path());
    if (!copy.write(writtenPath, true)) return false;
    const M::ScriptPackageManifest back(writtenPath, false);
    return back.valid && back.encoded &&
           back.document.documentElement().tagName() == plain.document.documentElement().tagName() &&
           back.document.elementsByTagName(QStringLiteral("*")).size() ==
               plain.document.elementsByTagName(QStringLiteral("*")).size();
}

struct ScriptFuzzRun {
    bool (*body)(const uint8_t*, size_t);
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* ScriptFuzzThread(void* argument) {
    auto* run = static_cast<ScriptFuzzRun*>(argument);
    run->result = run->body(run->data, run->size);
    return nullptr;
}

inline bool FuzzScriptDeclarations(const uint8_t* data, size_t size) {
    ScriptFuzzRun run{FuzzScriptDeclarationsBody, data, size, false};
    return RunOnSmallStack(ScriptFuzzThread, &run) && run.result;
}

inline bool FuzzScriptManifest(const uint8_t* data, size_t size) {
    ScriptFuzzRun run{FuzzScriptManifestBody, data, size, false};
    return RunOnSmallStack(ScriptFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
