#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The parameters of one usage event, as the map the host forwards. Every
// value is a text; times are UTC in ISO 8601 form with milliseconds.
class VANDREL_EXPORT TrackingEventParams {
public:
    virtual ~TrackingEventParams();
    virtual QVariantMap ToQVariantMap() const = 0;
};

// "category", "taskType", "slots", "startTime" and "duration" (end minus
// start in milliseconds, negative when the end lies before the start).
class VANDREL_EXPORT SlotTrackingEventParams : public TrackingEventParams {
public:
    SlotTrackingEventParams(QString category, QString taskType, int slotCount, const QDateTime& start,
                            const QDateTime& end);
    QVariantMap ToQVariantMap() const override;

private:
    QString category;
    QString taskType;
    int slotCount;
    QDateTime startTime;  // UTC
    qint64 duration;
};

// "feature" and "usageTime".
class VANDREL_EXPORT FeatureTrackingEventParams : public TrackingEventParams {
public:
    FeatureTrackingEventParams(QString feature, const QDateTime& usageTime);
    QVariantMap ToQVariantMap() const override;

private:
    QString feature;
    QDateTime usageTime;  // UTC
};

// "elementType", "scriptType" and "codeType".
class VANDREL_EXPORT ScriptedElementTrackingEventParams : public TrackingEventParams {
public:
    ScriptedElementTrackingEventParams(QString elementType, QString scriptType, QString codeType);
    QVariantMap ToQVariantMap() const override;

private:
    QString elementType;
    QString scriptType;
    QString codeType;
};

// "name", "type", "elementId", "elementType", and "scriptingType" only when
// it is not empty.
class VANDREL_EXPORT DynamicPropertyTrackingEventParams : public TrackingEventParams {
public:
    DynamicPropertyTrackingEventParams(QString name, QString type, QString elementId, QString elementType,
                                       QString scriptingType);
    QVariantMap ToQVariantMap() const override;

private:
    QString name;
    QString type;
    QString elementId;
    QString elementType;
    QString scriptingType;
};

// One usage event: its type name and its parameters, as the map
// {"type": name, "params": parameter map}.
class VANDREL_EXPORT TrackingEvent {
public:
    explicit TrackingEvent(std::shared_ptr<TrackingEventParams> params);
    virtual ~TrackingEvent();
    virtual QString GetEventType() const = 0;
    // An empty parameter map when there are no parameters.
    QVariantMap ToQVariantMap() const;

private:
    std::shared_ptr<const TrackingEventParams> params;
};

// "MARLOX_SLOT"
class VANDREL_EXPORT SlotTrackingEvent : public TrackingEvent {
public:
    SlotTrackingEvent(QString category, QString taskType, int slotCount, const QDateTime& start,
                      const QDateTime& end);
    QString GetEventType() const override;
};

// "MARLOX_FEATURE"
class VANDREL_EXPORT FeatureTrackingEvent : public TrackingEvent {
public:
    FeatureTrackingEvent(QString feature, const QDateTime& usageTime);
    QString GetEventType() const override;
};

// "MARLOX_SCRIPTED_ELEMENT"
class VANDREL_EXPORT ScriptedElementTrackingEvent : public TrackingEvent {
public:
    ScriptedElementTrackingEvent(QString elementType, QString scriptType, QString codeType);
    QString GetEventType() const override;
};

// "MARLOX_DYNAMIC_PROPERTY"
class VANDREL_EXPORT DynamicPropertyTrackingEvent : public TrackingEvent {
public:
    DynamicPropertyTrackingEvent(QString name, QString type, QString elementId, QString elementType,
                                 QString scriptingType);
    QString GetEventType() const override;
};

}  // namespace MXCore
