#include "pdf/color/GOFunctionType0.h"

#include <cmath>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GBitReader.h"
#include "base/io/GBitWriter.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"

namespace {

const GName kSize("Size");
const GName kBitsPerSample("BitsPerSample");
const GName kOrder("Order");
const GName kEncode("Encode");
const GName kDecode("Decode");
const GName kRange("Range");
const GName kDomain("Domain");
const GName kFunctionType("FunctionType");

bool IsNumber(const GAObject& value) { return value.IsValid() && value.GetType() == kGANumberType; }

bool IsPresent(const GAObject& value) { return value.IsValid() && value.GetType() != kGANullType; }

// A count or size read from a file: an integer that fits, else the
// wrong-type error.
int32_t ReadInt(const GANumber& number) {
    const double value = number.GetValue();
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) throw GAExWrongObjectType();
    return static_cast<int32_t>(value);
}

}  // namespace

GOFunctionType0::~GOFunctionType0() = default;

uint32_t GOFunctionType0::Quantise(double s, double s0, double s1) {
    if (s1 == s0) return 0;
    const double v = std::round((s - s0) / (s1 - s0) * 255.0);
    if (!(v > 0)) return 0;
    return v >= 255 ? 255u : static_cast<uint32_t>(v);
}

GSampledFunction& GOFunctionType0::GetSampler() {
    if (sampler) return *sampler;
    const GAStream stream(GetObject());
    const GADict dict = stream.GetDict();
    auto made = std::make_unique<GSampledFunction>();

    const std::vector<double>& domain = GetDomain();
    const std::vector<double> range = GetRange();
    const size_t m = domain.size() / 2;
    const size_t n = range.size() / 2;
    if (m < 1 || m > kMaxInputs || n < 1 || n > kMaxOutputs) throw GAExWrongObjectType();

    const GAObject orderValue = dict.Get(kOrder);
    int32_t order = IsNumber(orderValue) ? ReadInt(GANumber(orderValue)) : 1;
    if (order != 3) order = 1;

    std::vector<int32_t> sizes;
    const GAObject sizeValue = dict.Get(kSize);
    if (IsNumber(sizeValue)) {
        sizes.push_back(ReadInt(GANumber(sizeValue)));
    } else if (sizeValue.IsValid() && sizeValue.GetType() == kGAArrayType) {
        const GAArray array(sizeValue);
        const int32_t count = std::min<int32_t>(array.GetCount(), kMaxInputs + 1);
        for (int32_t i = 0; i < count; ++i) sizes.push_back(ReadInt(array.GetNumber(i)));
    }
    if (sizes.size() < m) throw GAExWrongObjectType();
    sizes.resize(m);
    int64_t count = static_cast<int64_t>(n);
    for (int32_t size : sizes) {
        if (size < 1) throw GAExWrongObjectType();
        if (size <= 3) order = 1;
        count *= size;
        if (count > kMaxSamples) throw GAExWrongObjectType();
    }
    made->SetOrder(order);
    made->SetSize(sizes);

    const GAObject decodeValue = dict.Get(kDecode);
    if (IsPresent(decodeValue)) {
        std::vector<double> values;
        ReadNumbers(decodeValue, values);
        if (values.size() < 2 * n) throw GAExWrongObjectType();
        made->SetDecode(values);
    }
    const GAObject encodeValue = dict.Get(kEncode);
    if (IsPresent(encodeValue)) {
        std::vector<double> values;
        ReadNumbers(encodeValue, values);
        if (values.size() < 2 * m) throw GAExWrongObjectType();
        made->SetEncode(values);
    }

    const int32_t bits = ReadInt(dict.GetNumber(kBitsPerSample));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 12 && bits != 16 && bits != 24 &&
        bits != 32)
        throw GAExWrongObjectType();
    // Only the samples the data hold are kept: those past its end are 0.
    std::vector<double> samples;
    std::unique_ptr<GInStream> data = stream.GetInStream(true);
    if (data) {
        GBitReader reader(*data);
        samples.reserve(static_cast<size_t>(std::min<int64_t>(count, 65536)));
        for (int64_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            const bool whole = reader.GetBits(bits, value);
            if (value != 0 || whole) samples.push_back(static_cast<double>(value));
            if (!whole) break;
        }
    }
    const double top = bits >= 32 ? 4294967295.0 : static_cast<double>((uint64_t{1} << bits) - 1);
    std::vector<double> sampleRanges;
    for (size_t j = 0; j < n; ++j) {
        sampleRanges.push_back(0);
        sampleRanges.push_back(top);
    }
    made->SetSamples(std::move(samples), sizes, sampleRanges);
    made->SetRange(range);
    made->SetDomain(domain);
    sampler = std::move(made);
    return *sampler;
}

GOFunctionType0::GOFunctionType0(const GADoc& doc, const GSampledFunction& function)
    : GOFunction(GAObject()) {
    auto copy = std::make_unique<GSampledFunction>(function);
    GADict dict(doc, kGADirect);
    std::vector<double> sizes;
    for (int32_t size : copy->GetSize()) sizes.push_back(size);
    dict.Put(kOrder, GANumber(doc, kGADirect, copy->GetOrder()));
    dict.Put(kSize, NumberArray(doc, sizes));
    dict.Put(kDecode, NumberArray(doc, copy->GetDecode()));
    dict.Put(kEncode, NumberArray(doc, copy->GetEncode()));
    dict.Put(kRange, NumberArray(doc, copy->GetRange()));
    dict.Put(kDomain, NumberArray(doc, copy->GetDomain()));
    dict.Put(kBitsPerSample, GANumber(doc, kGADirect, 8));
    dict.Put(kFunctionType, GANumber(doc, kGADirect, 0));

    GBuffer data;
    {
        GMemoryOutStream target(data);
        GBitWriter writer(target);
        const std::vector<double>& samples = copy->GetSamples();
        const std::vector<double>& ranges = copy->GetSampleRanges();
        const size_t n = static_cast<size_t>(std::max(copy->GetOutputCount(), 1));
        for (size_t i = 0; i < samples.size(); ++i) {
            const size_t j = i % n;
            const double s0 = 2 * j + 1 < ranges.size() ? ranges[2 * j] : 0.0;
            const double s1 = 2 * j + 1 < ranges.size() ? ranges[2 * j + 1] : 0.0;
            writer.PutBits(Quantise(samples[i], s0, s1), 8);
        }
    }
    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    const GAStream stream(doc, dict, data, filters, false);
    ReplaceObject(stream);
    sampler = std::move(copy);
}
