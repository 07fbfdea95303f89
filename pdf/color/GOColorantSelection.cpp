#include "pdf/color/GOColorantSelection.h"

GOColorantSelection::~GOColorantSelection() = default;

GOColorantSelection& GOColorantSelection::operator=(const GOColorantSelection& other) {
    if (this == &other) return *this;
    entries = other.entries;
    defaultStack.CopySelection(other.defaultStack);
    return *this;
}

template <class Names>
void GOColorantSelection::AddColorants(const Names& names) {
    names.ForEach([&](const GBuffer& name, auto&&...) {
        if (!entries.Contains(name)) entries.Set(name, defaultStack);
    });
}

template <class F>
void GOColorantSelection::ForEachSelectable(F&& f) {
    entries.ForEach([&](const GBuffer& name, GOSelectable& stack) { f(&name, stack); });
    f(static_cast<const GBuffer*>(nullptr), defaultStack);
}

bool GOColorantSelection::IsSelected(const GBuffer& name) const {
    const GOSelectable* stack = entries.Find(name);
    return (stack != nullptr ? *stack : defaultStack).IsSelected();
}

void GOColorantSelection::PushSelection(const GSet<GBuffer>& names) {
    AddColorants(names);
    ForEachSelectable([&](const GBuffer* name, GOSelectable& stack) {
        stack.Push(name != nullptr && names.Find(*name) ? 1 : 0);
    });
}

void GOColorantSelection::PushSelection(const GOColorantSelection& other) {
    if (&other == this) return DupSelection();
    AddColorants(other.entries);
    ForEachSelectable([&](const GBuffer* name, GOSelectable& stack) {
        const bool selected = name != nullptr ? other.IsSelected(*name) : other.defaultStack.IsSelected();
        stack.Push(selected ? 1 : 0);
    });
}

void GOColorantSelection::PushSelectionAll() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Push(1); });
}

void GOColorantSelection::PushSelectionNone() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Push(0); });
}

void GOColorantSelection::AndSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.And(); });
}

void GOColorantSelection::OrSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Or(); });
}

void GOColorantSelection::XorSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Xor(); });
}

void GOColorantSelection::InvertSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Invert(); });
}

void GOColorantSelection::PopSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Pop(); });
}

void GOColorantSelection::DupSelection() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.Dup(); });
}

void GOColorantSelection::RollSelection(uint32_t n, uint32_t j) {
    ForEachSelectable([&](const GBuffer*, GOSelectable& stack) {
        stack.Roll(static_cast<int32_t>(n % 32), static_cast<int32_t>(j % 32));
    });
}

void GOColorantSelection::ClearSelectionStack() {
    ForEachSelectable([](const GBuffer*, GOSelectable& stack) { stack.ClearSelection(); });
}

void GOColorantSelection::GetCurrentSelection(GOColorantSelection& other) const {
    if (&other == this) {
        GOColorantSelection copy(*this);
        copy.GetCurrentSelection(other);
        return;
    }
    other.entries.RemoveAll();
    entries.ForEach([&](const GBuffer& name, const GOSelectable& stack) {
        GOSelectable top;
        top.Push(stack.IsSelected() ? 1 : 0);
        other.entries.Set(name, top);
    });
    other.defaultStack.ClearSelection();
    other.defaultStack.Push(defaultStack.IsSelected() ? 1 : 0);
}
