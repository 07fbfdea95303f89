#include "pdf/file/GANativeXRefUpdate.h"

#include <algorithm>
#include <cstring>

#include "base/io/GBufferedOutStreamDecorator.h"
#include "base/io/GFileSystem.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PStagedFiles.h"
#include "pdf/file/GANativePDFTempFile.h"
#include "pdf/file/GANativeTempStore.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAObjectNativeImp.h"

GANativeXRefUpdate::GANativeXRefUpdate(std::unique_ptr<GAXRefOriginal> table) : GANativeXRefUpdate(*table) {
    ownedXRef = std::move(table);
}

GANativeXRefUpdate::GANativeXRefUpdate(GAXRefOriginal& table)
    : fileXRef(&table), baseSize(fileXRef->GetMaxObjectNumber()), highest(baseSize) {
    // Most updates fit in the store's memory: its file is made only when
    // pages must be written out.
    store = std::make_unique<GANativePDFTempFile>([] {
        const GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        return GTempFileGuard::CreateStaged(folder, PStagedFiles::kXRefUpdate);
    });
}

GANativeXRefUpdate::~GANativeXRefUpdate() = default;

uint16_t GANativeXRefUpdate::GetGeneration(uint32_t number) const {
    if (const uint16_t* reused = createdGeneration.Find(number)) return *reused;
    if (number > baseSize) return 0;
    return fileXRef->GetMaxGeneration(number);
}

int64_t GANativeXRefUpdate::GetOffset(const GAObjectID& id) const {
    if (IsCreated(id)) return 0;
    return fileXRef->GetOffset(id);
}

std::unique_ptr<GInStream> GANativeXRefUpdate::OpenObject(const GAObjectID& id, bool& fromFile) const {
    fromFile = false;
    if (freed.Find(Plain(id))) return nullptr;
    if (IsStored(id)) return std::make_unique<GANativeTempInStream>(Plain(id), *store);
    return fileXRef->OpenObject(id, fromFile);
}

std::unique_ptr<GOutStream> GANativeXRefUpdate::CreateObjectStream(const GAObjectID& id) {
    const GAObjectID plain = Plain(id);
    if (plain.GetNumber() <= baseSize && !IsCreated(plain)) changed.Insert(plain);
    return std::make_unique<GBufferedOutStreamDecorator>(
        std::make_unique<GANativeTempOutStream>(plain, *store), store->GetPageSize());
}

GAObjectID GANativeXRefUpdate::NewObjectID() {
    GAObjectID id = fileXRef->TakeFreeObjectId();
    if (id.GetNumber() == 0) {
        bool found = false;
        bool wasInUse = false;
        freed.ForEach([&](const GAObjectID& key, bool inUse) {
            id = key;
            wasInUse = inUse;
            found = true;
            return false;
        });
        if (found) {
            freed.Remove(id);
            if (wasInUse) id = GAObjectID(id.GetNumber(), static_cast<uint16_t>(id.generation + 1));
        } else {
            id = GAObjectID(++highest, 0);
        }
    }
    created.Insert(Plain(id));
    createdGeneration.Set(id.GetNumber(), id.generation);
    return id;
}

bool GANativeXRefUpdate::DeleteObject(const GAObjectID& id) {
    // References to the number read as null from now on.
    GAChangeCount::Note();
    const GAObjectID plain = Plain(id);
    if (!fileXRef->ReleaseObjectId(plain)) {
        freed.Set(plain, plain.GetNumber() <= baseSize && fileXRef->IsInUse(plain));
    }
    changed.Remove(plain);
    created.Remove(plain);
    createdGeneration.Remove(plain.GetNumber());
    store->GetIndex().Remove(plain);
    // Only numbers this update added give their place back: a file's own
    // number stays listed as free.
    while (highest > baseSize && freed.Find(GAObjectID(highest, 0))) {
        freed.Remove(GAObjectID(highest, 0));
        --highest;
    }
    return true;
}

void GANativeXRefUpdate::GetModifiedIds(GArray<GAObjectID>& out) const {
    // An id is changed or created, never both.
    changed.ForEach([&](const GAObjectID& id) { out.Append(id); });
    created.ForEach([&](const GAObjectID& id) { out.Append(id); });
}

uint32_t GANativeXRefUpdate::GetBaseSize() const { return fileXRef->GetMaxObjectNumber(); }

bool GANativeXRefUpdate::IsInUse(const GAObjectID& id) const {
    if (freed.Find(Plain(id))) return false;
    if (IsStored(id)) return true;
    return fileXRef->IsInUse(id);
}

namespace {

// Whether the byte at position (or the end of the bytes) ends a name: white
// space or a delimiter.
bool EndsName(const GBuffer& bytes, int32_t position) {
    if (position >= bytes.GetLength()) return true;
    const char c = bytes.GetData()[position];
    return std::strchr(" \t\r\n\f/<>[](){}%", c) != nullptr || c == '\0';
}

}  // namespace

std::unique_ptr<GANativeTempPatchStream> GANativeXRefUpdate::OpenPatchStream(const GAObjectID& id,
                                                                             const GBuffer& key) {
    const GAObjectID plain = Plain(id);
    if (freed.Find(plain) || !IsStored(plain)) return nullptr;
    const int32_t keyLength = key.GetLength();
    GANativeTempInStream in(plain, *store);
    GBuffer chunk;
    GBuffer more;
    int64_t chunkStart = 0;
    while (in.Read(chunk, 4096) > 0) {
        for (int32_t i = 0; i < chunk.GetLength(); ++i) {
            if (chunk.GetData()[i] != '/') continue;
            // The key and the byte after it, which must end the name: a
            // longer name ("/ContentsX") is another key.
            if (chunk.GetLength() - (i + 1) < keyLength + 1) {
                const int32_t missing = keyLength + 1 - (chunk.GetLength() - (i + 1));
                const int32_t got = std::max(0, in.Read(more, missing));
                if (got < missing - 1) return nullptr;
                if (got > 0) chunk.Append(more.GetData(), more.GetLength());
            }
            if (std::memcmp(chunk.GetData() + i + 1, key.GetData(), static_cast<size_t>(keyLength)) == 0 &&
                EndsName(chunk, i + 1 + keyLength)) {
                return std::make_unique<GANativeTempPatchStream>(plain, chunkStart + i + 1, *store);
            }
        }
        chunkStart += chunk.GetLength();
    }
    return nullptr;
}

void GANativeXRefUpdate::GetFreeList(GArray<GAObjectID>& out) const {
    fileXRef->GetFreeObjectIds(out);
    freed.ForEach([&](const GAObjectID& key, bool) { out.Append(key); });
}

bool GANativeXRefUpdate::IsCompressed(const GAObjectID& id) const {
    return !IsStored(id) && fileXRef->IsCompressed(id);
}

bool GANativeXRefUpdate::IsListed(const GAObjectID& id) const {
    return !IsStored(id) && fileXRef->IsListedInUse(id);
}

bool GANativeXRefUpdate::IsInXRefStream(const GAObjectID& id) const {
    return !IsStored(id) && fileXRef->IsInXRefStream(id);
}

GAObjectID GANativeXRefUpdate::GetObjectStreamId(const GAObjectID& id) const {
    return fileXRef->GetObjectStreamId(id);
}

GAObjectID GANativeXRefUpdate::TakeFreeObjectId() {
    GAObjectID id = NewObjectID();
    id.key = id.GetNumber() | GAObjectNativeImp::kNewBit | GAObjectNativeImp::kModifiedBit;
    return id;
}

std::unique_ptr<GOutStream> GANativeXRefUpdate::CreateKeyPatch(const GAObjectID& id, const GBuffer& key) {
    return OpenPatchStream(id, key);
}

const GADict& GANativeXRefUpdate::GetTrailer() const { return fileXRef->GetTrailer(); }

const GArray<int64_t>& GANativeXRefUpdate::GetRevisionEnds() const { return fileXRef->GetRevisionEnds(); }

GAObjectID GANativeXRefUpdate::GetFirstObject() const { return fileXRef->GetFirstObject(); }

void GANativeXRefUpdate::GetXRefStreamIds(GArray<GAObjectID>& out) const { fileXRef->GetXRefStreamIds(out); }
