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

GAFilter GAFilter::MakeASCIIHex() { return GAFilters::MakeASCIIHex(); }
GAFilter GAFilter::MakeASCII85() { return GAFilters::MakeASCII85(); }
GAFilter GAFilter::MakeRunLength() { return GAFilters::MakeRunLength(); }
GAFilter GAFilter::MakeJBIG2() { return GAFilters::MakeJBIG2(); }
GAFilter GAFilter::MakeJBIG2(const GADict& params) { return GAFilters::MakeJBIG2(params); }
GAFilter GAFilter::MakeFlate(int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
    return GAFilters::MakeFlate(predictor, columns, colors, bitsPerComponent);
}
GAFilter GAFilter::MakeFlate(const GADict& params) { return GAFilters::MakeFlate(params); }
GAFilter GAFilter::MakeLZW(int32_t predictor, int32_t colors, int32_t bitsPerComponent, int32_t columns,
                           int32_t earlyChange) {
    return GAFilters::MakeLZW(predictor, colors, bitsPerComponent, columns, earlyChange);
}
GAFilter GAFilter::MakeLZW(const GADict& params) { return GAFilters::MakeLZW(params); }
GAFilter GAFilter::MakeCCITTFax(int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                                int32_t rows, bool endOfBlock, bool blackIs1,
                                int32_t damagedRowsBeforeError) {
    return GAFilters::MakeCCITTFax(k, endOfLine, encodedByteAlign, columns, rows, endOfBlock, blackIs1,
                                   damagedRowsBeforeError);
}
GAFilter GAFilter::MakeCCITTFax(const GADict& params) { return GAFilters::MakeCCITTFax(params); }
GAFilter GAFilter::MakeDCT(int32_t colorTransform, int32_t columns, int32_t rows, int32_t colors,
                           int32_t quality) {
    return GAFilters::MakeDCT(colorTransform, columns, rows, colors, quality);
}
GAFilter GAFilter::MakeJPX(int32_t width, int32_t height, int32_t colors, int32_t bitsPerComponent,
                           bool lossless, double quality) {
    return GAFilters::MakeJPX(width, height, colors, bitsPerComponent, lossless, quality);
}
GAFilter GAFilter::MakeJPX() { return GAFilters::MakeJPX(); }
int32_t GAFilter::GetTypeFromName(const GBuffer& name) { return GAFilters::GetTypeFromName(name); }
GBuffer GAFilter::GetTypeName(int32_t type) { return GAFilters::GetTypeName(type); }
GString GAFilter::GetTypeDisplayName(int32_t type) {
    return GStringFileManager::GetString(GAFilterDisplayNameId(type));
}
bool GAFilter::IsMarkedType(int32_t type) { return GAFilters::IsMarkedType(type); }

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
