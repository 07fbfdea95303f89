#include "pdf/color/GODigitalSignatureSupport.h"

#include "pdf/document/GOObjectImpFactory.h"

bool GODigitalSignatureSupport::HasSignatures(GODocument& document) {
    return GODigitalSignatureSupportImp::HasSignatures(document);
}

void GODigitalSignatureSupport::AddSignatureField(const GADoc& doc, const GString& name, uint32_t pageIndex,
                                                  const std::array<int32_t, 4>& rect,
                                                  const GAObject& appearance) {
    GOObjectImpFactory::GetInstance()->GetDigitalSignatureSupport()->AddSignatureField(doc, name, pageIndex,
                                                                                       rect, appearance);
}

void GODigitalSignatureSupport::RemoveSignatureField(const GADoc& doc, const GString& name) {
    GOObjectImpFactory::GetInstance()->GetDigitalSignatureSupport()->RemoveSignatureField(doc, name);
}
