/*
 * Fills in the stamp of a saved session by digesting the finished file and overwriting the zero
 * bytes reserved for it. The overload taking a signature field only works out where the ByteRange
 * lies, then hands over to the overload taking offsets. That one locates the session object,
 * checks the reserved bytes, calls Digest and writes the result once. The check comes before the
 * digest, so a file that does not match is left untouched.
 */
#include "certification/sessions/GpwSessionStamp.h"

#include <algorithm>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "certification/sessions/GpwPDFFileElement.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

namespace {

constexpr int32_t kPiece = 65536;
constexpr int32_t kStampBytes = 16;

// Digests [from, to) of the file.
void DigestRange(GAPDFFile& file, int64_t from, int64_t to, GMD4& md4) {
    GBuffer bytes;
    file.SetPosition(from);
    while (from < to) {
        // The minimum is taken in 64 bits because the rest of a large file may not fit an int32_t;
        // the result is at most kPiece, so the cast loses nothing.
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(kPiece, to - from));
        const int32_t got = file.Read(bytes, want);
        if (got <= 0) return;
        md4.Update(bytes.GetData(), static_cast<size_t>(got));
        // Moves on by what was read, not by what was asked, so a short read neither skips nor
        // repeats bytes.
        from += got;
    }
}

}  // namespace

void GpwSessionStamp::Digest(GAPDFFile& file, int64_t stampOffset, int32_t stampLength, int64_t rangeStart,
                             int64_t rangeEnd, uint8_t digest[16]) {
    const int64_t size = file.GetSize();
    const int64_t kept = file.GetPosition();
    GMD4 md4;
    // Two holes in file order: the stamp (left out) and the range (replaced).
    struct Hole {
        int64_t from;
        int64_t to;
        std::string text;
    };
    // The stamp's text is empty, so nothing is digested in its place. The second hole is a filler
    // that the loop ignores while count is 1.
    Hole holes[2] = {{stampOffset, stampOffset + stampLength, {}}, {-1, -1, {}}};
    int count = 1;
    if (rangeStart >= 0 && rangeEnd >= rangeStart) {
        std::string text(kRangePlaceholder);
        // rangeEnd is inclusive, hence the + 1. For a range 100 to 149 the width is 50, and the
        // 36-character placeholder gets 14 blanks.
        const size_t width = static_cast<size_t>(rangeEnd - rangeStart + 1);
        if (text.size() < width) text.append(width - text.size(), ' ');
        holes[1] = {rangeStart, rangeEnd + 1, text};
        count = 2;
        // The loop below only moves forward through the file, so the hole that starts first must
        // come first.
        if (holes[1].from < holes[0].from) std::swap(holes[0], holes[1]);
    }
    int64_t at = 0;
    for (int i = 0; i < count; ++i) {
        const Hole& hole = holes[i];
        // Clamping keeps the position from running backwards or past the end. With size 1000,
        // stamp [200, 234) and range 500 to 549, the digest takes [0, 200), [234, 500), the
        // placeholder text, then [550, 1000).
        const int64_t from = std::clamp<int64_t>(hole.from, at, size);
        DigestRange(file, at, from, md4);
        md4.Update(hole.text.data(), hole.text.size());
        at = std::clamp<int64_t>(hole.to, from, size);
    }
    DigestRange(file, at, size, md4);
    md4.Final(digest);
    file.SetPosition(kept);
}

GpwSessionStamp::Result GpwSessionStamp::Patch(const GAStream& sessionStream, const GADict* signatureField) {
    GADoc doc = sessionStream.GetDoc();
    GAPDFFile* file = doc.GetFile();
    if (file == nullptr) return Result::kNotFound;
    int64_t rangeStart = -1;
    int64_t rangeEnd = -1;
    if (signatureField != nullptr && signatureField->IsValid()) {
        const GAObject value = signatureField->Get(GName("V"));
        // Only an indirect value has an object offset of its own to parse from; otherwise the
        // range stays -1 and just the stamp is left out.
        if (value.IsValid() && value.IsIndirect()) {
            const int64_t offset = doc.GetObjectOffset(value);
            if (offset >= 0) {
                GpwPDFFileDigSig signature(*file, offset);
                rangeStart = signature.GetByteRangeStart();
                rangeEnd = signature.GetByteRangeEnd();
            }
        }
    }

    return Patch(sessionStream, rangeStart, rangeEnd);
}

GpwSessionStamp::Result GpwSessionStamp::Patch(const GAStream& sessionStream, int64_t rangeStart,
                                               int64_t rangeEnd) {
    GADoc doc = sessionStream.GetDoc();
    GAPDFFile* file = doc.GetFile();
    if (file == nullptr) return Result::kNotFound;
    const int32_t number = sessionStream.GetObjectNumber();
    const int32_t generation = sessionStream.GetGenerationNumber();
    const int64_t offset = doc.GetObjectOffset(number, generation);
    if (offset < 0) return Result::kNotFound;
    GpwPDFFileSession session(*file, offset);
    GBuffer written;
    if (!session.GetStamp(written)) return Result::kNotFound;

    // The writer's placeholder: sixteen zero bytes, encrypted like a string
    // of the stream object, in hexadecimal.
    const std::string zeros(kStampBytes, '\0');
    const GBuffer zero(zeros.data(), kStampBytes);
    GBuffer plain = written;
    if (doc.IsEncrypted()) doc.DecryptString(plain, number, generation);
    GBuffer sized = zero;
    if (doc.IsEncrypted()) doc.EncryptString(sized, number, generation);
    // Hexadecimal text takes two characters per byte plus the two angle brackets: 34 for 16 plain
    // bytes. Encryption can lengthen the string, so the expected length comes from zeros encrypted
    // the same way.
    if (!session.IsHexadecimal() || plain != zero || session.GetStampLength() != 2 * sized.GetLength() + 2)
        return Result::kNotPlaceholder;

    uint8_t digest[16];
    Digest(*file, session.GetStampOffset(), session.GetStampLength(), rangeStart, rangeEnd, digest);
    // The length goes in before encryption, since it is part of the plain stamp.
    GpwHistoryCheckSumGenerator::PutLength(digest, file->GetSize());
    GBuffer stamp(digest, kStampBytes);
    if (doc.IsEncrypted()) doc.EncryptString(stamp, number, generation);
    return session.WriteStamp(stamp) ? Result::kPatched : Result::kNotPlaceholder;
}
