#include "certification/sessions/GpwHistoryCheckSum.h"

#include <string>

#include "certification/kp2/KP2Constants.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"

GpwHistoryCheckSumGenerator::GpwHistoryCheckSumGenerator(const GADoc& doc, int64_t length)
    : doc(doc), length(length) {}

GpwHistoryCheckSumGenerator::GpwHistoryCheckSumGenerator(const GADoc& doc)
    : doc(doc), length(doc.GetFile()->GetSize()) {}

void GpwHistoryCheckSumGenerator::PutLength(uint8_t digest[16], int64_t count) {
    const uint32_t n = static_cast<uint32_t>(count);
    digest[12] = static_cast<uint8_t>(n >> 24);
    digest[13] = static_cast<uint8_t>(n >> 16);
    digest[14] = static_cast<uint8_t>(n >> 8);
    digest[15] = static_cast<uint8_t>(n);
}

void GpwHistoryCheckSumGenerator::Digest(GAPDFFile& file, int64_t count, int32_t piece, uint8_t digest[16]) {
    file.SetPosition(0);
    GMD4 md4;
    GBuffer bytes;
    // Whole pieces at a time, as many as make a block: the digest of the
    // bytes delivered does not depend on how they were split, and one read
    // of a block costs what one read of a piece does.
    const int32_t block = piece >= kBlock ? piece : kBlock / piece * piece;
    int64_t remaining = count;
    while (remaining > 0) {
        const int32_t want = remaining > block ? block : static_cast<int32_t>(remaining);
        const int32_t got = file.Read(bytes, want);
        if (got <= 0) break;
        md4.Update(bytes.GetData(), static_cast<size_t>(got));
        remaining -= got;
    }
    md4.Final(digest);
}

bool GpwHistoryCheckSumGenerator::Compute(GBuffer& out) { return ComputeStamp(*doc.GetFile(), length, out); }

bool GpwHistoryCheckSumGenerator::ComputeStamp(GAPDFFile& file, int64_t count, GBuffer& out) {
    out.SetLength(0);
    // A count the stamp cannot hold is refused, never wrapped.
    if (count < 0 || count > kMaxLength) return false;
    uint8_t digest[16];
    Digest(file, count, kPiece, digest);
    PutLength(digest, count);
    out = GBuffer(digest, 16);
    return true;
}

bool GpwHistoryCheckSumGenerator::ComputeDocumentStamp(GBuffer& out) {
    out.SetLength(0);
    if (!IsStampable()) return false;
    uint8_t stamp[20];
    Digest(*doc.GetFile(), length, kDocumentPiece, stamp);
    PutLength(stamp, length);
    GMD4 md4;
    md4.Update(stamp, 16);
    uint8_t check[16];
    md4.Final(check);
    for (int32_t i = 0; i < 4; ++i)
        stamp[16 + i] = static_cast<uint8_t>(check[i] ^ check[i + 4] ^ check[i + 8] ^ check[i + 12] ^
                                             KP2::Constants::kDocumentStampMasks[i]);
    out = GBuffer(stamp, 20);
    return true;
}

namespace {

const GName& Key(int which) {
    static const GName keys[] = {GName("StampChanges"), GName("Type"), GName("Version"), GName("OldMajor"),
                                 GName("OldMinor")};
    return keys[which];
}

// An integer value of the dictionary, or false.
bool IntegerOf(const GADict& dict, const GName& key, int32_t& out) {
    const GAObject value = dict.Get(key);
    if (!value.IsValid() || value.GetType() != kGANumberType) return false;
    const GANumber number(value);
    if (!number.IsInteger()) return false;
    out = number.GetInt();
    return true;
}

}  // namespace

void GpwStampChange::Find(const GADoc& doc, const GAArray& sessions, int32_t after) {
    *this = GpwStampChange();
    const int32_t count = sessions.IsValid() ? sessions.GetCount() : 0;
    for (int32_t i = after + 1; i < count && !patch; ++i) {
        const GAObject element = sessions.Get(i);
        if (!element.IsValid() || element.GetType() != kGAStreamType) continue;
        const GAObject changes = GAStream(element).GetDict().Get(Key(0));
        if (!changes.IsValid() || changes.GetType() != kGAArrayType) continue;
        const GAArray list(changes);
        for (int32_t j = 0; j < list.GetCount() && !patch; ++j) {
            const GAObject entry = list.Get(j);
            if (!entry.IsValid() || entry.GetType() != kGADictType) continue;
            const GADict dict(entry);
            const GAObject type = dict.Get(Key(1));
            if (!type.IsValid() || type.GetType() != kGANameType) continue;
            if (GAName(type).GetBytes() != GBuffer("Version")) continue;
            int32_t value = 0;
            if (IntegerOf(dict, Key(3), value)) {
                oldMajor = value;
                if (static_cast<uint32_t>(value) <= 9) patch = true;
            }
            if (IntegerOf(dict, Key(4), value)) {
                oldMinor = value;
                if (static_cast<uint32_t>(value) <= 9) patch = true;
            }
        }
    }
    if (!patch) return;
    GAPDFFile* file = doc.GetFile();
    const int64_t kept = file->GetPosition();
    file->SetPosition(0);
    GBuffer head;
    const int32_t got = file->Read(head, 1000);
    file->SetPosition(kept);
    const std::string bytes = got > 0 ? std::string(head.GetData(), static_cast<size_t>(got)) : std::string();
    size_t at = bytes.find("%PDF-");
    if (at != std::string::npos) {
        majorPosition = static_cast<int32_t>(at + 5);
    } else if ((at = bytes.find("%!PS-Adobe")) != std::string::npos &&
               (at = bytes.find("PDF", at)) != std::string::npos) {
        majorPosition = static_cast<int32_t>(at + 3);
    }
    if (majorPosition >= 0) minorPosition = majorPosition + 2;
}

void GpwStampDigest::Start(const GpwStampChange* stampChange) {
    md4.Init();
    change = stampChange;
    pending = change != nullptr && change->patch;
    pendingBytes.SetLength(0);
}

void GpwStampDigest::Update(const void* bytes, size_t count) {
    if (!pending) {
        md4.Update(bytes, count);
        return;
    }
    pendingBytes.Append(bytes, static_cast<int>(count));
    if (pendingBytes.GetLength() < kPendingBytes) return;
    ApplyPatch();
    md4.Update(pendingBytes.GetData(), static_cast<size_t>(pendingBytes.GetLength()));
    pending = false;
    pendingBytes.SetLength(0);
}

void GpwStampDigest::Finish(uint8_t digest[16]) {
    if (pending) {
        ApplyPatch();
        md4.Update(pendingBytes.GetData(), static_cast<size_t>(pendingBytes.GetLength()));
        pending = false;
        pendingBytes.SetLength(0);
    }
    md4.Final(digest);
}

void GpwStampDigest::ApplyPatch() {
    // Only inside the bytes held: a header not found, or a prefix shorter
    // than the header, writes nothing there.
    char* data = pendingBytes.GetWritableData();
    const int32_t held = pendingBytes.GetLength();
    const std::string major = std::to_string(change->oldMajor);
    const std::string minor = std::to_string(change->oldMinor);
    // Both places take the old digit whatever stands there now: the stamp
    // was taken over the header as it was.
    auto put = [&](int32_t position, char digit) {
        if (position >= 0 && position < held) data[position] = digit;
    };
    put(change->majorPosition, major[0]);
    put(change->minorPosition, minor[0]);
}
