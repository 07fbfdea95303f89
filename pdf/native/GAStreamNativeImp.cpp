/*
 * Reads, clones, hashes and writes a PDF stream whose bytes stay where they lie until they are
 * asked for. Reading goes to the end of the holder chain, and the stream found there opens the
 * bytes with its own dictionary, key and decipher flag. dataLength is taken from Length and kept
 * until the source is replaced, so writing can set Length to the size it puts out without changing
 * how much of the window is read. Key, document, renumbering and string deciphering are passed on
 * to the dictionary.
 */
#include "pdf/native/GAStreamNativeImp.h"

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStdNativeCipher.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAScalarNativeImp.h"
#include "pdf/objects/GATraversalStep.h"

namespace {

struct Keys {
    GName length{"Length"};
};

const Keys& K() {
    // Built on the first call, so the name does not depend on the order in which static objects
    // are initialized.
    static const Keys keys;
    return keys;
}

// Hashing reads the raw data in pieces of this size.
constexpr int32_t kHashChunk = 1048576;

}  // namespace

// The dictionary is bound to no key here; SetObjectKey passes one on if the stream gets it later.
GAStreamNativeImp::GAStreamNativeImp(const GADict& dict, std::unique_ptr<GPartialInStream> window)
    : GAObjectNativeImp(GAObjectID(kDirectBit, 0)), dictionary(dict), source(std::move(window)) {}

GAStreamNativeImp::GAStreamNativeImp(const GAObjectID& id, const GADict& dict,
                                     std::unique_ptr<GPartialInStream> window)
    : GAObjectNativeImp(id), dictionary(dict), source(std::move(window)) {
    BindDictionary();
}

GAStreamNativeImp::GAStreamNativeImp(const GAObjectID& id, const GADict& dict, GAStreamNativeImp* from)
    : GAObjectNativeImp(id), dictionary(dict), holder(from) {
    BindDictionary();
    // The entry is a bare pointer, while holder is a counted reference: the holder outlives its
    // borrowers, and DropHolder takes the entry out before this stream goes.
    if (holder) holder->borrowers.Insert(this);
}

GAStreamNativeImp::~GAStreamNativeImp() {
    DropHolder();
    // Borrowers hold a reference, so none is left; a stale entry is harmless.
}

void GAStreamNativeImp::BindDictionary() {
    GAObjectNativeImp* dict = DictNative();
    if (!dict) return;
    dict->PrepareForContainer(GetObjectID());
    dict->SetParentKey(GetObjectID());
}

// Null for an empty dictionary handle; callers then leave out the dictionary's part of their work.
GAObjectNativeImp* GAStreamNativeImp::DictNative() const {
    return dictionary.IsValid() ? GAObjectNativeImp::From(dictionary.GetImp()) : nullptr;
}

GANativeObjectFactory& GAStreamNativeImp::Factory() const {
    auto* factory = dynamic_cast<GANativeObjectFactory*>(&GetNativeFactory());
    if (!factory) throw GAExLowLevelNative(GAExceptionCode::kNoDocument);
    return *factory;
}

void GAStreamNativeImp::DropHolder() {
    if (!holder) return;
    // Must come before the reference is released, which may destroy the holder together with its
    // set.
    holder->borrowers.Remove(this);
    holder = GRef<GAStreamNativeImp>();
}

void GAStreamNativeImp::SetSource(std::unique_ptr<GPartialInStream> window) {
    source = std::move(window);
    // -1 stands for unknown: the next GetDataLength reads Length again.
    dataLength = -1;
    checkLength = false;
    // New data is never enciphered: it lies in the temporary store.
    decipher = false;
    DropHolder();
}

void GAStreamNativeImp::TakeDataOf(GAStreamNativeImp& other) {
    // Comes first because SetSource clears both flags. They are then taken from other, since its
    // bytes may still be enciphered or need their length checked. dataLength stays unknown and is
    // read from this stream's own dictionary.
    SetSource(std::move(other.source));
    checkLength = other.checkLength;
    decipher = other.decipher;
}

// A clone of a clone ends at the stream that borrows from nobody; a stream without a holder
// returns itself.
GAStreamNativeImp* GAStreamNativeImp::GetDataHolder() {
    GAStreamNativeImp* at = this;
    while (at->holder) at = at->holder.Get();
    return at;
}

void GAStreamNativeImp::GetChainDocuments(GArray<const GAObjectImp*>& out) {
    out.SetSize(0);
    for (GAStreamNativeImp* at = this; at; at = at->holder.Get()) {
        GANativeDocument* document = at->GetNativeDocument();
        if (document) out.Append(document->GetDocumentObject());
    }
}

void GAStreamNativeImp::GetBorrowers(GArray<GAStreamNativeImp*>& out) const {
    // The result is a copy of the set, so a caller can make borrowers drop their holder while
    // walking it.
    out.SetSize(0);
    borrowers.ForEach([&](GAStreamNativeImp* const& borrower) { out.Append(borrower); });
}

// A missing Length, or one that is not a number, gives 0. A negative one does too, because values
// below 0 mark the length as unknown: Length -5 becomes 0.
int64_t GAStreamNativeImp::GetDataLength() {
    if (dataLength < 0) {
        GAObject length = dictionary.IsValid() ? dictionary.Get(K().length) : GAObject();
        dataLength = length.IsValid() && length.GetType() == kGANumberType ? GANumber(length).GetInt64() : 0;
        if (dataLength < 0) dataLength = 0;
        // The clamped length goes to the factory and its answer is kept instead. With F the data
        // does not lie in the window, so there is nothing to check.
        if (checkLength && !GAHasExternalData(dictionary))
            dataLength = Factory().CheckStreamDataLength(GetObjectID(), dataLength);
    }
    return dataLength;
}

std::unique_ptr<GInStream> GAStreamNativeImp::OpenOwnRawData() {
    if (GAHasExternalData(dictionary)) {
        GANativeObjectFactory& factory = Factory();
        return GAOpenExternalStreamData(factory.GetXRef().GetOriginal().GetFile()->GetPathName(), dictionary,
                                        factory.GetExternalStreamPolicy());
    }
    if (!source) return std::make_unique<GMemoryInStream>(new GBuffer);
    // The limit is set before cloning so that the clone ends where the data ends. Each caller
    // reads a clone of its own and does not move the position of another.
    source->SetLength(GetDataLength());
    std::unique_ptr<GInStream> raw = source->Clone();
    if (!raw) throw GAExLowLevelNative(GAExceptionCode::kParserError);
    raw->Reset();
    if (!decipher) return raw;
    const GAStdSecurityHandler* handler = Factory().GetSecurityHandler();
    if (!handler) return raw;
    // Number and generation are those of the stream that holds the data. Borrowed data must
    // therefore be opened on the holder, as OpenRawData does; the borrower's key would decipher it
    // wrongly.
    std::unique_ptr<GInStream> plain =
        handler->DecryptStream(std::move(raw), static_cast<int32_t>(GetBoundNumber()), generation);
    // No deciphering for the method: the data cannot be read.
    if (!plain) throw GAExLowLevel(GAExceptionCode::kUnknownEncryptionVersion);
    return plain;
}

std::unique_ptr<GInStream> GAStreamNativeImp::OpenRawData() { return GetDataHolder()->OpenOwnRawData(); }

std::unique_ptr<GInStream> GAStreamNativeImp::OpenStoredBytes() {
    GAStreamNativeImp* at = GetDataHolder();
    if (!GAHasExternalData(at->dictionary)) return at->OpenOwnRawData();
    // What the stream itself holds (normally nothing): F is never followed
    // here.
    std::unique_ptr<GInStream> data;
    // No deciphering happens here, in keeping with Decrypt, which does not set the flag for a
    // stream with F.
    if (at->source) {
        at->source->SetLength(at->GetDataLength());
        data = at->source->Clone();
    }
    if (!data) data = std::make_unique<GMemoryInStream>(new GBuffer);
    data->Reset();
    return data;
}

std::unique_ptr<GInStream> GAStreamNativeImp::GetInStream(bool decoded) {
    GAStreamNativeImp* at = GetDataHolder();
    std::unique_ptr<GInStream> raw = at->OpenOwnRawData();
    if (!decoded) return raw;
    GArray<GAFilter> filters;
    // The filters come from the holder's dictionary because they must match the holder's bytes.
    // GetFilters, in contrast, reads this stream's own dictionary.
    GADocFactory::GetInstance().ReadFilters(at->dictionary, filters, GADocFactory::DictKind::kStream);
    return GADocFactory::ChainDecodeFilters(std::move(raw), filters);
}

void GAStreamNativeImp::GetData(GBuffer& out) {
    out.SetLength(0);
    std::unique_ptr<GInStream> in(GetInStream(true));
    GBuffer chunk;
    while (in->Read(chunk, 4096) > 0) out += chunk;
}

void GAStreamNativeImp::GetFilters(GArray<GAFilter>& out) {
    GADocFactory::GetInstance().ReadFilters(dictionary, out, GADocFactory::DictKind::kStream);
}

void GAStreamNativeImp::SetData(GInStream& data, const GArray<GAFilter>& filters, bool alreadyEncoded) {
    Factory().ReplaceStreamData(this, data, alreadyEncoded, filters);
}

GRef<GAObjectImp> GAStreamNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    GAObject self(this);
    GAObject copy;
    // An earlier copy is used only if it belongs to target; one registered for another document is
    // passed over.
    if (strategy.Lookup(self, copy) && copy.IsValid() && copy.GetDoc().GetDocImp() == target.GetDocImp()) {
        return GRef<GAObjectImp>(copy.GetImp());
    }
    auto* native = dynamic_cast<GANativeObjectFactory*>(&target.GetObjectFactory());
    if (native && !GAHasExternalData(dictionary)) return native->CloneStream(this, strategy);
    // The data of a file of its own is not copied: only where it lies. Other
    // targets get a copy of the stored bytes.
    const bool external = GAHasExternalData(dictionary);
    GADict dict(target, kGADirect);
    GAObject length = dictionary.Get(K().length);
    // The copy starts without bytes, so an indirect Length becomes an indirect 0, put in before
    // the stream is made. The loop below then skips Length and does not bring the old value back.
    if (external && length.IsValid() && length.GetType() != kGANullType && length.IsIndirect()) {
        dict.Put(K().length, GANumber(target, kGAIndirect, 0));
    }
    std::unique_ptr<GInStream> data =
        external ? std::make_unique<GMemoryInStream>(new GBuffer) : OpenRawData();
    GArray<GAFilter> none;
    // The bytes are handed over as already encoded, with no filters named: the entries that
    // describe the encoding come over with the rest of the dictionary below.
    GAStream stream(target, dict, *data, none, true);
    // Registered before the values are cloned, so that an entry leading back to this stream finds
    // the copy instead of cloning without end.
    strategy.Register(self, stream);
    // The names are gathered first, so the iterator is not being stepped while the values are
    // cloned.
    GArray<GName> keys;
    GADictIterator it(dictionary);
    GName key;
    while (it.NextKey(key)) keys.Append(key);
    for (const GName& name : keys) {
        if (name == K().length && external) continue;
        GAObject value = dictionary.Get(name);
        value.Clone(strategy, target);
        stream.GetDict().Put(name, value);
    }
    return GRef<GAObjectImp>(stream.GetImp());
}

GRef<GAObjectImp> GAStreamNativeImp::ConvertStorage(GAObjectStorage, const GADoc&,
                                                    GAConversionMap& converted) {
    // The stream is mapped to itself before the exception leaves, so a caller that catches it
    // still finds an entry in converted.
    converted.Set(this, GRef<GAObjectImp>(this));
    throw GAExWrongObjectType();
}

bool GAStreamNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentStream(GAStream(static_cast<GAStreamImp*>(this)), other);
}

// Gives 0 when the depth is used up and when there are no bytes. Streams that differ only after
// the first 1,024 bytes share a hash, so equal hashes do not prove equal data.
uint32_t GAStreamNativeImp::Hash(GAObjectHasher& hasher) {
    if (hasher.depth <= 0) return 0;
    GAHashDepthScope scope(hasher);
    std::unique_ptr<GInStream> raw(OpenStoredBytes());
    GBuffer head;
    if (raw->Read(head, 1024) <= 0) return 0;
    return head.Hash();
}

void GAStreamNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendContainerSteps(steps, GATraversalCode::kEndStream, GATraversalCode::kChild,
                           GATraversalCode::kBeginStream, this, dictionary);
}

GADictImp* GAStreamNativeImp::AsDict() {
    return dictionary.IsValid() ? dictionary.GetImp()->AsDict() : nullptr;
}

void GAStreamNativeImp::DropContents() {
    if (GAObjectNativeImp* dict = DictNative()) dict->DropContents();
}

void GAStreamNativeImp::SetObjectKey(const GAObjectID& id) {
    GAObjectNativeImp::SetObjectKey(id);
    if (GAObjectNativeImp* dict = DictNative()) dict->SetParentKey(id);
}

bool GAStreamNativeImp::IsUnreferenced() const {
    // Each borrower holds a reference too: a stream held once elsewhere and read by one borrower
    // counts 2 and is not reported as unreferenced.
    if (GetRefCount() != 1) return false;
    const GAObjectNativeImp* dict = DictNative();
    return !dict || dict->IsUnreferenced();
}

bool GAStreamNativeImp::IsSwappable() const {
    const GAObjectNativeImp* dict = DictNative();
    return !dict || dict->IsSwappable();
}

void GAStreamNativeImp::SetDocument(GANativeDocument* document) {
    GAObjectNativeImp::SetDocument(document);
    if (GAObjectNativeImp* dict = DictNative()) dict->SetDocument(document);
}

// Only marks the data: its bytes are deciphered in OpenOwnRawData through the document's security
// handler. The cipher passed in serves the dictionary alone.
void GAStreamNativeImp::Decrypt(const GANativeCipher& cipher) {
    if (!GAHasExternalData(dictionary) && !GAHasIdentityCryptFilter(dictionary)) {
        // Length counts the enciphered bytes the window holds.
        GetDataLength();
        decipher = true;
    }
    if (GAObjectNativeImp* dict = DictNative()) dict->Decrypt(cipher);
}

void GAStreamNativeImp::Renumber(const GANativeRenumbering& numbers) {
    if (GAObjectNativeImp* dict = DictNative()) dict->Renumber(numbers);
}

void GAStreamNativeImp::AccumulateHash(GAHashContext& context) {
    if (GAObjectNativeImp* dict = DictNative()) dict->AccumulateHash(context);
    uint32_t h = 0;
    std::unique_ptr<GInStream> raw(OpenStoredBytes());
    GBuffer chunk;
    while (raw->Read(chunk, kHashChunk) > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.GetData());
        // Rotates h left by 4 bits and XORs the byte in: the bytes 01 02 give 0x01, then 0x12. h
        // runs on from piece to piece, so the piece size does not affect the result.
        for (int32_t i = 0; i < chunk.GetLength(); ++i) h = ((h << 4) | (h >> 28)) ^ bytes[i];
    }
    context.Combine(h);
}

void GAStreamNativeImp::PutLength(int64_t value) {
    GAObject old = dictionary.Get(K().length);
    // An equal value leaves the entry as it is, even an indirect one. Otherwise the entry is
    // replaced and the old number object stays unchanged, since other objects may refer to it.
    if (old.IsValid() && old.GetType() == kGANumberType && GANumber(old).GetInt64() == value) return;
    // A new direct number of the stream's document.
    auto* number = new GANumberNativeImp(static_cast<double>(value));
    GAObject length{GRef<GAObjectImp>(number)};
    number->SetDocument(GetNativeDocument());
    dictionary.Put(K().length, length);
}

int64_t GAStreamNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                                      const GANativeCipher* cipher) {
    int32_t number = static_cast<int32_t>(GetBoundNumber());
    int32_t gen = generation;
    // Enciphering must use the key under which the object is written: if 12 0 is renumbered to 3
    // 0, the data is enciphered for 3 0.
    if (renumbering && IsIndirect()) {
        if (const GAObjectID* to = renumbering->Find(GAObjectID(GetBoundNumber(), generation))) {
            number = static_cast<int32_t>(to->GetNumber());
            gen = to->generation;
        }
    }
    std::unique_ptr<GInStream> data;
    if (GAHasExternalData(dictionary)) {
        // Where the data lies is written, and what the stream itself holds,
        // neither enciphered nor measured.
        data = OpenStoredBytes();
    } else if (!cipher || GAHasIdentityCryptFilter(dictionary)) {
        data = OpenRawData();
        // Length is set before the dictionary is written below, because the dictionary goes out
        // ahead of the data.
        PutLength(GStreamUtils::GetLength(*data));
    } else {
        const auto* streams = dynamic_cast<const GANativeStreamCipher*>(cipher);
        // Plain data never goes into an enciphered file.
        if (!streams) throw GAExLowLevel(GAExceptionCode::kUnknownEncryptionVersion);
        data = streams->EncryptStream(OpenRawData(), number, gen);
        if (!data) throw GAExLowLevel(GAExceptionCode::kUnknownEncryptionVersion);
        // Length counts enciphered bytes: if the cipher turns 100 bytes into 128, the dictionary
        // says 128.
        PutLength(GStreamUtils::GetLength(*data));
    }
    int64_t written = 0;
    if (GAObjectNativeImp* dict = DictNative()) written += dict->WriteObject(out, renumbering, cipher);
    written += GANativeTokens::Write(out, GANativeTokens::kStreamStart);
    // Measuring may have moved the position, so the copy starts again from the first byte.
    data->Reset();
    written += GStreamUtils::Copy(*data, out);
    written += GANativeTokens::Write(out, GANativeTokens::kStreamEnd);
    return written;
}
