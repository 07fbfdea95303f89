/*
 * Opens the security handler for a trailer and decides, object by object, whether what was read
 * must be deciphered. Open has to run first: it notes the id of the Encrypt dictionary and sets up
 * the handler and the cipher that wraps it. NeedsDecryption then combines that id, the handler's
 * metadata setting and the table's list of cross-reference streams.
 */
#include "pdf/native/GANativeObjectSecurity.h"

#include "base/core/GName.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenEncryption.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANativeInterfaces.h"

namespace {

// Keeps only number and generation, so that comparisons rest on these two alone.
GAObjectID Plain(const GAObjectID& id) { return GAObjectID(id.GetNumber(), id.generation); }

// The standard security handler as the objects' cipher.
class HandlerCipher final : public GANativeCipher {
public:
    // Only a reference is kept, so the handler must outlive this cipher.
    explicit HandlerCipher(const GAStdSecurityHandler& h) : handler(h) {}
    void DecryptString(GBuffer& bytes, int32_t number, int32_t generation) const override {
        handler.DecryptString(bytes, number, generation);
    }
    void EncryptString(GBuffer& bytes, int32_t number, int32_t generation) const override {
        handler.EncryptString(bytes, number, generation);
    }

private:
    const GAStdSecurityHandler& handler;
};

// Judges by content: true only for a dictionary whose Type is the name XRef.
bool IsXRefTyped(GAObjectImp* object) {
    static const GName kType("Type");
    if (!object || object->GetType() != kGADictType) return false;
    GAObject type = GADict(GAObject(object)).Get(kType);
    return type.GetType() == kGANameType && GAName(type) == "XRef";
}

}  // namespace

GANativeObjectSecurity::GANativeObjectSecurity(GAXRef& xref, GANativeRecoveryScanner* recovery,
                                               const GBuffer& filePassword)
    : table(xref), scanner(recovery), password(filePassword) {}

GANativeObjectSecurity::~GANativeObjectSecurity() { Reset(); }

// Users go before what they use: the loader and the cipher refer to the handler, so it is deleted
// after them.
void GANativeObjectSecurity::Reset() {
    plainLoader.reset();
    cipher.reset();
    handler.reset();
    encryptId = GAObjectID();
}

void GANativeObjectSecurity::Open(const GADict& trailer) {
    // The old state goes first, so if opening throws, GetHandler and GetCipher return null rather
    // than the previous handler.
    Reset();
    plainLoader = std::make_unique<GAObjectLoader>(table.GetOriginal(), scanner);
    if (!trailer.IsValid()) return;
    static const GName kEncrypt("Encrypt");
    GAObject encrypt = trailer.Get(kEncrypt);
    // Only an indirect Encrypt has an id of its own to exempt. A direct one leaves encryptId null,
    // which NeedsDecryption checks for.
    if (encrypt.GetType() == kGAReferenceType)
        encryptId = static_cast<GANativeIndirectReference*>(encrypt.GetImp())->GetTarget();
    handler = GAOpenEncryption(trailer, *plainLoader, password.bytes);
    if (handler) cipher = std::make_unique<HandlerCipher>(*handler);
}

bool GANativeObjectSecurity::NeedsDecryption(const GAObjectImp* object, const GAObjectID& id,
                                             const GADict& trailer, GANativeObjectFactory& factory) {
    if (!encryptId.IsNull() && Plain(id) == encryptId) return false;
    // Metadata is looked at only when the handler, of version 4 or later, says it is not
    // encrypted.
    if (handler && handler->GetVersion() >= 4 && !handler->GetEncryptMetadata()) {
        static const GName kRoot("Root");
        static const GName kMetadata("Metadata");
        GAObject root = factory.Resolve(trailer.Get(kRoot));
        if (root.GetType() == kGADictType) {
            // Read as stored: the catalog's entry names the object.
            const auto* dict = dynamic_cast<const GADictNativeImp*>(root.GetImp());
            const int32_t slot = dict ? dict->GetEntries().FindSlot(kMetadata) : -1;
            // With a stored entry of 12 0 R, object 12 is left as it is. Only the number is
            // compared, not the generation.
            if (slot >= 0) {
                const GAObjectImp* raw = dict->GetEntries().GetValueAt(slot).Get();
                if (raw && raw->GetType() == kGAReferenceType &&
                    static_cast<const GANativeIndirectReference*>(raw)->GetTarget().GetNumber() ==
                        id.GetNumber())
                    return false;
            }
        }
    }
    // The list is fetched by the first call that gets this far and reused by later ones.
    if (!xrefStreamIds) {
        xrefStreamIds = std::make_unique<GArray<GAObjectID>>();
        table.GetXRefStreamIds(*xrefStreamIds);
    }
    for (const GAObjectID& x : *xrefStreamIds)
        if (x == Plain(id)) return false;
    // The last test catches a cross-reference stream that the table's list does not name.
    return !IsXRefTyped(const_cast<GAObjectImp*>(object));
}
