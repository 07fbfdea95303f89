#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "pdf/objects/GADoc.h"

class GAArray;
class GAPDFFile;

// History stamps: the first 12 bytes of the MD4 digest of a file's first N
// bytes, then N as a 32-bit big-endian number. A stamp tells an accident
// from an unchanged prefix; it is unkeyed and proves nothing against one
// who changes the file on purpose (the audit-trail signature does that).

// Computes the stamp of a document's file.
class GpwHistoryCheckSumGenerator {
public:
    // The largest N a stamp can carry.
    static constexpr int64_t kMaxLength = 0xFFFFFFFFLL;
    static constexpr int32_t kPiece = 4096;
    static constexpr int32_t kDocumentPiece = 1048576;
    // What one read asks the file for at most: few reads, and a block the
    // digest finds still in the cache.
    static constexpr int32_t kBlock = 65536;

    GpwHistoryCheckSumGenerator(const GADoc& doc, int64_t length);
    // N: the file's whole size.
    explicit GpwHistoryCheckSumGenerator(const GADoc& doc);
    GpwHistoryCheckSumGenerator(const GpwHistoryCheckSumGenerator&) = delete;
    GpwHistoryCheckSumGenerator& operator=(const GpwHistoryCheckSumGenerator&) = delete;

    int64_t GetLength() const { return length; }
    // Whether N fits the stamp's count.
    bool IsStampable() const { return length >= 0 && length <= kMaxLength; }
    // The 16-byte stamp over whole 4,096-byte pieces (read a block of them
    // at a time); what a short file does not deliver is not digested. False, and out empty, for a file that
    // is not stampable.
    bool Compute(GBuffer& out);
    // The 20-byte stamp of the original document: the stamp of the whole
    // file (read in 1 MiB pieces) and four check bytes from the MD4 of
    // those 16 bytes, each masked.
    bool ComputeDocumentStamp(GBuffer& out);

    // The same over a file: the stamp of its first length bytes.
    static bool ComputeStamp(GAPDFFile& file, int64_t length, GBuffer& out);
    // bytes 12 to 15 of a digest replaced by N.
    static void PutLength(uint8_t digest[16], int64_t length);

private:
    static void Digest(GAPDFFile& file, int64_t count, int32_t piece, uint8_t digest[16]);

    GADoc doc;
    int64_t length;
};

// The header digits a file carried before a later session raised its PDF
// version, and where they stand.
struct GpwStampChange {
    bool patch = false;
    int32_t oldMajor = 1;
    int32_t majorPosition = -1;
    int32_t oldMinor = 3;
    int32_t minorPosition = -1;

    // From the StampChanges of the sessions after index after (-1: all) and
    // the header of the document's file.
    void Find(const GADoc& doc, const GAArray& sessions, int32_t after);

    bool operator==(const GpwStampChange& other) const {
        return patch == other.patch && oldMajor == other.oldMajor && oldMinor == other.oldMinor;
    }
    uint32_t Hash() const {
        return static_cast<uint32_t>(patch) ^ static_cast<uint32_t>(oldMajor) ^
               static_cast<uint32_t>(oldMinor);
    }
};

// An MD4 digest from a file's offset 0 that puts a change's old header
// digits back while it digests. Copies continue independently.
class GpwStampDigest {
public:
    static constexpr int32_t kPendingBytes = 1001;

    void Start(const GpwStampChange* change);
    void Update(const void* bytes, size_t count);
    // The 16 raw digest bytes.
    void Finish(uint8_t digest[16]);

private:
    void ApplyPatch();

    GMD4 md4;
    bool pending = false;
    GBuffer pendingBytes;
    const GpwStampChange* change = nullptr;
};
