#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "core/flow/FileFilters.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;
class FlowObject;

// Builds the filters of an element's filter properties; a null pointer
// means no filter.
class VANDREL_EXPORT FileFilter {
public:
    using Pointer = QSharedPointer<IFileFilter>;

    // "regexp", a kind containing "patterns", or "types".
    static Pointer getFileFilterByType(const QString& kind, const QList<QString>& values);
    // A script expression or a value list of one property.
    static Pointer getFileFilter(const FlowObject& object, const QString& property);
    static Pointer getMetadataFilter(const FlowObject& object, const QString& property);
    static Pointer getSkipFoldersFilter(const FlowObject& object);
    static Pointer getSkipFoldersFilter(const QString& value);
    // Both are always set: all files pass an include that is missing, none
    // is held back by an exclude that is missing.
    static void getFromActionFileFilters(const FlowObject& object, Pointer& include, Pointer& exclude);
    // Left null where a folder mask is missing or names no filter.
    static void getFromActionFolderFilters(const FlowObject& object, Pointer& include, Pointer& exclude);
    static Pointer getScriptExpressionFilter(const Flow* flow, const QString& elementId,
                                             const QString& value);
};

}  // namespace MXCore
