#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "core/runtime/VandrelExport.h"

class SNode;

namespace MXCore {

class Flow;
class FlowObject;
class IJTAction;

// What happened to a job, as far as every occurrence type carries it.
class VANDREL_EXPORT OccurrenceCommonInfo {
public:
    // Empty texts, the current local time.
    OccurrenceCommonInfo();
    // The element comes from the action's ObjectId, else from the object;
    // a null flow gives an empty flow name.
    OccurrenceCommonInfo(const QString& type, const Flow* flow, const QString& module,
                         const IJTAction* action, const FlowObject* object);

    QString type;
    QDateTime time;
    QString module;
    QString flowName;
    QString elementName;
    QString elementId;
};

class VANDREL_EXPORT OccurrenceFullInfo : public OccurrenceCommonInfo {
public:
    OccurrenceFullInfo() = default;
    explicit OccurrenceFullInfo(const OccurrenceCommonInfo& common) : OccurrenceCommonInfo(common) {}
    // Reads an Occurrence element: the common attributes and those of its
    // type; an absent or broken time stays invalid.
    explicit OccurrenceFullInfo(const SNode& element);

    // The 16 values: type, time, the 13 texts, successLevel.
    QVariantList serialize() const;
    // Takes the first 16 values off the list; with fewer, false and
    // nothing changed.
    bool deserialize(QVariantList& values);

    QString operation;
    QString argument;
    QString folder;
    QString outFolder;
    QString outFile;
    QString user;
    QString origin;
    QString outElement;
    QString connectionType;
    int successLevel = 0;
};

}  // namespace MXCore
