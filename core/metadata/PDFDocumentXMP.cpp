#include "core/metadata/PDFDocumentXMP.h"

#include <QString>

#include "base/core/GBuffer.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOXMPMetadata.h"

namespace MXCore {

GXmpMeta* getXMPfromGODocument(GODocument* document) {
    GOXMPMetadata* metadata = document->GetXMPMetadata(true);
    return metadata == nullptr ? nullptr : &metadata->GetMeta();
}

bool extractXMPfromGODocument(GODocument* document, GBuffer& packet) {
    if (document == nullptr) {
        _log_assert(QStringLiteral("PDF error: GODocument pointer is null"),
                    QStringLiteral("extractXMPfromGODocument"));
        return false;
    }
    GOXMPMetadata* metadata = document->GetXMPMetadata(false);
    if (metadata == nullptr) return false;
    metadata->Serialize(packet);
    return true;
}

void putXMPintoGODocument(const std::string& packet, GODocument* document) {
    if (document == nullptr) {
        _log_assert(QStringLiteral("PDF error: GODocument pointer is null"),
                    QStringLiteral("putXMPintoGODocument"));
        return;
    }
    GOXMPMetadata* metadata = document->GetXMPMetadata(true);
    if (metadata == nullptr) {
        _log_assert(QStringLiteral("PDF error: GOXMPMetadata pointer is null"),
                    QStringLiteral("putXMPintoGODocument"));
        return;
    }
    metadata->SetPacket(GBuffer(packet.c_str()));
}

}  // namespace MXCore
