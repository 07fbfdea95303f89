// Occurrence records and the ticket's occurrence list.
#include "core/jobs/Occurrence.h"

#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/jobs/IJT.h"
#include "core/jobs/TicketTime.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/SDocument.h"

namespace MXCore {

namespace {

struct TextAttribute {
    const QString& name;
    QString OccurrenceFullInfo::*field;
};

// The attributes of a "Failed" occurrence, in their written order.
const TextAttribute kFailedAttributes[] = {{XMLKey::OPERATION, &OccurrenceFullInfo::operation},
                                           {XMLKey::OCC_ARGUMENT, &OccurrenceFullInfo::argument},
                                           {XMLKey::FOLDER, &OccurrenceFullInfo::folder},
                                           {XMLKey::OUTFOLDER, &OccurrenceFullInfo::outFolder},
                                           {XMLKey::OUTFILE, &OccurrenceFullInfo::outFile},
                                           {XMLKey::USER, &OccurrenceFullInfo::user}};

// The 13 texts of the serialised form, after type and time.
QString OccurrenceFullInfo::*const kSerialTexts[] = {
    &OccurrenceFullInfo::module,        &OccurrenceFullInfo::flowName,  &OccurrenceFullInfo::elementName,
    &OccurrenceFullInfo::elementId,     &OccurrenceFullInfo::operation, &OccurrenceFullInfo::argument,
    &OccurrenceFullInfo::folder,        &OccurrenceFullInfo::outFolder, &OccurrenceFullInfo::outFile,
    &OccurrenceFullInfo::user,          &OccurrenceFullInfo::origin,    &OccurrenceFullInfo::outElement,
    &OccurrenceFullInfo::connectionType};

constexpr int kSerialCount = 16;

bool CarriesOutElement(const QString& type) {
    return type == XMLKey::OCCURRENCEPRODUCED || type == XMLKey::OCCURRENCEMOVED ||
           type == XMLKey::OCCURRENCEPROCESSED;
}

bool CarriesSuccessLevel(const QString& type) {
    return type == XMLKey::OCCURRENCEMOVED || type == XMLKey::OCCURRENCEPROCESSED;
}

const QString kMissingSection = QStringLiteral("Missing occurrence list section in IJT");

}  // namespace

OccurrenceCommonInfo::OccurrenceCommonInfo() : time(QDateTime::currentDateTime()) {}

OccurrenceCommonInfo::OccurrenceCommonInfo(const QString& type, const Flow* flow, const QString& module,
                                           const IJTAction* action, const FlowObject* object)
    : type(type), time(QDateTime::currentDateTime()), module(module) {
    if (flow) flowName = flow->getFlowName();
    const QString name = QStringLiteral("Name");
    if (action && !action->isNull()) {
        elementId = action->getProperty(QStringLiteral("ObjectId"));
        if (flow) elementName = flow->getFlowObject(elementId).getFieldAsString(name, {});
    }
    if (elementId.isEmpty() && object) {
        elementId = object->getProperty(QStringLiteral("Id"));
        elementName = object->getFieldAsString(name, {});
    }
}

OccurrenceFullInfo::OccurrenceFullInfo(const SNode& element) {
    time = TicketTimeOf(element.attribute(XMLKey::TIME));
    type = element.attribute(XMLKey::TYPE);
    module = element.attribute(XMLKey::OCC_MODULE);
    flowName = element.attribute(XMLKey::FLOW);
    elementName = element.attribute(XMLKey::ELEMENT);
    elementId = element.attribute(XMLKey::ELEMENTID);
    if (type == XMLKey::OCCURRENCEPRODUCED) origin = element.attribute(XMLKey::ORIGIN);
    if (CarriesOutElement(type)) {
        outElement = element.attribute(XMLKey::OUTELEMENT);
        connectionType = element.attribute(XMLKey::OCCURRENCECONNECTIONTYPE);
    }
    if (CarriesSuccessLevel(type)) {
        bool ok = false;
        const int level = element.attribute(XMLKey::SUCCESSLEVEL).toInt(&ok);
        successLevel = ok ? level : 0;
    }
    if (type == XMLKey::OCCURRENCEFAILED)
        for (const TextAttribute& attribute : kFailedAttributes)
            this->*attribute.field = element.attribute(attribute.name);
}

QVariantList OccurrenceFullInfo::serialize() const {
    QVariantList values{type, time};
    for (QString OccurrenceFullInfo::*field : kSerialTexts) values.append(this->*field);
    values.append(successLevel);
    return values;
}

bool OccurrenceFullInfo::deserialize(QVariantList& values) {
    if (values.size() < kSerialCount) return false;
    type = values.takeFirst().toString();
    time = values.takeFirst().toDateTime();
    for (QString OccurrenceFullInfo::*field : kSerialTexts) this->*field = values.takeFirst().toString();
    successLevel = values.takeFirst().toInt();
    return true;
}

SElement IJT::occurrenceList(const char* operation) const {
    SElement section = mDocument->documentElement().firstChildElement(XMLKey::OCCURRENCELIST).toElement();
    if (section.isNull()) _log_assert(kMissingSection, QString::fromLatin1(operation));
    return section;
}

void IJT::addOccurrence(const OccurrenceFullInfo& occurrence) {
    SElement section = occurrenceList("addOccurrence");
    if (section.isNull()) return;
    SElement element = mDocument->createElement(XMLKey::OCCURRENCE, nullptr);
    const QString& type = occurrence.type;
    element.setAttribute(XMLKey::TYPE, type);
    element.setAttribute(XMLKey::TIME, TicketTimeText(occurrence.time));
    element.setAttribute(XMLKey::OCC_MODULE, occurrence.module);
    element.setAttribute(XMLKey::FLOW, occurrence.flowName);
    element.setAttribute(XMLKey::ELEMENT, occurrence.elementName);
    element.setAttribute(XMLKey::ELEMENTID, occurrence.elementId);
    if (type == XMLKey::OCCURRENCEPRODUCED) element.setAttribute(XMLKey::ORIGIN, occurrence.origin);
    if (CarriesOutElement(type)) {
        element.setAttribute(XMLKey::OUTELEMENT, occurrence.outElement);
        element.setAttribute(XMLKey::OCCURRENCECONNECTIONTYPE, occurrence.connectionType);
    }
    // Moved as well as Processed: the reader takes it for both.
    if (CarriesSuccessLevel(type) && occurrence.successLevel != 0)
        element.setAttribute(XMLKey::SUCCESSLEVEL, QString::number(occurrence.successLevel));
    if (type == XMLKey::OCCURRENCEFAILED)
        for (const TextAttribute& attribute : kFailedAttributes)
            element.setAttribute(attribute.name, occurrence.*attribute.field);
    section.appendChild(element);
}

QList<OccurrenceFullInfo> IJT::getOccurrenceList(const QString& type) const {
    SElement section = occurrenceList("getOccurrenceList");
    QList<OccurrenceFullInfo> list;
    if (section.isNull()) return list;
    for (const SNode& element : section.childNodes(XMLKey::OCCURRENCE))
        if (type.isEmpty() || element.attribute(XMLKey::TYPE) == type)
            list.append(OccurrenceFullInfo(element));
    return list;
}

OccurrenceFullInfo IJT::getFirstOccurrence() const {
    SElement section = occurrenceList("getFirstOccurrence");
    if (section.isNull()) return {};
    return OccurrenceFullInfo(section.firstChildElement(XMLKey::OCCURRENCE));
}

OccurrenceFullInfo IJT::takeLastOccurrence() const {
    SElement section = occurrenceList("takeLastOccurrence");
    if (section.isNull()) return {};
    SNode last = section.lastChildElement(XMLKey::OCCURRENCE);
    OccurrenceFullInfo occurrence(last);
    if (!last.isNull()) section.removeAndDeleteChild(last);
    return occurrence;
}

OccurrenceFullInfo IJT::getMostRecentOccurrence(const QString& type) const {
    const QList<OccurrenceFullInfo> list = getOccurrenceList(type);
    if (list.isEmpty()) {
        OccurrenceFullInfo none;
        none.time = QDateTime();
        return none;
    }
    const OccurrenceFullInfo* best = &list.last();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (best->time < it->time) best = &*it;
    return *best;
}

}  // namespace MXCore
