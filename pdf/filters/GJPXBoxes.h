#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/filters/GJPXImageInfo.h"

// Cuts a stream into JP2 boxes and the current box into sub-boxes; all
// numbers big-endian. A box is read as its bytes arrive, never allocated
// from its declared length. Lengths 2 to 7, extended lengths below 16 and
// boxes longer than the data throw GSimpleException 2453.
class GJPXBoxReader {
public:
    // Content longer than this cannot be held: 2453.
    static constexpr int64_t kMaxBox = int64_t{1} << 30;

    explicit GJPXBoxReader(GInStream& source) : source(source) {}
    virtual ~GJPXBoxReader() = default;
    GJPXBoxReader(const GJPXBoxReader&) = delete;
    GJPXBoxReader& operator=(const GJPXBoxReader&) = delete;

    // The type of the next top-level box, its content read; 0 when there is
    // none. With only given, a box of another type is not read further.
    uint32_t ReadBox(uint32_t only = 0);
    // The type of the next box inside the current one, the read position at
    // its content; 0 at the end.
    uint32_t NextSubBox();
    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    int64_t GetBoxLength() const { return length; }
    // Up to n bytes at the read position, which stays.
    GBuffer GetSubBuffer(int64_t n) const;
    // On by n bytes, at most to the end of the box.
    void Skip(int64_t n);

protected:
    const GBuffer& GetBox() const { return box; }
    int32_t GetPosition() const { return position; }

private:
    uint64_t Read(int n);

    GInStream& source;
    GBuffer box;
    int32_t position = 0;
    int32_t nextSubBox = 0;
    int64_t length = 0;
    bool lastSeen = false;
};

// Walks the boxes of a JP2/JPX file: the header into a description and the
// codestream box's content kept. IsOk is false when the data does not start
// with the signature box; boxes the description cannot hold (bpcc, a
// compression other than 7, more than 256 palette entries, odd palette
// columns, a bad ihdr or one of a size beyond 2^31 - 1) end the walk with
// what was read.
class GJPXParser : public GJPXBoxReader {
public:
    explicit GJPXParser(GInStream& source);

    bool IsOk() const { return ok; }
    const GJPXImageInfo& GetImage() const { return *image; }
    bool HasCodestream() const { return hasCodestream; }
    const GBuffer& GetCodestream() const { return codestream; }

private:
    bool Handle(uint32_t type);
    bool HandleHeader();

    bool ok = true;
    bool hasCodestream = false;
    GJPXImageInfoRef image = GMakeRef<GJPXImageInfo>();
    GBuffer codestream;
};
