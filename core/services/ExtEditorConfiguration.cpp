#include "core/services/ExtEditorConfiguration.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "base/filehandler/WholeFileWriter.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/xml/BoundedXml.h"

namespace {

const QString kRoot = QStringLiteral("MarloxExternalEditor");
const QString kPathsForExport = QStringLiteral("PathsForExport");
const QString kPath = QStringLiteral("Path");
const QString kId = QStringLiteral("id");

}  // namespace

ExtEditorConfiguration::ExtEditorConfiguration(const QString& path) { Parse(path); }

ExtEditorConfiguration::~ExtEditorConfiguration() = default;

void ExtEditorConfiguration::Parse(const QString& path) {
    QDomDocument document;
    if (!BoundedXml::ParseDomFile(document, path, false, nullptr, XmlLimits{256, FileBounds::kSettings}))
        return;
    const QDomElement paths = document.documentElement().firstChildElement(kPathsForExport);
    if (paths.isNull()) return;
    const QDomNodeList entries = paths.elementsByTagName(kPath);
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        mPaths.insert(entry.attribute(kId), entry.text());
    }
    mValid = true;
}

QStringList ExtEditorConfiguration::GetPaths() const { return mPaths.values(); }

bool ExtEditorConfiguration::Save(const QString& path) const {
    QDomDocument document;
    QDomElement root = document.createElement(kRoot);
    document.appendChild(root);
    QDomElement paths = document.createElement(kPathsForExport);
    root.appendChild(paths);
    for (auto it = mPaths.cbegin(); it != mPaths.cend(); ++it) {
        QDomElement entry = document.createElement(kPath);
        entry.setAttribute(kId, it.key());
        entry.appendChild(document.createTextNode(it.value()));
        paths.appendChild(entry);
    }
    QString error;
    if (Orvanta::WholeFileWriter::WriteFile(path, document.toByteArray(1), &error)) return true;
    _log_assert(QStringLiteral("Failed save file: ") + path + QStringLiteral(": ") + error,
                QStringLiteral("Save"));
    return false;
}
