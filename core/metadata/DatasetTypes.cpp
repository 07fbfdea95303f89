/*
 * Maps a model name to its number by exact comparison; 3 stands both for the opaque model and for
 * unknown names, so callers cannot tell the two apart.
 */
#include "core/metadata/DatasetTypes.h"

#include "core/vocabulary/XMLValues.h"

namespace MXCore {

int datasetTypeOfModelName(const QString& modelName) {
    if (modelName == XMLValues::DATASET_MODEL_XML) return 0;
    if (modelName == XMLValues::DATASET_MODEL_JDF) return 1;
    if (modelName == XMLValues::DATASET_MODEL_XMP) return 2;
    if (modelName == XMLValues::DATASET_MODEL_OPAQUE) return 3;
    if (modelName == QLatin1String("KP2")) return 4;
    if (modelName == XMLValues::DATASET_MODEL_JSON) return 5;
    return 3;
}

}  // namespace MXCore
