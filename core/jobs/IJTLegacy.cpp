// The upgrade of tickets written before version 4: the job data they kept
// moves into the job data record and leaves the document.
#include "core/jobs/IJT.h"
#include "core/metadata/DatasetTypes.h"
#include "core/runtime/services/BaseMetadataManager.h"
#include "core/vocabulary/XMLKey.h"
#include "core/xml/JobTicketData.h"
#include "core/xml/SDocument.h"

namespace MXCore {

namespace {

constexpr unsigned kCurrentVersion = 4;

// Keys under which the system keeps its own values; an old ticket's user
// data may not set them.
const QString kReservedKeyPrefix = QStringLiteral("OrvantaMarlox.");

unsigned TicketVersion(const SElement& root) {
    bool ok = false;
    const unsigned version = root.attribute(XMLKey::IJTVERSION).toUInt(&ok, 10);
    return ok ? version : 0;
}

// "yyyy-MM-ddThh:mm:ss.zzzZ", as UTC; invalid when it does not parse. Date
// and clock are read apart, so that no local-time gap can void the stamp.
QDateTime LegacyStateTime(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = text.size() > 10 && text.at(10) == u'T'
                           ? QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss.zzz'Z'"))
                           : QTime();
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// Takes the child out of the document and frees it.
void Drop(SNode& parent, SNode& child) { parent.removeAndDeleteChild(child); }

}  // namespace

bool IJT::removeObsoleteData(JobTicketData& data, bool& changed) {
    changed = false;
    SElement root = mDocument->documentElement();
    const unsigned version = TicketVersion(root);
    // A newer format is not ours to relabel.
    if (version >= kCurrentVersion) {
        data.modified = false;
        return false;
    }
    root.setAttribute(XMLKey::IJTVERSION, QString::number(kCurrentVersion));
    changed = true;

    QVariantMap& values = data.privateData;
    bool moved = false;
    SElement section = master(nullptr);

    if (!section.isNull()) {
        SNode state = section.firstChildElement(XMLKey::JOBSTATE);
        if (!state.isNull()) {
            values.insert(JobTicketData::cStatePrivateDataTag, state.value());
            data.stateTime = LegacyStateTime(state.attribute(XMLKey::TIMESTAMP));
            Drop(section, state);
            moved = true;
        }
    }

    if (version <= 2) {
        const OccurrenceFullInfo first = getFirstOccurrence();
        if (first.type == XMLKey::OCCURRENCEDETECTED || first.type == XMLKey::OCCURRENCEPRODUCED) {
            values.insert(JobTicketData::cInitiatedPrivateDataTag, first.time.toString(Qt::ISODate));
            moved = true;
        }
    }

    if (version > 1) {
        data.modified = moved;
        return moved;
    }

    SNode userData = root.firstChildElement(XMLKey::USERDATA);
    if (!userData.isNull()) {
        for (const SNode& entry : userData.elementsByTagName(XMLKey::USERDATAELEM)) {
            const QString key = entry.attribute(XMLKey::USERDATAKEY);
            if (key.startsWith(kReservedKeyPrefix)) continue;
            values.insert(key, entry.firstChild().value());
        }
        Drop(root, userData);
        moved = true;
    }

    if (!section.isNull()) {
        SNode submit = section.firstChildElement(XMLKey::SUBMITINFO);
        if (!submit.isNull()) {
            values.insert(JobTicketData::cUserNamePrivateDataTag, submit.attribute(XMLKey::USERNAME));
            values.insert(JobTicketData::cUserFullNamePrivateDataTag, submit.attribute(XMLKey::USERFULLNAME));
            values.insert(JobTicketData::cUserEmailPrivateDataTag, submit.attribute(XMLKey::USEREMAIL));
            Drop(section, submit);
            moved = true;
        }
        SNode location = section.firstChildElement(XMLKey::LOCATIONPATH);
        if (!location.isNull()) {
            values.insert(JobTicketData::cHierarchyPrivateDataTag,
                          location.value().split(u'/', Qt::SkipEmptyParts));
            Drop(section, location);
            moved = true;
        }
    }

    SNode metadata = root.firstChildElement(XMLKey::METADATA);
    if (!metadata.isNull()) {
        QStringList addresses;
        QString body;
        bool read = false;
        for (const SNode& email : metadata.elementsByTagName(XMLKey::METADATAEMAIL)) {
            read = true;
            for (const QString& part :
                 email.attribute(XMLKey::METADATAEMAILTO).split(u';', Qt::SkipEmptyParts))
                addresses.append(part.trimmed());
            if (!body.isEmpty()) body += u'\n';
            body += email.value();
        }
        addresses.removeDuplicates();
        if (!addresses.isEmpty()) values.insert(JobTicketData::cEmailAddressesPrivateDataTag, addresses);
        if (!body.isEmpty()) values.insert(JobTicketData::cEmailBodyPrivateDataTag, body);
        Drop(root, metadata);
        moved |= read;
    }

    const OccurrenceFullInfo produced = getMostRecentOccurrence(XMLKey::OCCURRENCEPRODUCED);
    if (!produced.type.isEmpty()) {
        values.insert(JobTicketData::cOriginPrivateDataTag, produced.origin);
        moved = true;
    }

    SNode datasets = root.firstChildElement(XMLKey::DATASETS);
    if (!datasets.isNull()) {
        for (const SNode& entry : datasets.elementsByTagName(XMLKey::DATASETENTRY)) {
            JobTicketData::DatasetEntry dataset;
            dataset.model = static_cast<MetadataType>(datasetTypeOfModelName(entry.attribute(XMLKey::TYPE)));
            dataset.fileName = entry.attribute(XMLKey::FILENAME);
            data.datasets.insert(entry.attribute(XMLKey::DATASETNAME), dataset);
        }
        Drop(root, datasets);
        moved = true;
    }

    data.modified = moved;
    return moved;
}

}  // namespace MXCore
