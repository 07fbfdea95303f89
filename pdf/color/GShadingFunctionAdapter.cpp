#include "pdf/color/GShadingFunctionAdapter.h"

#include <cstddef>

GShadingFunctionAdapter::GShadingFunctionAdapter(const std::vector<GFunction*>& list) : functions(list) {
    if (functions.empty()) return;
    domain = functions.front()->GetDomain();
    for (GFunction* function : functions) {
        const int32_t count = function->GetOutputCount();
        std::vector<double> own = function->GetRange();
        own.resize(2 * static_cast<size_t>(count > 0 ? count : 0), 0.0);
        range.insert(range.end(), own.begin(), own.end());
        outputs += count > 0 ? count : 0;
    }
}

GShadingFunctionAdapter::~GShadingFunctionAdapter() = default;

void GShadingFunctionAdapter::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    out.clear();
    for (GFunction* function : functions) {
        function->Evaluate(in, scratch);
        out.insert(out.end(), scratch.begin(), scratch.end());
    }
}

int32_t GShadingFunctionAdapter::GetInputCount() {
    return functions.empty() ? 0 : functions.front()->GetInputCount();
}

int32_t GShadingFunctionAdapter::LastCount(int32_t n) const {
    int64_t others = 0;
    for (size_t i = 0; i + 1 < functions.size(); ++i) others += functions[i]->GetOutputCount();
    const int64_t last = static_cast<int64_t>(n) - others;
    return last > 0 && last <= n ? static_cast<int32_t>(last) : 0;
}

bool GShadingFunctionAdapter::CanSetOutputCount(int32_t n) {
    if (functions.empty()) return false;
    const int32_t last = LastCount(n);
    return last > 0 && functions.back()->CanSetOutputCount(last);
}

bool GShadingFunctionAdapter::SetOutputCount(int32_t n) {
    if (!CanSetOutputCount(n)) return false;
    return functions.back()->SetOutputCount(LastCount(n));
}
