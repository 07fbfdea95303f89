#include "pdf/color/GOMeshShadingImp.h"

#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace {

const GName kBitsPerCoordinate("BitsPerCoordinate");
const GName kBitsPerComponent("BitsPerComponent");
const GName kBitsPerFlag("BitsPerFlag");
const GName kVerticesPerRow("VerticesPerRow");
const GName kDecode("Decode");

// A number truncated to an int; -1, which no width allows, outside the
// int range.
int32_t Truncated(const GANumber& number) {
    const double value = number.GetValue();
    if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
    return static_cast<int32_t>(value);
}

}  // namespace

GOMeshShadingImp::GOMeshShadingImp(const GAObject& stream) : GOShadingImp(stream) {
    if (stream.GetType() != kGAStreamType) throw GAExWrongObjectType();
}

GOMeshShadingImp::~GOMeshShadingImp() = default;

void GOMeshShadingImp::Load() {
    if (loaded) return;
    LoadBackground();
    const GADict& dict = GetDictionary();
    GOMeshLayout read;
    read.shadingType = GetShadingType();
    read.bitsPerCoordinate = Truncated(dict.GetNumber(kBitsPerCoordinate));
    read.bitsPerComponent = Truncated(dict.GetNumber(kBitsPerComponent));
    if (read.shadingType == 5) {
        read.verticesPerRow = Truncated(dict.GetNumber(kVerticesPerRow));
    } else {
        read.bitsPerFlag = Truncated(dict.GetNumber(kBitsPerFlag));
    }
    const GAArray decode = dict.GetArray(kDecode);
    const int32_t count = decode.GetCount();
    read.decode.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) read.decode.push_back(decode.GetNumber(i).GetValue());
    LoadFunctions(dict);
    if (GetFunctions().empty()) {
        const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(GetColorSpace());
        read.values = uniform != nullptr ? uniform->GetComponentCount() : 0;
    } else {
        read.values = 1;
    }
    read.Validate();
    GBuffer bytes;
    std::unique_ptr<GInStream> source = GAStream(GetObject()).GetInStream(true);
    if (source) GStreamUtils::ReadAll(*source, bytes);
    layout = std::move(read);
    data.SwapContents(bytes);
    loaded = true;
}

const GOMeshLayout& GOMeshShadingImp::GetLayout() {
    Load();
    return layout;
}

const GBuffer& GOMeshShadingImp::GetData() {
    Load();
    return data;
}

bool GOMeshShadingImp::GetNaturalBounds(GRect& out) {
    Load();
    double box[4];
    layout.GetNaturalBounds(box);
    out = {box[0], box[1], box[2], box[3]};
    return true;
}

void GOMeshShadingImp::SetColor(GOColorNValue& out, const std::vector<double>& found) {
    if (GetFunctions().empty()) {
        SetComponents(out, found);
        return;
    }
    EvaluateAt(found.empty() ? 0 : found[0], output);
    SetComponents(out, output);
}

bool GOMeshShadingImp::Answer(GOMeshScan::Result result, GOColorNValue& out, bool extend) {
    if (result != GOMeshScan::kMissed) {
        SetColor(out, values);
        return true;
    }
    if (!extend) return BackgroundAnswer(out);
    const auto* uniform = dynamic_cast<const GOUniformColorSpace*>(GetColorSpace());
    const int32_t n = uniform != nullptr ? uniform->GetComponentCount() : 0;
    SetComponents(out, std::vector<double>(static_cast<size_t>(n > 0 ? n : 0), 0.0));
    return true;
}

GOShadingImpType4::~GOShadingImpType4() = default;

bool GOShadingImpType4::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    return Answer(GOMeshScan::TriangleAt(GetLayout(), GetData(), p.x, p.y, extend, values), out, extend);
}

GOShadingImpType5::~GOShadingImpType5() = default;

bool GOShadingImpType5::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    return Answer(GOMeshScan::TriangleAt(GetLayout(), GetData(), p.x, p.y, extend, values), out, extend);
}

GOShadingImpType6_7::~GOShadingImpType6_7() = default;

bool GOShadingImpType6_7::GetColorAt(const GPoint& p, GOColorNValue& out, bool) {
    Load();
    return Answer(GOMeshScan::PatchAt(GetLayout(), GetData(), p.x, p.y, values), out, false);
}
