#include "core/variables/DataSourceFields.h"

#include <QSet>

#include "core/fields/FieldValues.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"

namespace {

namespace Values = MarloxSupportCommon::FieldValues;

const QString kTagTemplate = QStringLiteral("DataSource_%1");
const QString kExpectedType = QStringLiteral("Invalid database properties description; expected '%1' type");

}  // namespace

DataSourceFields::DataSourceFields() { SetType(Values::EDITOR_DBCONNECTIONS); }

DataSourceFields::DataSourceFields(const QString& text) : MarloxFields(text) {
    if (GetType() != Values::EDITOR_DBCONNECTIONS)
        mErrorText = kExpectedType.arg(Values::EDITOR_DBCONNECTIONS);
}

bool DataSourceFields::IsValid() const {
    return MarloxFields::IsValid() && GetType() == Values::EDITOR_DBCONNECTIONS;
}

MarloxSupportCommon::XmlField DataSourceFields::createDataSourceField(const QString& name) {
    MarloxSupportCommon::XmlField field = CreateField(GenerateTagKey(name));
    field.SetAttribute(MXCore::XMLKey::DB_NAME, name);
    field.SetAttribute(MXCore::XMLKey::DB_QUERYCODEC, MXCore::XMLValues::NONE);
    field.SetAttribute(MXCore::XMLKey::DB_DATACODEC, MXCore::XMLValues::NONE);
    return field;
}

QString DataSourceFields::GenerateTagKey(const QString&) {
    QSet<QString> taken;
    for (const MarloxSupportCommon::XmlField& field : GetFields()) taken.insert(field.GetTagName());
    // Ends after at most one number more than the description has fields.
    for (;;) {
        const QString tag = kTagTemplate.arg(mNextNumber++);
        if (!taken.contains(tag)) return tag;
    }
}
