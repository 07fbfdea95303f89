#include "pdf/file/GAOpenEncryption.h"

#include "base/core/GName.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GAString.h"

std::unique_ptr<GAStdSecurityHandler> GAOpenEncryption(const GADict& trailer, GAObjectLoader& loader,
                                                       const GBuffer& password) {
    static const GName kEncrypt("Encrypt"), kId("ID");
    if (!trailer.IsValid()) return nullptr;
    GAObject encrypt = trailer.Get(kEncrypt);
    if (!encrypt.IsValid() || encrypt.GetType() == kGANullType) return nullptr;
    GAObjectID encryptId;
    if (encrypt.GetType() == kGAReferenceType) {
        encryptId = static_cast<GANativeIndirectReference*>(encrypt.GetImp())->GetTarget();
        // Loaded before a handler is installed: it is never deciphered.
        encrypt = loader.Load(encryptId);
    }
    GAEncryptValues values;
    GBuffer fileId;
    try {
        // A reference to nothing reads as no dictionary.
        if (!encrypt.IsValid() || encrypt.GetType() != kGADictType) throw GAExWrongObjectType();
        GAStdSecurityHandler::ReadEncryptDict(GADict(encrypt), values);
        GAObject id = trailer.Get(kId);
        if (id.IsValid() && id.GetType() != kGANullType) {
            GAObject first = GAArray(id).Get(0);
            if (first.GetType() != kGANullType) GAString(first).GetBytes(fileId);
        }
    } catch (const GAExWrongObjectType&) {
        throw GAExLowLevel(GAExceptionCode::kEncryptionTrailer);
    }
    auto handler = std::make_unique<GAStdSecurityHandler>(values, fileId, password);
    loader.SetSecurityHandler(handler.get(), encryptId);
    return handler;
}
