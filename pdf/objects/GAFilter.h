#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "base/core/GAllocator.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GInStream.h"

class GAASCII85FilterImp;
class GAASCIIHexFilterImp;
class GACCITTFilterImp;
class GADCTFilterImp;
class GADict;
class GAFlateFilterImp;
class GAJPXFilterImp;
class GALZWFilterImp;
class GARunLengthFilterImp;
class GInStream;

// The filter kinds, in the order of their display names.
namespace GAFilterKind {
constexpr int32_t kASCIIHex = 0;
constexpr int32_t kASCII85 = 1;
constexpr int32_t kCCITTFax = 2;
constexpr int32_t kDCT = 3;
constexpr int32_t kFlate = 4;
constexpr int32_t kLZW = 5;
constexpr int32_t kRunLength = 6;
constexpr int32_t kJBIG2 = 7;
constexpr int32_t kJPX = 8;
constexpr int32_t kUnknown = 9;
}  // namespace GAFilterKind

// One filter description: the kind with its parameters, able to make the
// streams that encode or decode data with it.
class GAFilterImp : public GRefCount, public GFastAllocatable {
public:
    ~GAFilterImp() override;

    // The new stream takes the source over.
    virtual std::unique_ptr<GInStream> CreateEncodeStream(std::unique_ptr<GInStream> source) = 0;
    virtual std::unique_ptr<GInStream> CreateDecodeStream(std::unique_ptr<GInStream> source) = 0;
    // The source stays the caller's and must outlive the new stream.
    virtual std::unique_ptr<GInStream> CreateEncodeStream(GInStream& source) = 0;
    virtual std::unique_ptr<GInStream> CreateDecodeStream(GInStream& source) = 0;
    // True for ASCIIHex, ASCII85, Flate and LZW.
    virtual bool IsGeneralPurpose() const = 0;
    virtual int32_t GetType() const = 0;
    // Empties the dictionary, then stores the decode parameters.
    virtual void WriteParameters(GADict& params) const;
    virtual void WriteEncodeParameters(GADict& params) const;
    virtual void ReadParameters(const GADict& params);
    virtual GAASCIIHexFilterImp* AsASCIIHex();
    virtual GAASCII85FilterImp* AsASCII85();
    virtual GACCITTFilterImp* AsCCITTFax();
    virtual GAFlateFilterImp* AsFlate();
    virtual GADCTFilterImp* AsDCT();
    virtual GAJPXFilterImp* AsJPX();
    virtual GALZWFilterImp* AsLZW();
    virtual GARunLengthFilterImp* AsRunLength();
};

// The counted handle of a filter description; may be empty. The makers of
// descriptions and the rules of filter names are the stream filters' own
// (GAFilters, pdf/filters/GAFilters.h).
class GAFilter {
public:
    GAFilter() noexcept = default;
    // Adds a reference (null allowed).
    explicit GAFilter(GAFilterImp* imp) noexcept : filter(imp) {}

    bool IsValid() const { return filter != nullptr; }
    GAFilterImp* GetImp() const { return filter.Get(); }

    // Streams that take the source over...
    std::unique_ptr<GInStream> CreateEncodeStream(std::unique_ptr<GInStream> source) const {
        return filter->CreateEncodeStream(std::move(source));
    }
    std::unique_ptr<GInStream> CreateDecodeStream(std::unique_ptr<GInStream> source) const {
        return filter->CreateDecodeStream(std::move(source));
    }
    // ... and streams that leave it to the caller.
    std::unique_ptr<GInStream> CreateEncodeStreamKeepingSource(GInStream& source) const {
        return filter->CreateEncodeStream(source);
    }
    std::unique_ptr<GInStream> CreateDecodeStreamKeepingSource(GInStream& source) const {
        return filter->CreateDecodeStream(source);
    }
    // The same under the implementation's names.
    std::unique_ptr<GInStream> CreateEncodeStream(GInStream& source) const {
        return filter->CreateEncodeStream(source);
    }
    std::unique_ptr<GInStream> CreateDecodeStream(GInStream& source) const {
        return filter->CreateDecodeStream(source);
    }
    bool IsGeneralFilter() const { return filter->IsGeneralPurpose(); }
    bool IsGeneralPurpose() const { return filter->IsGeneralPurpose(); }
    int32_t GetType() const { return filter->GetType(); }
    void WriteDecodeParameters(GADict& params) const { filter->WriteParameters(params); }
    void WriteParameters(GADict& params) const { filter->WriteParameters(params); }
    void WriteEncodeParameters(GADict& params) const { filter->WriteEncodeParameters(params); }
    void ReadParameters(const GADict& params) { filter->ReadParameters(params); }

private:
    GRef<GAFilterImp> filter;
};

// The display name of a filter kind: the text of 1000501 + kind, "Unknown"
// (1000510) for a kind outside 0 to 9.
int32_t GAFilterDisplayNameId(int32_t kind);
