/*
 * Flattens a job's values into a list of variants and reads them back from the front of such a
 * list. Both directions rely on the same positions: flag, JSON and count at 0 to 2, three items
 * per dataset from 3 on, then the host number and the state time. With two datasets that makes 11
 * items, the datasets at 3 and 6, the host at 9 and the time at 10, so a change to one method
 * needs the matching change in the other.
 */
#include "core/xml/JobTicketData.h"

#include "core/runtime/platform/JsonVariantMap.h"

const QString JobTicketData::cUserNamePrivateDataTag = QStringLiteral("OrvantaMarlox.userName");
const QString JobTicketData::cUserFullNamePrivateDataTag = QStringLiteral("OrvantaMarlox.userFullName");
const QString JobTicketData::cUserEmailPrivateDataTag = QStringLiteral("OrvantaMarlox.userEmail");
const QString JobTicketData::cEmailAddressesPrivateDataTag = QStringLiteral("OrvantaMarlox.emailAddresses");
const QString JobTicketData::cEmailBodyPrivateDataTag = QStringLiteral("OrvantaMarlox.emailBody");
const QString JobTicketData::cOriginPrivateDataTag = QStringLiteral("OrvantaMarlox.origin");
const QString JobTicketData::cSubmittedToPrivateDataTag = QStringLiteral("OrvantaMarlox.submittedTo");
const QString JobTicketData::cInitiatedPrivateDataTag = QStringLiteral("OrvantaMarlox.initiated");
const QString JobTicketData::cHierarchyPrivateDataTag = QStringLiteral("OrvantaMarlox.hierarchy");
const QString JobTicketData::cStatePrivateDataTag = QStringLiteral("OrvantaMarlox.state");

QList<QVariant> JobTicketData::serialize() const {
    QList<QVariant> values;
    values.reserve(5 + 3 * datasets.size());
    values.append(modified);
    values.append(variantMapToJson(privateData, QJsonDocument::Compact));
    values.append(qint64(datasets.size()));
    for (auto it = datasets.constBegin(); it != datasets.constEnd(); ++it) {
        values.append(it.key());
        values.append(qint32(it.value().model));
        values.append(it.value().fileName);
    }
    values.append(hostNumber ? QVariant(quint64(*hostNumber)) : QVariant());
    values.append(stateTime ? QVariant(*stateTime) : QVariant());
    return values;
}

bool JobTicketData::deserialize(QList<QVariant>& values) {
    if (values.size() < 5) return false;
    bool ok = false;
    const quint32 count = values[2].toUInt(&ok);
    const quint32 n = ok ? count : 0;
    // Counted in 64 bits: 5 + 3n never wraps.
    const qint64 needed = 5 + 3 * qint64(n);
    // Tested before anything is assigned, which is what leaves the object and the list untouched
    // on failure.
    if (values.size() < needed) return false;

    modified = values[0].toBool();
    privateData = jsonToVariantMap(values[1].toString());
    for (quint32 i = 0; i < n; ++i) {
        const qsizetype at = 3 + 3 * qsizetype(i);
        DatasetEntry entry;
        const int model = values[at + 1].toInt();
        // A number outside 0 to 5 becomes Opaque instead of being cast to the enum unchecked.
        entry.model = model >= 0 && model <= 5 ? MXCore::MetadataType(model) : MXCore::MetadataType::Opaque;
        entry.fileName = values[at + 2].toString();
        datasets.insert(values[at].toString(), entry);
    }
    const QVariant& host = values[needed - 2];
    const quint64 number = host.toULongLong(&ok);
    hostNumber = host.isValid() && ok ? std::optional<quint64>(number) : std::nullopt;
    const QVariant& time = values[needed - 1];
    stateTime = time.isNull() ? std::nullopt : std::optional<QDateTime>(time.toDateTime());
    // host and time refer to items of the list, so the erase has to come after their last use.
    values.erase(values.begin(), values.begin() + needed);
    return true;
}
