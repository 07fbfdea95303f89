#pragma once

#include <cstdint>
#include <utility>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAFilter.h"

// Views of a filter description of one kind, reaching its fields; each
// throws GAExWrongObjectType (1000000) for a handle of another kind.
class GAFlateFilter : public GAFilter {
public:
    explicit GAFlateFilter(const GAFilter& filter);
    int32_t GetPredictor() const;
    void SetPredictor(int32_t value);
    int32_t GetColors() const;
    void SetColors(int32_t value);
    int32_t GetBitsPerComponent() const;
    void SetBitsPerComponent(int32_t value);
    int32_t GetColumns() const;
    void SetColumns(int32_t value);

protected:
    GAFlateFilter(const GAFilter& filter, int32_t kind);
};

class GALZWFilter : public GAFlateFilter {
public:
    explicit GALZWFilter(const GAFilter& filter);
    int32_t GetEarlyChange() const;
    void SetEarlyChange(int32_t value);
};

class GACCITTFilter : public GAFilter {
public:
    explicit GACCITTFilter(const GAFilter& filter);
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
};

class GADCTFilter : public GAFilter {
public:
    explicit GADCTFilter(const GAFilter& filter);
    // forDecoding chooses the decoding transform, else the encoding one.
    int32_t GetColorTransform(bool forDecoding) const;
    void SetColorTransform(int32_t value, bool forDecoding);
    int32_t GetQuality() const;
    void SetQuality(int32_t value);
    void SetSize(const std::pair<int32_t, int32_t>& columnsAndRows);
    void SetColors(int32_t value);
};

class GAJPXFilter : public GAFilter {
public:
    explicit GAJPXFilter(const GAFilter& filter);
    double GetQuality() const;
    void SetQuality(double value);
    bool GetEncodeLosslessly() const;
    void SetEncodeLosslessly(bool value);
    void SetSize(const std::pair<int32_t, int32_t>& widthAndHeight);
    void SetColors(int32_t value);
    void SetBitsPerComponent(int32_t value);
    // The code and the ICC profile bytes together.
    void SetColorSpace(int32_t code, const GBuffer& iccProfile);
};
