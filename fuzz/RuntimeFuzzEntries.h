#pragma once

// The bodies of the fuzz targets of the runtime layer, shared with the test
// that replays their seeds. Each answers false when an invariant breaks.

#include <QString>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

#include "core/runtime/platform/JsonVariantMap.h"

namespace vandrelfuzz {

// Job data read from JSON text: whatever the text, the map written again and
// read back is the same map, in both formats.
inline bool FuzzJsonVariantMap(const uint8_t* data, size_t size) {
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QVariantMap map = jsonToVariantMap(text);
    for (QJsonDocument::JsonFormat format : {QJsonDocument::Compact, QJsonDocument::Indented}) {
        QString written = variantMapToJson(map, format);
        if (written.isEmpty()) return false;
        if (jsonToVariantMap(written) != map) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
