#include "base/core/GProgressor.h"

GProgressor::~GProgressor() = default;

void GProgressor::OnValueChanged() {}
void GProgressor::OnMaximumChanged() {}
void GProgressor::OnTextChanged() {}

void GProgressor::SetValue(int64_t newValue) {
    value = newValue;
    OnValueChanged();
}

void GProgressor::RaiseValue(int64_t newValue) {
    if (newValue <= value) return;
    value = newValue;
    OnValueChanged();
}

void GProgressor::Reset() {
    value = -1;
    OnValueChanged();
}

void GProgressor::Complete() {
    if (value >= maximum) return;
    value = maximum;
    OnValueChanged();
}

void GProgressor::SetMaximum(int64_t newMaximum) {
    if (newMaximum == maximum) return;
    maximum = newMaximum;
    OnMaximumChanged();
}

void GProgressor::SetText(const GString& newText) {
    if (newText == text) return;
    text = newText;
    OnTextChanged();
}
