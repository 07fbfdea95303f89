#pragma once

#include <QString>

#include "core/fields/MarloxFields.h"
#include "core/runtime/VandrelExport.h"

// The database data sources: a field description of type "dbconnections"
// with one field "DataSource_<n>" a source, whose attributes name the source
// and its query and data codecs.
class VANDREL_EXPORT DataSourceFields : public MarloxSupportCommon::MarloxFields {
public:
    DataSourceFields();
    // A description of another type is not valid.
    explicit DataSourceFields(const QString& text);

    // A root and the type "dbconnections".
    bool IsValid() const override;

    // A new source field under a fresh tag, with both codecs "None".
    MarloxSupportCommon::XmlField createDataSourceField(const QString& name);
    // The next "DataSource_<n>" that no field has; the numbers tried are not
    // tried again by this object. The name plays no part.
    QString GenerateTagKey(const QString& name);

private:
    quint64 mNextNumber = 1;
};
