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
class GBuffer;
class GString;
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

// The counted handle of a filter description; may be empty.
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

    // A CCITT fax description (defined with that description).
    static GAFilter MakeCCITT(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns, int32_t rows,
                              bool endOfBlock, bool blackIs1, int32_t damagedRowsBeforeError);
    static GAFilter MakeCCITT(const GADict& params);
    // A description of the unknown kind, whose streams all fail.
    static GAFilter MakeUnknown();

    // The makers and name rules of the descriptions (GAFilters), under
    // this class's names.
    static GAFilter MakeASCIIHex();
    static GAFilter MakeASCII85();
    static GAFilter MakeRunLength();
    static GAFilter MakeJBIG2();
    static GAFilter MakeJBIG2(const GADict& params);
    // Note the order: columns second.
    static GAFilter MakeFlate(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent);
    static GAFilter MakeFlate(const GADict& params);
    // Note the order: columns fourth.
    static GAFilter MakeLZW(int32_t predictor, int32_t colors, int32_t bitsPerComponent, int32_t columns,
                            int32_t earlyChange);
    static GAFilter MakeLZW(const GADict& params);
    static GAFilter MakeCCITTFax(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                                 int32_t rows, bool endOfBlock, bool blackIs1,
                                 int32_t damagedRowsBeforeError);
    static GAFilter MakeCCITTFax(const GADict& params);
    static GAFilter MakeDCT(int32_t colorTransform, int32_t columns, int32_t rows, int32_t colors,
                            int32_t quality);
    static GAFilter MakeJPX(int32_t width, int32_t height, int32_t colors, int32_t bitsPerComponent,
                            bool lossless, double quality);
    static GAFilter MakeJPX();
    static int32_t GetTypeFromName(const GBuffer& name);
    static GBuffer GetTypeName(int32_t type);
    // The text of GAFilterDisplayNameId (type) in the string tables.
    static GString GetTypeDisplayName(int32_t type);
    static bool IsMarkedType(int32_t type);

    // The CCITT fax parameters; only for filters of that kind (type 2).
    int32_t GetK() const;
    void SetK(int32_t value);
    bool GetEndOfLine() const;
    void SetEndOfLine(bool value);
    bool GetEncodedByteAlign() const;
    void SetEncodedByteAlign(bool value);
    int32_t GetColumns() const;
    void SetColumns(int32_t value);
    int32_t GetRows() const;
    void SetRows(int32_t value);
    bool GetEndOfBlock() const;
    void SetEndOfBlock(bool value);
    bool GetBlackIs1() const;
    void SetBlackIs1(bool value);
    int32_t GetDamagedRowsBeforeError() const;
    void SetDamagedRowsBeforeError(int32_t value);

private:
    GRef<GAFilterImp> filter;
};

// The display name of a filter kind: the text of 1000501 + kind, "Unknown"
// (1000510) for a kind outside 0 to 9.
int32_t GAFilterDisplayNameId(int32_t kind);
