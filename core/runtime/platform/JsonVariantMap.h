#pragma once

#include <QJsonDocument>
#include <QString>
#include <QVariantMap>

#include "core/runtime/VandrelExport.h"

// A map of named values as JSON text and back, for job data handed between
// processes. Text that is not a JSON object gives an empty map.
VANDREL_EXPORT QString variantMapToJson(const QVariantMap& map, QJsonDocument::JsonFormat format);
VANDREL_EXPORT QVariantMap jsonToVariantMap(const QString& text);
