#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The dataset type number of a dataset model name, compared exactly: "XML"
// 0, "JDF" 1, "XMP" 2, "Opaque" 3, "KP2" 4, "JSON" 5; any other text 3.
VANDREL_EXPORT int datasetTypeOfModelName(const QString& modelName);

}  // namespace MXCore
