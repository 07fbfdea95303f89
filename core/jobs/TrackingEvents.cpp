/*
 * Turns usage events into maps: an event class gives the type name, and a parameter object gives
 * the values. An event's constructor builds the matching parameter object and hands it to
 * TrackingEvent, which keeps it behind a read-only pointer. Later ToQVariantMap asks the subclass
 * for the name and the parameters for their map, and joins the two. Times are turned to UTC when
 * the object is made, and to text only when the map is asked for.
 */
#include "core/jobs/TrackingEvents.h"

#include <utility>

#include "core/jobs/TicketTime.h"

namespace MXCore {

TrackingEventParams::~TrackingEventParams() = default;

// The start is stored in UTC first and the duration is measured from it, so startTime must stay
// declared before duration: members are set in the order of their declaration. Both ends are
// turned to UTC, so their zones may differ: 12:00 at +02:00 to 10:01 UTC gives 60000. If either
// time is invalid, msecsTo gives 0.
SlotTrackingEventParams::SlotTrackingEventParams(QString category, QString taskType, int slotCount,
                                                 const QDateTime& start, const QDateTime& end)
    : category(std::move(category)),
      taskType(std::move(taskType)),
      slotCount(slotCount),
      startTime(start.toUTC()),
      duration(startTime.msecsTo(end.toUTC())) {}

// Numbers become text here, so three slots appear as "3" and 1.5 seconds as "1500"; a reader of
// the map must parse them back.
QVariantMap SlotTrackingEventParams::ToQVariantMap() const {
    return {{QStringLiteral("category"), category},
            {QStringLiteral("taskType"), taskType},
            {QStringLiteral("slots"), QString::number(slotCount)},
            {QStringLiteral("startTime"), UtcTimeText(startTime)},
            {QStringLiteral("duration"), QString::number(duration)}};
}

FeatureTrackingEventParams::FeatureTrackingEventParams(QString feature, const QDateTime& usageTime)
    : feature(std::move(feature)), usageTime(usageTime.toUTC()) {}

QVariantMap FeatureTrackingEventParams::ToQVariantMap() const {
    return {{QStringLiteral("feature"), feature}, {QStringLiteral("usageTime"), UtcTimeText(usageTime)}};
}

ScriptedElementTrackingEventParams::ScriptedElementTrackingEventParams(QString elementType,
                                                                       QString scriptType, QString codeType)
    : elementType(std::move(elementType)), scriptType(std::move(scriptType)), codeType(std::move(codeType)) {}

QVariantMap ScriptedElementTrackingEventParams::ToQVariantMap() const {
    return {{QStringLiteral("elementType"), elementType},
            {QStringLiteral("scriptType"), scriptType},
            {QStringLiteral("codeType"), codeType}};
}

DynamicPropertyTrackingEventParams::DynamicPropertyTrackingEventParams(QString name, QString type,
                                                                       QString elementId, QString elementType,
                                                                       QString scriptingType)
    : name(std::move(name)),
      type(std::move(type)),
      elementId(std::move(elementId)),
      elementType(std::move(elementType)),
      scriptingType(std::move(scriptingType)) {}

QVariantMap DynamicPropertyTrackingEventParams::ToQVariantMap() const {
    QVariantMap map{{QStringLiteral("name"), name},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("elementId"), elementId},
                    {QStringLiteral("elementType"), elementType}};
    // Left out rather than set to an empty text, so a reader must test for the key.
    if (!scriptingType.isEmpty()) map.insert(QStringLiteral("scriptingType"), scriptingType);
    return map;
}

// The parameters come in writable but are kept as a pointer to const; a caller that keeps its own
// pointer still shares the same object.
TrackingEvent::TrackingEvent(std::shared_ptr<TrackingEventParams> params) : params(std::move(params)) {}

TrackingEvent::~TrackingEvent() = default;

// GetEventType is virtual, so the name is that of the subclass; the parameters are nested as a map
// of their own, built anew at each call.
QVariantMap TrackingEvent::ToQVariantMap() const {
    return {{QStringLiteral("type"), GetEventType()},
            {QStringLiteral("params"), params ? params->ToQVariantMap() : QVariantMap()}};
}

SlotTrackingEvent::SlotTrackingEvent(QString category, QString taskType, int slotCount,
                                     const QDateTime& start, const QDateTime& end)
    : TrackingEvent(std::make_shared<SlotTrackingEventParams>(std::move(category), std::move(taskType),
                                                              slotCount, start, end)) {}

QString SlotTrackingEvent::GetEventType() const { return QStringLiteral("MARLOX_SLOT"); }

FeatureTrackingEvent::FeatureTrackingEvent(QString feature, const QDateTime& usageTime)
    : TrackingEvent(std::make_shared<FeatureTrackingEventParams>(std::move(feature), usageTime)) {}

QString FeatureTrackingEvent::GetEventType() const { return QStringLiteral("MARLOX_FEATURE"); }

ScriptedElementTrackingEvent::ScriptedElementTrackingEvent(QString elementType, QString scriptType,
                                                           QString codeType)
    : TrackingEvent(std::make_shared<ScriptedElementTrackingEventParams>(
          std::move(elementType), std::move(scriptType), std::move(codeType))) {}

QString ScriptedElementTrackingEvent::GetEventType() const {
    return QStringLiteral("MARLOX_SCRIPTED_ELEMENT");
}

DynamicPropertyTrackingEvent::DynamicPropertyTrackingEvent(QString name, QString type, QString elementId,
                                                           QString elementType, QString scriptingType)
    : TrackingEvent(std::make_shared<DynamicPropertyTrackingEventParams>(
          std::move(name), std::move(type), std::move(elementId), std::move(elementType),
          std::move(scriptingType))) {}

QString DynamicPropertyTrackingEvent::GetEventType() const {
    return QStringLiteral("MARLOX_DYNAMIC_PROPERTY");
}

}  // namespace MXCore
