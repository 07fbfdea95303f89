#include "pdf/file/GAObjectLoader.h"

#include <algorithm>
#include <memory>
#include <utility>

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
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectInlineImp.h"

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

// The scalars one loader's objects share. None of them has a document or
// changes once made, so every holder may take the same one.
struct GAObjectLoader::Shared {
    // Integers from kFirstInteger to kFirstInteger + kIntegers - 1.
    static constexpr int64_t kFirstInteger = -64;
    static constexpr int64_t kIntegers = 4160;
    // Names up to kNameBytes long, until kNames of them are kept.
    static constexpr int32_t kNameBytes = 48;
    static constexpr int32_t kNames = 8192;
    // References by the low bits of their number; the one of a slot is
    // replaced by the next other one.
    static constexpr uint32_t kReferenceSlots = 256;

    GArray<GAObject> integers;
    GHashMap<GBuffer, GAObject> names;
    GAObject references[kReferenceSlots];
    GAObject bools[2];
};

namespace {

// The in-memory builder taking the loader's shared scalars.
class SharingBuilder final : public GAInlineObjectBuilder {
public:
    using Shared = GAObjectLoader::Shared;

    explicit SharingBuilder(Shared& values) : shared(values) {}

    GAObject MakeInteger(int64_t value) override {
        if (value < Shared::kFirstInteger || value >= Shared::kFirstInteger + Shared::kIntegers)
            return GAInlineObjectBuilder::MakeInteger(value);
        const int64_t index = value - Shared::kFirstInteger;
        GArray<GAObject>& integers = shared.integers;
        if (integers.IsEmpty()) integers.SetSize(static_cast<int32_t>(Shared::kIntegers));
        GAObject& kept = integers[static_cast<int32_t>(index)];
        if (!kept.IsValid()) kept = GAInlineObjectBuilder::MakeInteger(value);
        return kept;
    }

    GAObject MakeName(GBuffer& bytes) override {
        if (bytes.GetLength() > Shared::kNameBytes) return GAInlineObjectBuilder::MakeName(bytes);
        if (const GAObject* kept = shared.names.Find(bytes)) return *kept;
        GAObject made = GAInlineObjectBuilder::MakeName(bytes);
        if (shared.names.GetCount() < Shared::kNames) shared.names.Set(bytes, made);
        return made;
    }

    GAObject MakeBool(bool value) override {
        GAObject& kept = shared.bools[value ? 1 : 0];
        if (!kept.IsValid()) kept = GAInlineObjectBuilder::MakeBool(value);
        return kept;
    }

    GAObject MakeReference(uint32_t number, uint16_t generation) override {
        GAObject& kept = shared.references[number % Shared::kReferenceSlots];
        const GAObjectID id(number, generation);
        if (kept.IsValid() && static_cast<GANativeIndirectReference*>(kept.GetImp())->GetTarget() == id)
            return kept;
        kept = GAInlineObjectBuilder::MakeReference(number, generation);
        return kept;
    }

private:
    Shared& shared;
};

}  // namespace

GAObjectLoader::GAObjectLoader(GAXRefOriginal& table, GANativeRecoveryScanner* recovery)
    : file(*table.GetFile()), xref(table), scanner(recovery), shared(std::make_unique<Shared>()) {}

GAObjectLoader::~GAObjectLoader() = default;

GAObject GAObjectLoader::LoadAt(int64_t offset, const GAObjectID& id, std::unique_ptr<GInStream> input) {
    std::unique_ptr<GInStream> stream = input ? std::move(input) : file.OpenInStream(offset);
    SharingBuilder builder(*shared);
    GAObject object = GAParseInlineObject(stream.get(), builder);
    // Only the object the table names counts.
    if (builder.GetNumber() != id.GetNumber() || builder.GetGeneration() != id.generation) Fail();
    if (builder.IsStream()) streamData.Set(id, offset + builder.GetStreamStart());
    return object;
}

GAObject GAObjectLoader::Load(const GAObjectID& id) {
    if (const GAObject* done = FindLoaded(id)) return *done;
    if (!xref.IsInUse(id)) return GAObject();
    if (xref.IsCompressed(id)) {
        GAObjectID streamId = xref.GetObjectStreamId(id);
        try {
            LoadObjectStream(streamId);
        } catch (const GAException&) {
            return LoadCompressedObject(streamId, id);
        }
        if (const GAObject* done = FindLoaded(id)) return *done;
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
    Keep(id, object);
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
    SharingBuilder builder(*shared);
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
            !FindLoaded(id)) {
            Keep(id, element);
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
        SharingBuilder builder(*shared);
        GAObject object = GAParseInlineObject(data.get(), builder);
        if (!object.IsValid() || builder.GetNumber() != 0) Fail();
        if (object.GetType() != kGANullType) Keep(GAObjectID(id.GetNumber(), 0), object);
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
    // In number order, the order most files stand in: neighbours share the
    // reads ahead. Counted into place where the numbers are dense.
    int64_t highest = -1;
    for (const GAObjectID& id : ids) highest = std::max<int64_t>(highest, id.GetNumber());
    if (highest >= 0 && highest < DenseLimit()) {
        GArray<int32_t> starts;
        starts.SetSize(static_cast<int32_t>(highest + 2));
        for (const GAObjectID& id : ids) ++starts[static_cast<int32_t>(id.GetNumber()) + 1];
        for (int32_t i = 1; i < starts.GetCount(); ++i) starts[i] += starts[i - 1];
        GArray<GAObjectID> ordered;
        ordered.SetSize(ids.GetCount());
        for (const GAObjectID& id : ids) ordered[starts[static_cast<int32_t>(id.GetNumber())]++] = id;
        ids = std::move(ordered);
    } else {
        std::sort(ids.begin(), ids.end(), [](const GAObjectID& a, const GAObjectID& b) {
            return a.GetNumber() != b.GetNumber() ? a.GetNumber() < b.GetNumber()
                                                  : a.generation < b.generation;
        });
    }
    // The dense table at its final size at once.
    if (highest >= 0 && highest < DenseLimit() && highest >= byNumber.GetCount()) {
        byNumber.SetSize(static_cast<int32_t>(highest + 1));
        generations.SetSize(static_cast<int32_t>(highest + 1));
    }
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

int64_t GAObjectLoader::DenseLimit() const { return 2 * int64_t{xref.GetEntryCount()} + 1024; }

const GAObject* GAObjectLoader::FindLoaded(const GAObjectID& id) const {
    const uint32_t number = id.GetNumber();
    if (number < static_cast<uint32_t>(byNumber.GetCount())) {
        const GAObject& object = byNumber[static_cast<int32_t>(number)];
        if (object.IsValid() && generations[static_cast<int32_t>(number)] == id.generation) return &object;
    }
    return others.IsEmpty() ? nullptr : others.Find(id);
}

void GAObjectLoader::Keep(const GAObjectID& id, const GAObject& object) {
    const uint32_t number = id.GetNumber();
    if (object.IsValid() && number < DenseLimit()) {
        const int32_t index = static_cast<int32_t>(number);
        if (index >= byNumber.GetCount()) {
            // Doubling, up to the limit: SetSize alone grows to the exact size.
            const int64_t size = std::min<int64_t>(
                DenseLimit(), std::max<int64_t>(index + 1, 2 * int64_t{byNumber.GetCount()}));
            byNumber.Reserve(static_cast<int32_t>(size));
            generations.Reserve(static_cast<int32_t>(size));
            byNumber.SetSize(index + 1);
            generations.SetSize(index + 1);
        }
        GAObject& slot = byNumber[index];
        if (!slot.IsValid() || generations[index] == id.generation) {
            if (!slot.IsValid()) ++loadedCount;
            slot = object;
            generations[index] = id.generation;
            return;
        }
    }
    if (!others.Find(id)) ++loadedCount;
    others.Set(id, object);
}
