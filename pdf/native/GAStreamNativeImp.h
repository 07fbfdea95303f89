#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAStream.h"

class GANativeObjectFactory;
class GPartialInStream;

// A stream of a file-backed document. Its dictionary is a direct
// file-backed dictionary bound to the stream's key; its data stays where it
// lies: a window on the document's file, on its temporary store (new or
// replaced data), a file of its own (F), or another stream whose data it
// borrows (a clone) until one of them gets new data. Data of an encrypted
// document is deciphered as it is read; writing enciphers it with the
// output's cipher and keeps Length right.
class GAStreamNativeImp final : public GAStreamImp, public GAObjectNativeImp {
public:
    // Direct, over window (taken over; may be null for no data).
    GAStreamNativeImp(const GADict& dict, std::unique_ptr<GPartialInStream> window);
    // Indirect with the key id; the dictionary is bound to it.
    GAStreamNativeImp(const GAObjectID& id, const GADict& dict, std::unique_ptr<GPartialInStream> window);
    // Indirect, reading the data of holder.
    GAStreamNativeImp(const GAObjectID& id, const GADict& dict, GAStreamNativeImp* holder);
    ~GAStreamNativeImp() override;

    // New data: the window is taken over, the data length forgotten, the
    // borrowed data (if any) dropped.
    void SetSource(std::unique_ptr<GPartialInStream> window);
    // Reads from now on where other reads (the same object in a file written
    // since); other is left without data.
    void TakeDataOf(GAStreamNativeImp& other);
    // The stream whose data this one reads: the end of the holder chain.
    GAStreamNativeImp* GetDataHolder();
    // The documents of this stream and of every stream on its holder chain,
    // this one's first (a document may come more than once).
    void GetChainDocuments(GArray<const GAObjectImp*>& out);
    bool HasDataHolder() const { return holder.Get() != nullptr; }
    // The streams reading this one's data (not counted).
    void GetBorrowers(GArray<GAStreamNativeImp*>& out) const;
    // The bytes as stored (deciphered when the document is encrypted, not
    // decoded); for F, the external file's bytes.
    std::unique_ptr<GInStream> OpenRawData();
    // The same, but for F only what the stream itself holds: what hashing
    // and writing read.
    std::unique_ptr<GInStream> OpenStoredBytes();
    // The data length: Length until the data is known otherwise.
    int64_t GetDataLength();
    // Data that lies in the file where it was read: when the data length is
    // first taken, a Length that falls short of "endstream" gives way to it.
    void CheckLengthOnRead() { checkLength = true; }

    // GAStreamImp.
    GADict GetDict() override { return dictionary; }
    void GetData(GBuffer& out) override;
    GAObjectImp* GetObject() override { return this; }
    std::unique_ptr<GInStream> GetInStream(bool decoded) override;
    void GetFilters(GArray<GAFilter>& out) override;
    void SetData(GInStream& source, const GArray<GAFilter>& filters, bool alreadyEncoded) override;

    // GAObjectImp.
    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    // Streams stay in their document: GAExWrongObjectType.
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    GAObjectType GetType() const override { return kGAStreamType; }
    // Never in an object stream.
    void SetCompressed(bool) override {}
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    // MurmurHash2 of up to 1,024 bytes of the stored data.
    uint32_t Hash(GAObjectHasher& hasher) override;
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;
    GAStreamImp* AsStream() override { return this; }
    // A stream is its dictionary plus data: GADict over a stream reaches the
    // dictionary, as readers of loaded objects (object streams, trailers of
    // cross-reference streams) expect.
    GADictImp* AsDict() override;

    // GAObjectNativeImp.
    void DropContents() override;
    void SetObjectKey(const GAObjectID& id) override;
    bool IsUnreferenced() const override;
    bool IsSwappable() const override;
    void SetDocument(GANativeDocument* document) override;
    // The data is deciphered from now on (not with an Identity crypt filter
    // nor for F); the dictionary's strings are deciphered.
    void Decrypt(const GANativeCipher& cipher) override;
    void Renumber(const GANativeRenumbering& numbers) override;
    void AccumulateHash(GAHashContext& context) override;
    // The dictionary, "\rstream\n", the data (enciphered with a stream
    // cipher), "\rendstream"; Length follows the data written.
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                       const GANativeCipher* cipher) override;

private:
    GAObjectNativeImp* DictNative() const;
    GANativeObjectFactory& Factory() const;
    void BindDictionary();
    void DropHolder();
    // The window on the data, limited to the data length, with its bytes
    // deciphered when they are to be.
    std::unique_ptr<GInStream> OpenOwnRawData();
    void PutLength(int64_t value);

    GADict dictionary;
    std::unique_ptr<GPartialInStream> source;
    int64_t dataLength = -1;
    // Deciphered when read: the document is encrypted.
    bool decipher = false;
    bool checkLength = false;
    GRef<GAStreamNativeImp> holder;
    GSet<GAStreamNativeImp*> borrowers;
};
