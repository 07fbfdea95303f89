#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/services/BaseMetadataManager.h"

// The values of a job that travel with it between the server's processes
// and that the job ticket's document no longer keeps, with their flat form:
// 5 + 3n variants for n datasets.
class VANDREL_EXPORT JobTicketData {
public:
    struct DatasetEntry {
        MXCore::MetadataType model = MXCore::MetadataType::Opaque;
        QString fileName;
    };

    // Keys of the private data that the system itself uses.
    static const QString cUserNamePrivateDataTag;
    static const QString cUserFullNamePrivateDataTag;
    static const QString cUserEmailPrivateDataTag;
    static const QString cEmailAddressesPrivateDataTag;
    static const QString cEmailBodyPrivateDataTag;
    static const QString cOriginPrivateDataTag;
    static const QString cSubmittedToPrivateDataTag;
    static const QString cInitiatedPrivateDataTag;
    static const QString cHierarchyPrivateDataTag;
    static const QString cStatePrivateDataTag;

    // The flag, the private data as compact JSON, the dataset count, each
    // dataset's name, model number and file name, then the host number and
    // the state time (invalid variants when empty).
    QList<QVariant> serialize() const;
    // Reads that form from the front of the list and removes what it read;
    // later items stay. A list shorter than the form changes neither the
    // list nor this object and answers false.
    bool deserialize(QList<QVariant>& values);

    bool modified = false;
    QVariantMap privateData;
    QHash<QString, DatasetEntry> datasets;
    std::optional<quint64> hostNumber;
    std::optional<QDateTime> stateTime;
};
