#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAObjectID.h"

class GAObjectLoader;
class GAStdSecurityHandler;
class GAXRefOriginal;
class GANativeRecoveryScanner;

// The object factory of a file-backed document: new objects live in memory,
// the file's objects come from the loader over the document's
// cross-reference. The loader keeps what it loaded until Close.
class GANativeObjectFactory final : public GAObjectFactory {
public:
    // Neither table nor scanner is owned; the scanner may be null. An
    // encrypted file's security handler is opened with the password (its
    // errors, 1000123 for a wrong password, pass on).
    GANativeObjectFactory(GADocImp* document, GAXRefOriginal& xref, GANativeRecoveryScanner* scanner,
                          bool writable, const GBuffer& password);
    ~GANativeObjectFactory() override;

    GAArrayImp* CreateArray(GAObjectStorage storage) override;
    GAArrayIteratorImp* NewArrayIterator(GAArrayImp* array, bool backward) override;
    GABoolImp* CreateBool(bool value, GAObjectStorage storage) override;
    GADictImp* CreateDict(GAObjectStorage storage) override;
    GADictIteratorImp* NewDictIterator(GADictImp* dict) override;
    GANameImp* CreateName(const GBuffer& bytes, GAObjectStorage storage) override;
    GANullImp* GetNull() override;
    GANumberImp* CreateNumber(GAObjectStorage storage, double value) override;
    GAStringImp* CreateString(const GBuffer& bytes, GAObjectStorage storage) override;
    // Streams are read from the file only; creating one throws 1000104.
    GAStreamImp* CreateStream(const GAObject& dict, GInStream& source, bool alreadyEncoded,
                              const GArray<GAFilter>& filters) override;
    GAStreamImp* CreateExternalStream(const GAObject& dict, const GPathName& file,
                                      const GArray<GAFilter>& filters) override;
    GAObject FindEquivalentObject(const GAObject& object) override;
    // 1000107 for an object the file does not hold in use.
    int64_t GetByteOffset(int32_t number, int32_t generation) override;
    // Drops every loaded object.
    void Close() override;
    // The null object for an id the file does not hold; 1000110 when the
    // object cannot be read.
    GAObject GetIndirectObject(int32_t number, int32_t generation) override;
    void GetRevisionXRefs(GArray<GAXRef*>& out) override;

    // The object a reference names, else the object itself.
    GAObject Resolve(const GAObject& object);
    // The decoded (and deciphered) data of a stream object, owned by the
    // caller; 1000110 when the object is no stream.
    GInStream* OpenStream(const GAObjectID& id);
    // Null for a file without encryption.
    const GAStdSecurityHandler* GetSecurityHandler() const { return security.get(); }
    // Builds the security handler again with another password.
    void SetPassword(const GBuffer& password);
    // Where a loaded stream's data starts in the file, or -1.
    int64_t GetStreamDataOffset(const GAObjectID& id) const;
    GAXRefOriginal& GetXRef() const { return xref; }
    int32_t GetLoadedCount() const;

private:
    void CheckWritable() const;

    void NewLoader();

    GAXRefOriginal& xref;
    GANativeRecoveryScanner* scanner;
    GBuffer password;
    std::unique_ptr<GAObjectLoader> loader;
    std::unique_ptr<GAStdSecurityHandler> security;
    bool writable;
};
