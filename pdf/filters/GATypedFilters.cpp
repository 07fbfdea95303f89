#include "pdf/filters/GATypedFilters.h"

#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/objects/GAException.h"

namespace {

GAFilter Require(const GAFilter& filter, int32_t kind) {
    if (!filter.IsValid() || filter.GetType() != kind) throw GAExWrongObjectType();
    return filter;
}

GAPredictorFilterImp& Predictor(const GAFilter& filter) {
    GAFilterImp* imp = filter.GetImp();
    if (GAFlateFilterImp* flate = imp->AsFlate()) return *flate;
    return *imp->AsLZW();
}

}  // namespace

GString GAFilters::GetTypeDisplayName(int32_t type) {
    return GStringFileManager::GetString(GAFilterDisplayNameId(type));
}

GAFlateFilter::GAFlateFilter(const GAFilter& filter) : GAFilter(Require(filter, GAFilterKind::kFlate)) {}
GAFlateFilter::GAFlateFilter(const GAFilter& filter, int32_t kind) : GAFilter(Require(filter, kind)) {}
int32_t GAFlateFilter::GetPredictor() const { return Predictor(*this).predictor; }
void GAFlateFilter::SetPredictor(int32_t value) { Predictor(*this).predictor = value; }
int32_t GAFlateFilter::GetColors() const { return Predictor(*this).colors; }
void GAFlateFilter::SetColors(int32_t value) { Predictor(*this).colors = value; }
int32_t GAFlateFilter::GetBitsPerComponent() const { return Predictor(*this).bitsPerComponent; }
void GAFlateFilter::SetBitsPerComponent(int32_t value) { Predictor(*this).bitsPerComponent = value; }
int32_t GAFlateFilter::GetColumns() const { return Predictor(*this).columns; }
void GAFlateFilter::SetColumns(int32_t value) { Predictor(*this).columns = value; }

GALZWFilter::GALZWFilter(const GAFilter& filter) : GAFlateFilter(filter, GAFilterKind::kLZW) {}
int32_t GALZWFilter::GetEarlyChange() const { return GetImp()->AsLZW()->earlyChange; }
void GALZWFilter::SetEarlyChange(int32_t value) { GetImp()->AsLZW()->earlyChange = value; }

GACCITTFilter::GACCITTFilter(const GAFilter& filter) : GAFilter(Require(filter, GAFilterKind::kCCITTFax)) {}

#define G_CCITT_FIELD(Get, Set, Type, field)                                  \
    Type GACCITTFilter::Get() const { return GetImp()->AsCCITTFax()->field; } \
    void GACCITTFilter::Set(Type value) { GetImp()->AsCCITTFax()->field = value; }
G_CCITT_FIELD(GetK, SetK, int32_t, k)
G_CCITT_FIELD(GetEndOfLine, SetEndOfLine, bool, endOfLine)
G_CCITT_FIELD(GetEncodedByteAlign, SetEncodedByteAlign, bool, encodedByteAlign)
G_CCITT_FIELD(GetColumns, SetColumns, int32_t, columns)
G_CCITT_FIELD(GetRows, SetRows, int32_t, rows)
G_CCITT_FIELD(GetEndOfBlock, SetEndOfBlock, bool, endOfBlock)
G_CCITT_FIELD(GetBlackIs1, SetBlackIs1, bool, blackIs1)
G_CCITT_FIELD(GetDamagedRowsBeforeError, SetDamagedRowsBeforeError, int32_t, damagedRowsBeforeError)
#undef G_CCITT_FIELD

GADCTFilter::GADCTFilter(const GAFilter& filter) : GAFilter(Require(filter, GAFilterKind::kDCT)) {}
int32_t GADCTFilter::GetColorTransform(bool forDecoding) const {
    const GADCTFilterImp& dct = *GetImp()->AsDCT();
    return forDecoding ? dct.decodeTransform : dct.encodeTransform;
}
void GADCTFilter::SetColorTransform(int32_t value, bool forDecoding) {
    GADCTFilterImp& dct = *GetImp()->AsDCT();
    (forDecoding ? dct.decodeTransform : dct.encodeTransform) = value;
}
int32_t GADCTFilter::GetQuality() const { return GetImp()->AsDCT()->quality; }
void GADCTFilter::SetQuality(int32_t value) { GetImp()->AsDCT()->quality = value; }
void GADCTFilter::SetSize(const std::pair<int32_t, int32_t>& columnsAndRows) {
    GetImp()->AsDCT()->columns = columnsAndRows.first;
    GetImp()->AsDCT()->rows = columnsAndRows.second;
}
void GADCTFilter::SetColors(int32_t value) { GetImp()->AsDCT()->colors = value; }

GAJPXFilter::GAJPXFilter(const GAFilter& filter) : GAFilter(Require(filter, GAFilterKind::kJPX)) {}
double GAJPXFilter::GetQuality() const { return GetImp()->AsJPX()->quality; }
void GAJPXFilter::SetQuality(double value) { GetImp()->AsJPX()->quality = value; }
bool GAJPXFilter::GetEncodeLosslessly() const { return GetImp()->AsJPX()->lossless; }
void GAJPXFilter::SetEncodeLosslessly(bool value) { GetImp()->AsJPX()->lossless = value; }
void GAJPXFilter::SetSize(const std::pair<int32_t, int32_t>& widthAndHeight) {
    GetImp()->AsJPX()->width = widthAndHeight.first;
    GetImp()->AsJPX()->height = widthAndHeight.second;
}
void GAJPXFilter::SetColors(int32_t value) { GetImp()->AsJPX()->colors = value; }
void GAJPXFilter::SetBitsPerComponent(int32_t value) { GetImp()->AsJPX()->bitsPerComponent = value; }
void GAJPXFilter::SetColorSpace(int32_t code, const GBuffer& iccProfile) {
    GetImp()->AsJPX()->colorSpaceCode = code;
    GetImp()->AsJPX()->iccProfile = iccProfile;
}
