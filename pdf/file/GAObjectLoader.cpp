#include "pdf/file/GAObjectLoader.h"

#include <memory>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GANativeComprObjStream.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAStreamDecoding.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/filters/GLimitedInStream.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace {

[[noreturn]] void Fail() { GAThrowFileError(GAExceptionCode::kParserError); }

// Cross-reference streams are never enciphered.
bool IsXRefStream(const GAObject& object) {
    if (!object.IsValid() || object.GetType() != kGADictType) return false;
    static const GName kType("Type");
    GAObject type = GADict(object).Get(kType);
    return type.GetType() == kGANameType && GAName(type) == "XRef";
}

}  // namespace

GAObjectLoader::GAObjectLoader(GAXRefOriginal& table, GANativeRecoveryScanner* recovery)
    : file(*table.GetFile()), xref(table), scanner(recovery) {}

GAObjectLoader::~GAObjectLoader() = default;

GAObject GAObjectLoader::LoadAt(int64_t offset, const GAObjectID& id, std::unique_ptr<GInStream> input) {
    std::unique_ptr<GInStream> stream = input ? std::move(input) : file.OpenInStream(offset);
    GAInlineObjectBuilder builder;
    GAObject object = GAParseInlineObject(stream.get(), builder);
    // Only the object the table names counts.
    if (builder.GetNumber() != id.GetNumber() || builder.GetGeneration() != id.generation) Fail();
    if (builder.IsStream()) streamData.Set(id, offset + builder.GetStreamStart());
    return object;
}

GAObject GAObjectLoader::Load(const GAObjectID& id) {
    if (const GAObject* done = loaded.Find(id)) return *done;
    if (!xref.IsInUse(id)) return GAObject();
    if (xref.IsCompressed(id)) {
        GAObjectID streamId = xref.GetObjectStreamId(id);
        try {
            LoadObjectStream(streamId);
        } catch (const GAException&) {
            return LoadCompressedObject(streamId, id);
        }
        if (const GAObject* done = loaded.Find(id)) return *done;
        return LoadCompressedObject(streamId, id);
    }
    GAObject object;
    try {
        object = LoadAt(xref.GetOffset(id), id, nullptr);
    } catch (const GAException&) {
        // Where the scan found the object, when it did.
        if (!scanner || scanner->GetObjectOffset(id) <= 0) throw;
        object = LoadAt(xref.GetHeaderOffset() + scanner->GetObjectOffset(id), id, scanner->OpenObjectAt(id));
    }
    if (security && id != encryptId && !IsXRefStream(object)) {
        object = GADecryptObject(object, *security, static_cast<int32_t>(id.GetNumber()), id.generation);
    }
    loaded.Set(id, object);
    return object;
}

void GAObjectLoader::SetSecurityHandler(const GAStdSecurityHandler* handler, const GAObjectID& encryptDict) {
    security = handler;
    encryptId = encryptDict;
}

std::unique_ptr<GInStream> GAObjectLoader::OpenStream(const GAObjectID& id, bool decoded) {
    GAObject dict = Load(id);
    const int64_t* data = streamData.Find(id);
    if (!dict.IsValid() || !data) Fail();
    return GAOpenStreamData(file, GADict(dict), *data, id, IsXRefStream(dict) ? nullptr : security, decoded,
                            policy);
}

void GAObjectLoader::ReadStream(const GAObjectID& id, bool decoded, GBuffer& out, int64_t maxBytes) {
    std::unique_ptr<GInStream> stream(OpenStream(id, decoded));
    out.Assign(nullptr, 0);
    GFilterSupport::DecodeAll(*stream, out, maxBytes);
}

std::unique_ptr<GInStream> GAObjectLoader::OpenStreamData(const GAObjectID& streamId, const GAObject& dict) {
    const int64_t* data = streamData.Find(streamId);
    if (!data) Fail();
    std::unique_ptr<GInStream> decoded =
        security ? GAOpenStreamData(file, GADict(dict), *data, streamId, security, true, policy)
                 : GAOpenDecodedStream(file, GADict(dict), *data);
    return std::make_unique<GLimitedInStream>(std::move(decoded), GANativeComprObjStream::kMaxDecodedBytes);
}

GAObject GAObjectLoader::ReadHeader(const GAObjectID& streamId, Header& header) {
    // An object stream never lies in another one: no chains, no cycles.
    if (xref.IsCompressed(streamId)) Fail();
    GAObject dict = Load(streamId);
    if (!dict.IsValid() || !streamData.Find(streamId)) Fail();
    GADict d(dict);
    header.count = d.GetNumber("N").GetInt();
    header.first = d.GetNumber("First").GetInt();
    if (header.count < 0 || header.first < 0) Fail();
    // The pairs stand before First: a short header never scans the objects.
    if (!GAReadObjectStreamHeader(
            std::make_unique<GPartialInStream>(OpenStreamData(streamId, dict), 0, header.first), header.count,
            header.numbers, header.offsets))
        Fail();
    return dict;
}

void GAObjectLoader::LoadObjectStream(const GAObjectID& streamId) {
    Header header;
    GAObject dict = ReadHeader(streamId, header);
    auto wrapped = std::make_unique<GANativeComprObjStream>(
        std::make_unique<GPartialInStream>(OpenStreamData(streamId, dict), header.first, -1));
    GAInlineObjectBuilder builder;
    GAObject parsed = GAParseInlineObject(wrapped.get(), builder);
    if (!parsed.IsValid() || builder.GetNumber() != 0 || parsed.GetType() != kGAArrayType) Fail();
    GAArray array(parsed);
    // Matched by position, not by the header's offsets; what a newer
    // revision redefined is dropped.
    for (int32_t i = 0; i < header.count && i < array.GetCount(); ++i) {
        GAObject element = array.Get(i);
        if (element.GetType() == kGANullType) continue;
        GAObjectID id(header.numbers[i], 0);
        if (xref.IsCompressed(id) && xref.GetObjectStreamId(id) == streamId && xref.IsInUse(id) &&
            !loaded.Find(id)) {
            loaded.Set(id, element);
        }
    }
}

GAObject GAObjectLoader::LoadCompressedObject(const GAObjectID& streamId, const GAObjectID& id) {
    Header header;
    GAObject dict = ReadHeader(streamId, header);
    for (int32_t i = 0; i < header.count; ++i) {
        if (header.numbers[i] != id.GetNumber()) continue;
        if (header.offsets[i] < 0) Fail();
        auto data = std::make_unique<GPartialInStream>(OpenStreamData(streamId, dict),
                                                       header.first + header.offsets[i], -1);
        GAInlineObjectBuilder builder;
        GAObject object = GAParseInlineObject(data.get(), builder);
        if (!object.IsValid() || builder.GetNumber() != 0) Fail();
        if (object.GetType() != kGANullType) loaded.Set(GAObjectID(id.GetNumber(), 0), object);
        return object;
    }
    Fail();
}

void GAObjectLoader::GetObjectStreamNumbers(const GAObjectID& streamId, GArray<uint32_t>& numbers) {
    Header header;
    ReadHeader(streamId, header);
    numbers = header.numbers;
}

int64_t GAObjectLoader::LoadAll(GArray<GAObjectID>& failed) {
    GArray<GAObjectID> ids;
    xref.GetInUseObjectIds(ids);
    int64_t count = 0;
    for (const GAObjectID& id : ids) {
        if (!xref.IsInUse(id)) continue;
        try {
            if (Load(id).IsValid()) ++count;
        } catch (const GException&) {
            failed.Append(id);
        }
    }
    return count;
}

int64_t GAObjectLoader::GetStreamDataOffset(const GAObjectID& id) const {
    const int64_t* data = streamData.Find(id);
    return data ? *data : -1;
}
