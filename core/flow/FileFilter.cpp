#include "core/flow/FileFilter.h"

#include "core/fields/MarloxFields.h"
#include "core/fields/ValueDescriptionData.h"
#include "core/flow/FlowObject.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/vocabulary/XMLKey.h"

namespace MXCore {

namespace {

using Pointer = FileFilter::Pointer;

const QString kId = QStringLiteral("Id");
const QString kScriptExp = QStringLiteral("scriptexp");
const QString kConditionWithVar = QStringLiteral("conditionwithvar");

// A fixed text of a filter property, compared without case.
bool Is(const QString& text, const char* fixed) {
    return text.toLower() == QString::fromLatin1(fixed).toLower();
}

template <class T>
Pointer Make() {
    return Pointer(new T);
}

// The filter of the property's value list; none when it is no list.
Pointer FromValues(const FlowObject& object, const QString& property) {
    QString kind;
    bool ok = false;
    const QStringList values = object.getFieldAsValues(property, kind, &ok, {}, false);
    return ok ? FileFilter::getFileFilterByType(kind, values) : Pointer();
}

Pointer ScriptFilterOf(const FlowObject& object, const QString& property) {
    return FileFilter::getScriptExpressionFilter(object.getFlow(), object.getProperty(kId),
                                                 object.getFieldAsString(property, {}));
}

}  // namespace

Pointer FileFilter::getFileFilterByType(const QString& kind, const QList<QString>& values) {
    if (kind == QLatin1String("regexp")) return Pointer(new RegExpFilesFilter(values));
    if (kind.contains(QLatin1String("patterns"))) return Pointer(new FilePatternsFilter(values));
    if (kind == QLatin1String("types")) return Pointer(new FileTypesFilter(values));
    return {};
}

Pointer FileFilter::getScriptExpressionFilter(const Flow* flow, const QString& elementId,
                                              const QString& value) {
    if (!flow) {
        _log_assert(QStringLiteral("Flow pointer is null"), QStringLiteral("getScriptExpressionFilter"));
        return {};
    }
    const auto script = MarloxSupportCommon::ParseScriptExpressionValue(value);
    if (!script) return {};
    return Pointer(new ScriptExpressionFilter(flow, elementId, script->second,
                                              script->first == QLatin1String("nodejs_scriptexp")));
}

Pointer FileFilter::getFileFilter(const FlowObject& object, const QString& property) {
    const FlowObjectField field = object.getField(property, true);
    if (field.IsNull()) return {};
    if (field.GetSubtype() == kScriptExp) return ScriptFilterOf(object, property);
    return FromValues(object, property);
}

Pointer FileFilter::getMetadataFilter(const FlowObject& object, const QString& property) {
    return getFileFilter(object, property);
}

Pointer FileFilter::getSkipFoldersFilter(const FlowObject& object) {
    if (object.getField(XMLKey::SKIPTHESEFOLDERS, true).IsNull()) return {};
    return getSkipFoldersFilter(object.getFieldAsString(XMLKey::SKIPTHESEFOLDERS, {}));
}

Pointer FileFilter::getSkipFoldersFilter(const QString& value) {
    if (Is(value, "All Folders")) return Make<AllFilesFilter>();
    if (Is(value, "No Folders")) return Make<NoFilesFilter>();
    QString kind;
    bool ok = false;
    const QStringList values = MarloxSupportCommon::ParseValueList(value, kind, &ok);
    return ok ? getFileFilterByType(kind, values) : Pointer();
}

void FileFilter::getFromActionFileFilters(const FlowObject& object, Pointer& include, Pointer& exclude) {
    include.reset();
    exclude.reset();
    const FlowObjectField includeField = object.getField(XMLKey::INCLUDEMASK, true);
    if (!includeField.IsNull()) {
        const QString subtype = includeField.GetSubtype();
        const QString text = object.getFieldAsString(XMLKey::INCLUDEMASK, {});
        if (subtype == kConditionWithVar)
            include = Pointer(new ConditionWithVariablesFilter(object, XMLKey::INCLUDEMASK));
        else if (subtype == kScriptExp)
            include = ScriptFilterOf(object, XMLKey::INCLUDEMASK);
        else if (Is(text, "All Files") || Is(text, "All Other Files"))
            include = Make<AllFilesFilter>();
        else if (Is(text, "No Files"))
            include = Make<NoFilesFilter>();
        else
            include = FromValues(object, XMLKey::INCLUDEMASK);
    }
    const FlowObjectField excludeField = object.getField(XMLKey::EXCLUDEMASK, true);
    if (!excludeField.IsNull()) {
        const QString subtype = excludeField.GetSubtype();
        const QString text = object.getFieldAsString(XMLKey::EXCLUDEMASK, {});
        if (subtype == kConditionWithVar)
            exclude = Pointer(new ConditionWithVariablesFilter(object, XMLKey::EXCLUDEMASK));
        else if (subtype == kScriptExp)
            exclude = ScriptFilterOf(object, XMLKey::EXCLUDEMASK);
        else if (Is(text, "No Files"))
            exclude = Make<NoFilesFilter>();
        else if (Is(text, "All Files"))
            exclude = Make<AllFilesFilter>();
        else
            exclude = FromValues(object, XMLKey::EXCLUDEMASK);
    }
    if (!include) include = Make<AllFilesFilter>();
    if (!exclude) exclude = Make<NoFilesFilter>();
}

void FileFilter::getFromActionFolderFilters(const FlowObject& object, Pointer& include, Pointer& exclude) {
    include.reset();
    exclude.reset();
    const FlowObjectField includeField = object.getField(XMLKey::INCLUDEFOLDERMASK, true);
    if (!includeField.IsNull()) {
        const QString text = object.getFieldAsString(XMLKey::INCLUDEFOLDERMASK, {});
        if (includeField.GetSubtype() == kScriptExp)
            include = ScriptFilterOf(object, XMLKey::INCLUDEFOLDERMASK);
        else if (Is(text, "All Folders"))
            include = Make<AllFilesFilter>();
        else if (Is(text, "No Folders") || Is(text, "All Other Folders"))
            include = Make<NoFilesFilter>();
        else
            include = FromValues(object, XMLKey::INCLUDEFOLDERMASK);
    }
    const FlowObjectField excludeField = object.getField(XMLKey::EXCLUDEFOLDERMASK, true);
    if (!excludeField.IsNull()) {
        const QString text = object.getFieldAsString(XMLKey::EXCLUDEFOLDERMASK, {});
        if (excludeField.GetSubtype() == kScriptExp)
            exclude = ScriptFilterOf(object, XMLKey::EXCLUDEFOLDERMASK);
        else if (Is(text, "No Folders"))
            exclude = Make<NoFilesFilter>();
        else if (Is(text, "All Folders"))
            exclude = Make<AllFilesFilter>();
        else
            exclude = FromValues(object, XMLKey::EXCLUDEFOLDERMASK);
    }
}

}  // namespace MXCore
