#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "pdf/content/GOObject.h"

// Which colorants are selected: a selection stack per named colorant and a
// default stack for every colorant without an entry, all changed together.
// A name enters (with a copy of the default stack) only when a push brings
// it, so every stack has the same depth and a colorant without an entry
// answers as the default stack does. Names are compared as bytes; stacks hold
// 32 levels, as the model objects' own selection stacks do.
class GOColorantSelection {
public:
    GOColorantSelection() = default;
    GOColorantSelection(const GOColorantSelection& other) = default;
    GOColorantSelection& operator=(const GOColorantSelection& other);
    ~GOColorantSelection();

    bool IsSelected(const GBuffer& name) const;

    // 1 onto the stacks of the names of the set, 0 onto the others and the
    // default stack.
    void PushSelection(const GSet<GBuffer>& names);
    // What other selects, name by name, and its default onto the default.
    void PushSelection(const GOColorantSelection& other);
    void PushSelectionAll();
    void PushSelectionNone();

    // The stack operations, on every stack.
    void AndSelection();
    void OrSelection();
    void XorSelection();
    void InvertSelection();
    void PopSelection();
    void DupSelection();
    void RollSelection(uint32_t n, uint32_t j);
    void ClearSelectionStack();

    // Makes other hold one level: this selection's current answers.
    void GetCurrentSelection(GOColorantSelection& other) const;

private:
    // Enters each name not entered yet with a copy of the default stack.
    template <class Names>
    void AddColorants(const Names& names);
    // f(name, stack) for every entry, then f(nullptr, default stack).
    template <class F>
    void ForEachSelectable(F&& f);

    GHashMap<GBuffer, GOSelectable> entries;
    GOSelectable defaultStack;
};
