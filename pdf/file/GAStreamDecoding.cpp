#include "pdf/file/GAStreamDecoding.h"

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GPartialInStream.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"

namespace {

struct Keys {
    GName length{"Length"};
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

std::unique_ptr<GInStream> GAOpenDecodedStream(GAPDFFile& file, const GADict& dict, int64_t dataOffset) {
    // The decoders stop at the end of their data anyway.
    int64_t length = GANumberOr(dict, K().length, -1);
    std::unique_ptr<GInStream> raw =
        std::make_unique<GPartialInStream>(file.OpenInStream(dataOffset), 0, length >= 0 ? length : -1);
    GArray<GAFilter> filters;
    GADocFactory::GetInstance().ReadFilters(dict, filters);
    return GADocFactory::ChainDecodeFilters(std::move(raw), filters);
}
