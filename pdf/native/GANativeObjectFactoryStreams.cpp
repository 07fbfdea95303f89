// The stream operations of the file-backed object factory: loaded streams
// read their data through a window on the file or the temporary store; new
// and replaced data is written into the temporary store at once, through the
// document's cross-reference table, with the real Length patched in; clones
// borrow their source's data until it changes or goes.
#include <algorithm>
#include <memory>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeComprObjStream.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GANativeTempStore.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStreamDecoding.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GLimitedInStream.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/native/GAStreamNativeImp.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAScalarNativeImp.h"

namespace {

struct Keys {
    GName length{"Length"}, type{"Type"}, placeholder{"VQTR:OrvantaLength"},
        components{"VQTR:OrvantaNrComponents"}, f{"F"};
    GBuffer placeholderBytes{"VQTR:OrvantaLength"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

// The placeholder's value: with its key and a space it reserves the 28
// bytes that the real "Length n" or "Length n g R" is patched into.
constexpr double kPlaceholderValue = 999999999;
constexpr int32_t kPatchBytes = 28;

GAStreamNativeImp* AsNativeStream(GAObjectImp* object) {
    GAStreamImp* stream = object ? object->AsStream() : nullptr;
    return stream ? dynamic_cast<GAStreamNativeImp*>(stream) : nullptr;
}

GAObjectID Plain(const GAObjectID& id) { return GAObjectID(id.GetNumber(), id.generation); }

// What the stored form of a stream writes behind its data.
const GBuffer& StoredEnd() {
    static const GBuffer end("\rendstream\rendobj");
    return end;
}

// Writes the stored form of a stream object; answers where the data starts
// and how long it is.
void WriteStreamObject(GOutStream& out, const GAObjectID& id, GADict& dict, GInStream& data,
                       int64_t& dataOffset, int64_t& dataLength) {
    int64_t written = GANativeTokens::Write(out, GANativeTokens::kCR);
    written += GANativeTokens::WriteInteger(out, id.GetNumber());
    written += GANativeTokens::Write(out, GANativeTokens::kSpace);
    written += GANativeTokens::WriteInteger(out, id.generation);
    written += GANativeTokens::Write(out, GBuffer(" obj\n"));
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(dict.GetImp())) {
        written += native->WriteObject(out, nullptr, nullptr);
    }
    written += GANativeTokens::Write(out, GANativeTokens::kStreamStart);
    dataOffset = written;
    dataLength = GStreamUtils::Copy(data, out);
    GANativeTokens::Write(out, StoredEnd());
}

// Writes the stream object of id into the temporary store at once, with the
// real Length patched in where the placeholder stood; answers the window on
// the stored data.
std::unique_ptr<GPartialInStream> WriteStreamData(GANativeObjectFactory& factory, const GAObjectID& id,
                                                  GADict& dict, GInStream& data, bool encoded,
                                                  const GArray<GAFilter>& filters) {
    GAXRef& table = factory.GetXRef();
    const GADoc doc(factory.GetDocument());
    std::unique_ptr<GInStream> encoder;
    GInStream* bytes = &data;
    if (!encoded && !filters.IsEmpty()) {
        encoder = GADocFactory::ChainEncodeFilters(data, filters);
        bytes = encoder.get();
    }
    // The dictionary names the chain the data is under: plain data none.
    if (!encoded || !filters.IsEmpty()) {
        GADocFactory::GetInstance().WriteFilters(dict, filters, GADocFactory::DictKind::kStream);
    }
    GAObject oldLength = dict.Get(K().length);
    const bool indirectLength =
        oldLength.IsValid() && oldLength.GetType() != kGANullType && oldLength.IsIndirect();
    dict.Remove(K().length);
    dict.Remove(K().components);
    dict.Put(K().placeholder, GANumber(doc, kGADirect, kPlaceholderValue));
    int64_t dataOffset = 0;
    int64_t dataLength = 0;
    {
        std::unique_ptr<GOutStream> out(table.CreateObjectOutput(id));
        bytes->Reset();
        WriteStreamObject(*out, id, dict, *bytes, dataOffset, dataLength);
        out->Flush();
    }
    GAObject length;
    if (indirectLength) length = GANumber(doc, kGAIndirect, static_cast<double>(dataLength));
    // A factory that makes no indirect numbers gets a direct Length.
    const bool indirect = indirectLength && length.IsValid() && length.IsIndirect();
    if (!indirect) length = GANumber(doc, kGADirect, static_cast<double>(dataLength));
    dict.Remove(K().placeholder);
    dict.Put(K().length, length);
    std::string text = "Length ";
    if (indirect) {
        text += std::to_string(length.GetObjectNumber()) + " " +
                std::to_string(length.GetGenerationNumber()) + " R ";
    } else {
        text += std::to_string(dataLength) + " ";
    }
    text.resize(kPatchBytes, ' ');
    {
        std::unique_ptr<GOutStream> patch(table.CreateKeyPatch(id, K().placeholderBytes));
        // Without the patch the stored object would keep the placeholder and
        // no Length: read back later, its data would be lost.
        if (!patch) GAThrowFileError(GAExceptionCode::kCorruptXRef);
        patch->Write(GBuffer(text.data(), static_cast<int32_t>(text.size())));
        patch->Flush();
    }
    if (GAObjectNativeImp* native = GAObjectNativeImp::From(dict.GetImp())) native->ClearModified();
    bool fromFile = false;
    std::unique_ptr<GInStream> stored = table.OpenObject(id, fromFile);
    if (!stored) GAThrowFileError(GAExceptionCode::kCorruptXRef);
    auto window = std::make_unique<GPartialInStream>(std::move(stored), dataOffset, dataLength);
    // A Length changed later never reaches past the data.
    window->SetLimit(dataLength);
    return window;
}

}  // namespace

GRef<GAObjectImp> GANativeObjectFactory::MakeLoadedStream(GAObjectNativeImp* dict, const GAObjectID& id,
                                                          int64_t dataStart, bool fromFile) {
    std::unique_ptr<GPartialInStream> window;
    if (fromFile) {
        objects.SetStreamDataOffset(Plain(id), dataStart);
        window = std::make_unique<GPartialInStream>(table->GetOriginal().GetFile()->OpenInStream(dataStart),
                                                    0, -1);
    } else {
        // Read back from the temporary store: the data lies in the stored bytes.
        bool stored = false;
        std::unique_ptr<GInStream> bytes = table->OpenObject(id, stored);
        if (!bytes) GAThrowFileError(GAExceptionCode::kParserError);
        const auto* temp = dynamic_cast<const GANativeTempInStream*>(bytes.get());
        const int64_t storedBytes = temp ? temp->GetLength() : -1;
        window = std::make_unique<GPartialInStream>(std::move(bytes), dataStart, -1);
        // The data ends before "\rendstream\rendobj", whatever Length says.
        if (storedBytes >= 0)
            window->SetLimit(std::max<int64_t>(0, storedBytes - dataStart - StoredEnd().GetLength()));
    }
    GADict dictionary{GAObject(static_cast<GAObjectImp*>(dict))};
    auto* stream = new GAStreamNativeImp(dictionary, std::move(window));
    // What a file says its Length is gets checked against "endstream" where
    // the data is first measured.
    if (fromFile) stream->CheckLengthOnRead();
    return GRef<GAObjectImp>(stream);
}

int64_t GANativeObjectFactory::CheckStreamDataLength(const GAObjectID& id, int64_t length) {
    const int64_t start = objects.GetStreamDataOffset(Plain(id));
    if (start < 0) return length;
    GAXRefOriginal& original = table->GetOriginal();
    GAPDFFile* file = original.GetFile();
    if (!file) return length;
    // Mostly endstream follows where Length ends: only a stream that says
    // otherwise asks where the next object starts.
    std::unique_ptr<GInStream> after = file->OpenInStream(start + length);
    if (!after || GAEndStreamFollows(*after)) return length;
    const int64_t next = original.GetNextObjectOffset(start);
    const int64_t end = next >= 0 ? next : file->GetSize();
    if (end - start <= length) return length;
    // Read from where Length ends: the data before it is not looked at.
    after = file->OpenInStream(start + length);
    if (!after) return length;
    const int64_t more = GAFindShortStreamEnd(*after, 0, end - start - length);
    if (more < 0) return length;
    const int64_t found = length + more;
    Warn(id, GAReadWarning::kShortStreamLength,
         "Length " + std::to_string(length) +
             " ends before the stream's endstream: " + std::to_string(found) + " bytes read to it");
    return found;
}

std::unique_ptr<GInStream> GANativeObjectFactory::OpenStreamObjectData(GAObjectImp* stream, const GAObjectID&,
                                                                       bool decoded) {
    GAStreamNativeImp* native = AsNativeStream(stream);
    if (!native) GAThrowFileError(GAExceptionCode::kParserError);
    std::unique_ptr<GInStream> data = native->GetInStream(decoded);
    // The objects of an object stream are parsed whole: their decoded size
    // is capped against decompression bombs.
    GAObject type = native->GetDict().Get(K().type);
    if (decoded && type.GetType() == kGANameType && GAName(type) == "ObjStm") {
        return std::make_unique<GLimitedInStream>(std::move(data), GANativeComprObjStream::kMaxDecodedBytes);
    }
    return data;
}

std::unique_ptr<GInStream> GANativeObjectFactory::OpenStream(const GAObjectID& id) {
    return OpenStreamObjectData(Load(id), id, true);
}

int64_t GANativeObjectFactory::GetStreamDataOffset(const GAObjectID& id) const {
    return objects.GetStreamDataOffset(Plain(id));
}

GAStreamImp* GANativeObjectFactory::CreateStream(const GAObject& dictObject, GInStream& source,
                                                 bool alreadyEncoded, const GArray<GAFilter>& filters) {
    CheckWritable();
    Tick(false);
    Pause pause(housekeeper);
    const GADoc doc(GetDocument());
    GADict dict;
    GAObjectNativeImp* given = dictObject.IsValid() ? GAObjectNativeImp::From(dictObject.GetImp()) : nullptr;
    if (given && given->IsDirect() && given->GetBoundNumber() == 0 && given->GetNativeDocument() &&
        dictObject.GetDoc().GetDocImp() == doc.GetDocImp()) {
        dict = GADict(dictObject);
    } else if (dictObject.IsValid()) {
        // Any other dictionary is copied into this document.
        GADeepCloneStrategy strategy;
        GAObject copy = dictObject;
        copy.Clone(strategy, doc);
        dict = GADict(copy);
        if (!GAObjectNativeImp::From(dict.GetImp()) || dict.IsIndirect()) {
            GADict direct = GADict(doc, kGADirect);
            GADictIterator it(dict);
            GName key;
            GAObject value;
            while (it.Next(key, value)) direct.Put(key, value);
            dict = direct;
        }
    } else {
        dict = GADict(doc, kGADirect);
    }
    GAObjectID id = table->TakeFreeObjectId();
    id = GAObjectID(id.GetNumber() | GAObjectNativeImp::kNewBit, id.generation);
    std::unique_ptr<GPartialInStream> window =
        WriteStreamData(*this, id, dict, source, alreadyEncoded, filters);
    auto* stream = new GAStreamNativeImp(id, dict, std::move(window));
    RegisterNew(stream);
    return stream;
}

GAStreamImp* GANativeObjectFactory::CreateExternalStream(const GAObject& dictObject, const GPathName& file,
                                                         const GArray<GAFilter>& filters) {
    CheckWritable();
    const GADoc doc(GetDocument());
    GADict spec = GADict(doc, kGADirect);
    GAMakeFileSpec(file, spec);
    GADict dict = dictObject.IsValid() ? GADict(dictObject) : GADict(doc, kGADirect);
    dict.Put(K().f, spec);
    GMemoryInStream empty(new GBuffer);
    // The chain, if any, describes the external file's data (FFilter).
    return CreateStream(dict, empty, true, filters);
}

void GANativeObjectFactory::ReplaceStreamData(GAObjectImp* object, GInStream& data, bool encoded,
                                              const GArray<GAFilter>& filters) {
    CheckWritable();
    GAStreamNativeImp* stream = AsNativeStream(object);
    if (!stream) throw GAExWrongObjectType();
    // Clones borrowing the old data get their own copy first, in whatever
    // document they are.
    GArray<GAStreamNativeImp*> borrowers;
    stream->GetBorrowers(borrowers);
    for (GAStreamNativeImp* borrower : borrowers) {
        auto* theirs = dynamic_cast<GANativeObjectFactory*>(&borrower->GetNativeFactory());
        if (theirs) theirs->SwapOutStream(borrower);
    }
    Tick(false);
    Pause pause(housekeeper);
    GADict dict = stream->GetDict();
    std::unique_ptr<GPartialInStream> window =
        WriteStreamData(*this, stream->GetObjectID(), dict, data, encoded, filters);
    stream->SetSource(std::move(window));
    // What the store holds is the stream as it stands.
    stream->ClearModified();
    if (GANativeDocument* document = stream->GetNativeDocument()) document->SetModifiedFlag();
}

GRef<GAObjectImp> GANativeObjectFactory::CloneStream(GAObjectImp* object, GACloneStrategy& strategy) {
    CheckWritable();
    GAStreamNativeImp* source = AsNativeStream(object);
    if (!source) throw GAExWrongObjectType();
    Tick(false);
    Pause pause(housekeeper);
    const GADoc doc(GetDocument());
    GADict dict = GADict(doc, kGADirect);
    GAObjectID id = table->TakeFreeObjectId();
    id = GAObjectID(id.GetNumber() | GAObjectNativeImp::kNewBit, id.generation);
    auto* stream = new GAStreamNativeImp(id, dict, source);
    GRef<GAObjectImp> result(stream);
    RegisterNew(stream);
    // The other documents the data may come from, for their close.
    GArray<const GAObjectImp*> lenders;
    source->GetChainDocuments(lenders);
    const GAObjectImp* own = doc.GetImp();
    for (int32_t i = lenders.GetCount() - 1; i >= 0; --i)
        if (lenders[i] == own) lenders.RemoveAt(i);
    objects.AddMemoryStream(stream, lenders);
    strategy.Register(GAObject(object), GAObject(result));
    GADict from = source->GetDict();
    GArray<GName> keys;
    {
        GADictIterator it(from);
        GName key;
        while (it.NextKey(key)) keys.Append(key);
    }
    for (const GName& key : keys) {
        GAObject value = from.Get(key);
        value.Clone(strategy, doc);
        dict.Put(key, value);
    }
    return result;
}

void GANativeObjectFactory::SwapOutStream(GAObjectImp* object) {
    objects.RemoveMemoryStream(object);
    GAStreamNativeImp* stream = AsNativeStream(object);
    if (!stream || !stream->HasDataHolder()) return;
    Pause pause(housekeeper);
    // Its own copy of the borrowed data, encoded as it is.
    std::unique_ptr<GInStream> data(stream->OpenRawData());
    GADict dict = stream->GetDict();
    GArray<GAFilter> none;
    std::unique_ptr<GPartialInStream> window =
        WriteStreamData(*this, stream->GetObjectID(), dict, *data, true, none);
    data.reset();
    stream->SetSource(std::move(window));
    stream->ClearModified();
    // Only the table held it: it is read back from the store when asked for.
    if (stream->GetRefCount() == 1) Unregister(stream->GetObjectID());
}

void GANativeObjectFactory::Receive(int32_t, const GADoc& message) {
    const GAObjectImp* closing = message.GetImp();
    if (!closing || message.GetDocImp() == GetDocument()) return;
    // This runs on the closing document's thread. A document that borrows
    // nothing of it is left alone; one that does shares objects with it and
    // so is not in use on another thread now.
    const GArray<GAObjectImp*> candidates = objects.GetBorrowersOf(closing);
    GArray<GAObjectImp*> leaving;
    for (GAObjectImp* object : candidates) {
        GAStreamNativeImp* stream = AsNativeStream(object);
        if (!stream) continue;
        GANativeDocument* theirs = stream->GetDataHolder()->GetNativeDocument();
        if (theirs && theirs->GetDocumentObject() == closing) leaving.Append(object);
    }
    for (GAObjectImp* object : leaving) SwapOutStream(object);
}
