/*
 * Loads a variable depot from XML into three containers that the caller owns. The document is read
 * whole into memory, parsed into a DOM tree and checked for its root tag, and only then does
 * anything enter the containers, which is why a failed call leaves them empty. Library functions
 * are collected first, then the sections with their variables. Entries are taken leniently: a
 * missing attribute becomes an empty text or a default value and is not reported.
 */
#include "core/variables/VariableDepot.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <new>

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/platform/BoundedFileRead.h"
#include "core/variables/VariableMessages.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

const QString VARIABLE_DEPOT_RESOURCE = QStringLiteral(":/xml/xml_VariableDepot.xml");

namespace {

const QString kOperation = QStringLiteral("ParseMarloxVariableDepot");

// The comparison is exact and with case: "yes", "true" and a missing attribute all count as no.
bool IsYes(const QDomElement& element, const QString& attribute) {
    return element.attribute(attribute) == QLatin1String("Yes");
}

// "a;;b;" gives "a" and "b". Blanks around a name are kept, and a missing attribute gives an empty
// list.
QStringList NameList(const QDomElement& element, const QString& attribute) {
    return element.attribute(attribute).split(u';', Qt::SkipEmptyParts);
}

int TypeOf(const QString& type) {
    if (type == QLatin1String("Boolean")) return VariableType::Boolean;
    if (type == QLatin1String("Integer")) return VariableType::Integer;
    if (type == QLatin1String("Rational")) return VariableType::Rational;
    if (type == QLatin1String("Date")) return VariableType::Date;
    // "Text", "Alt Text" and anything else.
    return VariableType::Text;
}

// The CDATA text exactly as stored, blanks around it included.
QString ScriptOf(const QDomElement& element) { return element.firstChild().nodeValue(); }

}  // namespace

bool ReadVariableDepot(const QString& path, QList<VariableDefinition>& definitions,
                       QMap<QString, QString>& sections, LibraryDefinitionMap& libraries) {
    definitions.clear();
    sections.clear();
    libraries.clear();

    QByteArray bytes;
    // A non-empty answer from the read means failure; its text is not passed on to the log.
    if (!BoundedFileRead::Read(path, FileBounds::kSettings, bytes).isEmpty()) {
        _log_assert(VariableMessages::DEPOT_OPEN_FAILED, kOperation);
        return false;
    }
    QDomDocument document;
    QString message;
    // Whitespace-only text nodes are dropped by the parser.
    bool parsed = false;
    // Building the tree can need far more memory than the text itself, so running out of memory is
    // turned into an ordinary parse failure with its own message.
    try {
        // The buffer works directly on bytes, which must therefore outlive it.
        QBuffer device(&bytes);
        parsed =
            device.open(QIODevice::ReadOnly) &&
            BoundedXml::ParseDom(document, &device, true, &message, XmlLimits{256, FileBounds::kSettings});
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("out of memory");
    }
    if (!parsed) {
        _log_assert(VariableMessages::DEPOT_PARSE_ERROR + message, kOperation);
        return false;
    }

    const QDomElement root = document.documentElement();
    // A document without a root element has an empty tag name and is refused here as well.
    if (root.tagName() != QLatin1String("VariableDepot")) {
        _log_assert(VariableMessages::DEPOT_NOT_A_DEPOT, kOperation);
        return false;
    }

    const QDomElement libraryList = root.firstChildElement(QStringLiteral("LibraryDefinitions"));
    // A missing list is no error: the lookup gives a null element, its children are null too, and
    // the loop does not run.
    for (QDomElement entry = libraryList.firstChildElement(QStringLiteral("LibraryEntry")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("LibraryEntry"))) {
        LibraryDefinition library;
        library.Name = entry.attribute(QStringLiteral("Name"));
        // The script has to be the entry's first node. This relies on the parser dropping
        // whitespace-only nodes, or a line break before the CDATA section would be taken as the
        // script.
        library.Script = ScriptOf(entry);
        library.ReadOnly = IsYes(entry, QStringLiteral("ReadOnly"));
        // The read-only flag is part of the key, so both forms of a function are kept. A second
        // entry with the same name, ignoring case, and the same flag replaces the first.
        libraries.insert({library.Name.toLower(), library.ReadOnly}, library);
    }

    const QDomElement definitionList = root.firstChildElement(QStringLiteral("VariableDefinitions"));
    for (QDomElement section = definitionList.firstChildElement(QStringLiteral("VariableSection"));
         !section.isNull(); section = section.nextSiblingElement(QStringLiteral("VariableSection"))) {
        // When two sections share a name the later description wins, but the variables of both are
        // appended.
        sections.insert(section.attribute(QStringLiteral("Name")),
                        section.attribute(QStringLiteral("Description")));
        for (QDomElement entry = section.firstChildElement(QStringLiteral("VariableEntry")); !entry.isNull();
             entry = entry.nextSiblingElement(QStringLiteral("VariableEntry"))) {
            // Source and VariableSet keep their defaults, which mark the entry as one of the
            // depot.
            VariableDefinition definition;
            definition.Name = entry.attribute(QStringLiteral("Name"));
            definition.Description = entry.attribute(QStringLiteral("Description"));
            definition.Type = TypeOf(entry.attribute(QStringLiteral("Type")));
            definition.Indexed = IsYes(entry, QStringLiteral("Indexed"));
            definition.Deprecated = IsYes(entry, QStringLiteral("Deprecated"));
            definition.Arguments = NameList(entry, QStringLiteral("Arguments"));
            definition.RequiredArguments = NameList(entry, QStringLiteral("RequiredArguments"));
            definition.Libraries = NameList(entry, QStringLiteral("Libraries"));
            definition.Script = ScriptOf(entry);
            definitions.append(definition);
        }
    }
    return true;
}

}  // namespace MXCore
