#include "core/flow/FileFilter.h"

#include <algorithm>
#include <initializer_list>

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

bool IsOneOf(const QString& text, std::initializer_list<const char*> fixed) {
    return std::any_of(fixed.begin(), fixed.end(), [&](const char* one) { return Is(text, one); });
}

// The filter of a connection's mask: a condition (where masks know them), a
// script, a fixed text for all or no items, else the value list.
Pointer MaskFilter(const FlowObject& object, const QString& property, bool conditions,
                   std::initializer_list<const char*> allTexts, std::initializer_list<const char*> noTexts) {
    const FlowObjectField field = object.getField(property, true);
    if (field.IsNull()) return {};
    const QString subtype = field.GetSubtype();
    if (conditions && subtype == kConditionWithVar)
        return Pointer(new ConditionWithVariablesFilter(object, property));
    if (subtype == kScriptExp) return ScriptFilterOf(object, property);
    const QString text = object.getFieldAsString(property, {});
    if (IsOneOf(text, allTexts)) return Make<AllFilesFilter>();
    if (IsOneOf(text, noTexts)) return Make<NoFilesFilter>();
    return FromValues(object, property);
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
    include = MaskFilter(object, XMLKey::INCLUDEMASK, true, {"All Files", "All Other Files"}, {"No Files"});
    exclude = MaskFilter(object, XMLKey::EXCLUDEMASK, true, {"All Files"}, {"No Files"});
    if (!include) include = Make<AllFilesFilter>();
    if (!exclude) exclude = Make<NoFilesFilter>();
}

void FileFilter::getFromActionFolderFilters(const FlowObject& object, Pointer& include, Pointer& exclude) {
    // Under "All Other Folders" the caller lets a folder through that no
    // sibling connection takes.
    include = MaskFilter(object, XMLKey::INCLUDEFOLDERMASK, false, {"All Folders"},
                         {"No Folders", "All Other Folders"});
    exclude = MaskFilter(object, XMLKey::EXCLUDEFOLDERMASK, false, {"All Folders"}, {"No Folders"});
}

}  // namespace MXCore
