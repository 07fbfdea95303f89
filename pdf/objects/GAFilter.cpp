#include "pdf/objects/GAFilter.h"

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"

GAFilterImp::~GAFilterImp() = default;

void GAFilterImp::WriteParameters(GADict& params) const { params.RemoveAll(); }
void GAFilterImp::WriteEncodeParameters(GADict& params) const { WriteParameters(params); }
void GAFilterImp::ReadParameters(const GADict&) {}
GAASCIIHexFilterImp* GAFilterImp::AsASCIIHex() { return nullptr; }
GAASCII85FilterImp* GAFilterImp::AsASCII85() { return nullptr; }
GACCITTFilterImp* GAFilterImp::AsCCITTFax() { return nullptr; }
GAFlateFilterImp* GAFilterImp::AsFlate() { return nullptr; }
GADCTFilterImp* GAFilterImp::AsDCT() { return nullptr; }
GAJPXFilterImp* GAFilterImp::AsJPX() { return nullptr; }
GALZWFilterImp* GAFilterImp::AsLZW() { return nullptr; }
GARunLengthFilterImp* GAFilterImp::AsRunLength() { return nullptr; }

int32_t GAFilterDisplayNameId(int32_t kind) {
    if (kind < GAFilterKind::kASCIIHex || kind > GAFilterKind::kUnknown)
        return GAExceptionCode::kFilterNameUnknown;
    return GAExceptionCode::kFilterNameBase + kind;
}
