#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/io/GInStream.h"
#include "fonts/encodings/GFFreeTypeStream.h"
#include "fonts/encodings/GFParsedStream.h"

// Reads the bytes behind a FreeType stream record back as an engine stream:
// the font program of an opened face. A record with a read function is read
// through it (at the adapter's own position), any other through its bytes.
class GFFreeTypeStreamAdapter : public GInStream {
public:
    // Over the record of an owner's face; the adapter holds the owner, which
    // keeps the record open. GFException 700010 when record is null.
    GFFreeTypeStreamAdapter(FT_StreamRec_* record, GRef<const GFParsedStreamImp> owner);
    // Owns the record: it, its copies and clones share it, and the last of
    // them closes and frees it. GFException 700010 when record is null.
    explicit GFFreeTypeStreamAdapter(GFFreeTypeStream record);
    GFFreeTypeStreamAdapter(const GFFreeTypeStreamAdapter& other);
    ~GFFreeTypeStreamAdapter() override;

    std::unique_ptr<GInStream> Clone() const override;
    // A count of 0 reads nothing and answers 0; -1 at the end.
    int32_t Read(GBuffer& out, int32_t max) override;
    int64_t Skip(int64_t n) override;
    void Reset() override;

    int64_t GetSize() const;

private:
    FT_StreamRec_* record;
    GRef<const GFParsedStreamImp> owner;
    std::shared_ptr<FT_StreamRec_> ownedRecord;
    int64_t position;
};
