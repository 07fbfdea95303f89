#pragma once

#include <cstdint>
#include <string>

#include "base/core/GBuffer.h"

class GAPDFFile;

// Direct reading and patching of a saved PDF file's bytes, for the two
// values the certification workflow keeps in the file itself: a session
// stream's Stamp string and a signature's ByteRange array. Each object is
// made for one offset, asked, and dropped. The file belongs to the document;
// nothing else may move its position while a scan runs. Offsets are 64-bit.

// A forward reader and token scanner from a file offset.
class GpwPDFFileElement {
public:
    // A token longer than this keeps only its first bytes: no keyword
    // the scans look for lies so deep in one run of non-blank bytes.
    static constexpr int32_t kMaxTokenBytes = 65536;

    GpwPDFFileElement(GAPDFFile& file, int64_t offset);
    virtual ~GpwPDFFileElement();
    GpwPDFFileElement(const GpwPDFFileElement&) = delete;
    GpwPDFFileElement& operator=(const GpwPDFFileElement&) = delete;

    // The next byte; false at the end of the file.
    bool ReadChar(uint8_t& byte);
    // The next token between blanks (tab, line feed, carriage return,
    // space), with "/Stamp" and "/Prev" split off as tokens of their own
    // where they end a keyword; its offset, or -1 at the end.
    int64_t NextToken(std::string& token, bool& lineEnd);

protected:
    GAPDFFile& file;
    int64_t startOffset;

private:
    bool Fill();

    GBuffer buffer;
    int32_t cursor = -1;
    int64_t bufferOffset = 0;
    int64_t currentOffset;
    std::string pendingToken;
    int64_t pendingOffset = -1;
    bool pendingLineEnd = false;
    bool hasPending = false;
};

// The Stamp string of the indirect object at an offset: found, decoded, and
// overwritten in place.
class GpwPDFFileSession : public GpwPDFFileElement {
public:
    // Scans for the first "/Stamp" before "%%EOF". A hexadecimal stamp with
    // a byte that is no hex digit raises GSimpleException 2452.
    GpwPDFFileSession(GAPDFFile& file, int64_t offset);

    // The decoded bytes; false (and empty) when none was found.
    bool GetStamp(GBuffer& value) const;
    int64_t GetStampOffset() const { return stampOffset; }
    int32_t GetStampLength() const { return stampLength; }
    bool IsHexadecimal() const { return hexadecimal; }

    // Overwrites the stamp with a placeholder of the given total length
    // (34 for a 16-byte stamp). Writes nothing, and answers false, when the
    // form does not fit or the file on disk no longer holds the bytes
    // scanned (another writer may have changed them since).
    bool WriteStampPlaceholder(int32_t length);
    // Overwrites the stamp: hexadecimal when it fits, else literal (with
    // CR and LF as octal escapes). Never past the old string's last byte;
    // false when nothing was written.
    bool WriteStamp(const GBuffer& value);

    static constexpr int32_t kStampWindow = 146;

private:
    int64_t ReadStampValue(int64_t position, GBuffer& value);
    // Writes text at the stamp's offset if the file on disk still holds the
    // bytes the scan saw there (and records them as the new ones).
    bool Patch(const std::string& text);

    GBuffer stamp;
    int64_t stampOffset = -1;
    int32_t stampLength = 0;
    bool found = false;
    bool hexadecimal = true;
    std::string written;
};

// Where the ByteRange array of the signature dictionary at an offset lies.
class GpwPDFFileDigSig : public GpwPDFFileElement {
public:
    static constexpr int32_t kSearchBytes = 10000;

    // Only blanks may stand between "/ByteRange" and its "[": an indirect
    // ByteRange ("12 0 R") is not found. Both offsets stay -1 then.
    GpwPDFFileDigSig(GAPDFFile& file, int64_t offset);
    int64_t GetByteRangeStart() const { return byteRangeStart; }
    int64_t GetByteRangeEnd() const { return byteRangeEnd; }
    // Overwrites the array, brackets included, with text padded with blanks
    // to its length; false, writing nothing, when text is longer or the file
    // on disk no longer holds the bytes found.
    bool WriteByteRange(const std::string& text);

private:
    int64_t byteRangeStart = -1;
    int64_t byteRangeEnd = -1;
    std::string array;
};
