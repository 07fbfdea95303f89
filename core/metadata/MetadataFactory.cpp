#include "core/metadata/JSONMetadata.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/XMLMetadata.h"
#include "core/metadata/XMPMetadata.h"

namespace MXCore {

Metadata* Metadata::Create(MetadataType type, const QString& path) {
    switch (type) {
        case MetadataType::XML:
            return new XMLMetadata(path);
        case MetadataType::JDF:
            return new JDFMetadata(path);
        case MetadataType::Opaque:
            return new OpaqueMetadata(path);
        case MetadataType::JSON:
            return new JSONMetadata(path);
        case MetadataType::XMP:
            return new XMPMetadata(path);
        case MetadataType::Certification:
            // Certification data is made by its own constructor.
            return nullptr;
    }
    return nullptr;
}

}  // namespace MXCore
