#include "pdf/color/GOFunctionType4.h"

#include <memory>

#include "base/io/GInStream.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAStream.h"

GOFunctionType4::GOFunctionType4(const GAObject& stream) : GOFunction(stream) {
    if (!stream.IsValid() || stream.GetType() != kGAStreamType)
        throw GOSimpleException(GOExceptionCode::kInvalidPostScriptFunction);
}

GOFunctionType4::~GOFunctionType4() = default;

void GOFunctionType4::Compile() {
    std::unique_ptr<GInStream> source = GAStream(GetObject()).GetInStream(true);
    if (!source) throw GOSimpleException(GOExceptionCode::kInvalidPostScriptFunction);
    program.Compile(*source);
}

void GOFunctionType4::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    const std::vector<double>& domain = GetDomain();
    if (domain.size() != 2 * in.size()) throw GOSimpleException(GOExceptionCode::kInvalidPostScriptFunction);
    if (!program.IsCompiled()) Compile();
    clipped.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        double x = in[i];
        if (x < domain[2 * i]) x = domain[2 * i];
        if (x > domain[2 * i + 1]) x = domain[2 * i + 1];
        clipped[i] = x;
    }
    program.Run(clipped.data(), static_cast<int32_t>(clipped.size()));
    const std::vector<double>* range = GetDeclaredRange();
    const size_t n = range != nullptr ? range->size() / 2 : 0;
    const int32_t depth = program.GetDepth();
    if (static_cast<size_t>(depth) < n) throw GOSimpleException(GOExceptionCode::kInvalidPostScriptFunction);
    out.resize(n);
    for (size_t j = 0; j < n; ++j) {
        double y = GOCalculatorProgram::RealOf(
            program.GetEntry(depth - static_cast<int32_t>(n) + static_cast<int32_t>(j)));
        if (y < (*range)[2 * j]) y = (*range)[2 * j];
        if (y > (*range)[2 * j + 1]) y = (*range)[2 * j + 1];
        out[j] = y;
    }
}
