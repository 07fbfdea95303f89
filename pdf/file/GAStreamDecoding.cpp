#include "pdf/file/GAStreamDecoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GFlateDecode.h"
#include "base/io/GInStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"

namespace {

// Undoes the PNG row filters (predictors 10 to 15) of 8-bit samples.
class PNGRows : public GInStream {
public:
    PNGRows(GInStream* adopted, int32_t rowBytes, int32_t pixelBytes)
        : source(adopted), row(static_cast<size_t>(rowBytes), 0), previous(row), pixel(pixelBytes) {
        position = row.size();
    }

    GInStream* Clone() const override { return nullptr; }
    void Reset() override {
        source->Reset();
        std::fill(previous.begin(), previous.end(), 0);
        position = row.size();
        pending.Assign(nullptr, 0);
        taken = 0;
    }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (max < 1) return -1;
        while (out.GetLength() < max) {
            if (position == row.size() && !NextRow()) break;
            size_t n = std::min(row.size() - position, static_cast<size_t>(max - out.GetLength()));
            out.Append(row.data() + position, static_cast<int>(n));
            position += n;
        }
        return out.GetLength() > 0 ? out.GetLength() : -1;
    }

private:
    bool NextRow() {
        // One tag byte, then the row.
        const int need = static_cast<int>(row.size()) + 1;
        while (pending.GetLength() - taken < need) {
            if (taken > 0) {
                pending.Remove(0, taken);
                taken = 0;
            }
            GBuffer more;
            if (source->Read(more, 65536) <= 0) return false;
            pending += more;
        }
        const unsigned char* in = reinterpret_cast<const unsigned char*>(pending.GetData()) + taken;
        const unsigned char tag = in[0];
        ++in;
        if (tag > 4) GAThrowFileError(GAExceptionCode::kCorruptXRef);
        previous.swap(row);
        for (size_t i = 0; i < row.size(); ++i) {
            int left = i >= static_cast<size_t>(pixel) ? row[i - pixel] : 0;
            int up = previous[i];
            int corner = i >= static_cast<size_t>(pixel) ? previous[i - pixel] : 0;
            int predicted = 0;
            switch (tag) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) / 2;
                    break;
                case 4: {
                    int p = left + up - corner;
                    int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
                    predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
                    break;
                }
                default:
                    break;
            }
            row[i] = static_cast<unsigned char>(in[i] + predicted);
        }
        taken += need;
        position = 0;
        return true;
    }

    std::unique_ptr<GInStream> source;
    std::vector<unsigned char> row;
    std::vector<unsigned char> previous;
    int32_t pixel;
    size_t position;
    GBuffer pending;
    int taken = 0;
};

struct Keys {
    GName filter{"Filter"}, decodeParms{"DecodeParms"}, length{"Length"}, predictor{"Predictor"},
        columns{"Columns"}, colors{"Colors"}, bits{"BitsPerComponent"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

}  // namespace

int64_t GANumberOr(const GADict& dict, const GName& key, int64_t fallback) {
    GAObject value = dict.Get(key);
    return value.IsValid() && value.GetType() == kGANumberType ? GANumber(value).GetInt64() : fallback;
}

GInStream* GAOpenDecodedStream(GAPDFFile& file, const GADict& dict, int64_t dataOffset) {
    // The decoders stop at the end of their data anyway.
    int64_t length = GANumberOr(dict, K().length, -1);
    std::unique_ptr<GInStream> raw(
        new GPartialInStream(file.OpenInStream(dataOffset), 0, length >= 0 ? length : -1));
    GAObject filter = dict.Get(K().filter);
    GAObject parms = dict.Get(K().decodeParms);
    if (filter.IsValid() && filter.GetType() == kGAArrayType) {
        GAArray list(filter);
        if (list.GetCount() > 1) GAThrowFileError(GAExceptionCode::kUnknownFilter);
        filter = list.GetCount() == 1 ? list.Get(0) : GAObject();
        if (parms.IsValid() && parms.GetType() == kGAArrayType) {
            GAArray parmList(parms);
            parms = parmList.GetCount() > 0 ? parmList.Get(0) : GAObject();
        }
    }
    if (!filter.IsValid() || filter.GetType() == kGANullType) return raw.release();
    if (filter.GetType() != kGANameType) GAThrowFileError(GAExceptionCode::kUnknownFilter);
    GAName name(filter);
    if (name != "FlateDecode" && name != "Fl") GAThrowFileError(GAExceptionCode::kUnknownFilter);
    std::unique_ptr<GInStream> decoded(new GFlateDecode(raw.release()));
    if (!parms.IsValid() || parms.GetType() != kGADictType) return decoded.release();
    GADict p(parms);
    const int64_t predictor = GANumberOr(p, K().predictor, 1);
    if (predictor == 1) return decoded.release();
    const int64_t columns = GANumberOr(p, K().columns, 1);
    const int64_t colors = GANumberOr(p, K().colors, 1);
    const int64_t bits = GANumberOr(p, K().bits, 8);
    if (predictor < 10 || predictor > 15 || bits != 8 || colors < 1 || colors > 32 || columns < 1 ||
        columns * colors > 1 << 20) {
        GAThrowFileError(GAExceptionCode::kUnknownFilter);
    }
    return new PNGRows(decoded.release(), static_cast<int32_t>(columns * colors),
                       static_cast<int32_t>(colors));
}
