#include "pdf/color/GOColorValue.h"

#include <functional>
#include <utility>

#include "base/core/GNumericHelpers.h"
#include "pdf/objects/GANumber.h"

GOColorValue::~GOColorValue() = default;

GArray<double> GOColorValue::GetComponentArray() const {
    GArray<double> out;
    GetComponents(out);
    return out;
}

bool GOColorValue::IsEqual(const GOColorValue& other) const {
    if (GetKind() != other.GetKind()) return false;
    const GArray<double> a = GetComponentArray();
    const GArray<double> b = other.GetComponentArray();
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        if (!GAlmostEqual(false, a[i], b[i])) return false;
    }
    return true;
}

void GOColorValue::Assign(const GOColorValue& other) {
    // The thread's scratch list: an assignment makes no array.
    thread_local GArray<double> values;
    values.SetSize(0);
    other.GetComponents(values);
    SetComponents(values.GetData(), values.GetCount());
}

std::unique_ptr<GOColorValue> GOTintValue::Clone() const { return std::make_unique<GOTintValue>(*this); }
std::unique_ptr<GOColorValue> GORGBValue::Clone() const { return std::make_unique<GORGBValue>(*this); }
std::unique_ptr<GOColorValue> GOCMYKValue::Clone() const { return std::make_unique<GOCMYKValue>(*this); }

std::unique_ptr<GOColorValue> GOLabValue::Clone() const { return std::make_unique<GOLabValue>(*this); }

std::unique_ptr<GOColorValue> GOIndexedValue::Clone() const {
    return std::make_unique<GOIndexedValue>(*this);
}

bool GOIndexedValue::IsEqual(const GOColorValue& other) const {
    return other.GetKind() == kIndexed && static_cast<const GOIndexedValue&>(other).index == index;
}

void GOIndexedValue::Assign(const GOColorValue& other) {
    if (other.GetKind() == kIndexed) {
        index = static_cast<const GOIndexedValue&>(other).index;
        return;
    }
    const GArray<double> values = other.GetComponentArray();
    SetComponents(values.GetData(), values.GetCount());
}

void GOIndexedValue::GetComponents(GArray<double>& out) const { out.Append(static_cast<double>(index)); }

void GOIndexedValue::SetComponents(const double* values, int32_t count) {
    if (count > 0) index = ToIndex(values[0]);
}

int32_t GOIndexedValue::ToIndex(double component) { return GATruncateNumber<int32_t>(component); }

GOColorNValue::GOColorNValue(int32_t count) {
    for (int32_t i = 0; i < count; ++i) components.Append(0);
}

GOColorNValue::GOColorNValue(const GArray<double>& components) : components(components) {}
GOColorNValue::GOColorNValue(const GOColorNValue& other)
    : GOColorValue(other), components(other.components) {}
GOColorNValue::GOColorNValue(GOColorNValue&& other) noexcept : components(std::move(other.components)) {
    other.components.SetSize(0);
}

GOColorNValue& GOColorNValue::operator=(const GOColorNValue& other) {
    if (this != &other) components.Assign(other.components);
    return *this;
}

GOColorNValue& GOColorNValue::operator=(GOColorNValue&& other) noexcept {
    if (this != &other) {
        components = std::move(other.components);
        other.components.SetSize(0);
    }
    return *this;
}

GOColorNValue::~GOColorNValue() = default;

std::unique_ptr<GOColorValue> GOColorNValue::Clone() const { return std::make_unique<GOColorNValue>(*this); }

// Counts first, then the components from the last down.
bool GOColorNValue::IsEqual(const GOColorValue& other) const {
    if (other.GetKind() != kColorN) return false;
    const GArray<double>& b = static_cast<const GOColorNValue&>(other).components;
    if (components.GetCount() != b.GetCount()) return false;
    for (int32_t i = components.GetCount() - 1; i >= 0; --i) {
        if (!GAlmostEqual(false, components[i], b[i])) return false;
    }
    return true;
}

void GOColorNValue::Assign(const GOColorValue& other) {
    if (&other == this) return;
    components = other.GetComponentArray();
}

void GOColorNValue::GetComponents(GArray<double>& out) const {
    if (&out != &components) out.Assign(components);
}

void GOColorNValue::SetComponents(const double* values, int32_t count) {
    if (values == components.GetData() && count == components.GetCount()) return;
    const double* data = components.GetData();
    const std::less<const double*> before;
    if (data == nullptr || before(values, data) || !before(values, data + components.GetCount())) {
        // Not our own storage: refilled in place.
        components.SetSize(count);
        double* to = components.GetData();
        for (int32_t i = 0; i < count; ++i) to[i] = values[i];
        return;
    }
    GArray<double> copy;
    for (int32_t i = 0; i < count; ++i) copy.Append(values[i]);
    components = std::move(copy);
}

void GOColorNValue::SetComponents(const GArray<double>& values) {
    if (&values != &components) components.Assign(values);
}
