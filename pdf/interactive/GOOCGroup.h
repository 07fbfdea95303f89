#pragma once

#include "pdf/objects/GADict.h"

class GString;

// An optional-content group over its dictionary.
class GOOCGroup {
public:
    explicit GOOCGroup(const GADict& dict) : dict(dict) {}
    GOOCGroup(const GOOCGroup&) = delete;
    GOOCGroup& operator=(const GOOCGroup&) = delete;

    const GADict& GetDict() const { return dict; }
    // The group's display text: its Name as text; empty when Name is no
    // string.
    void GetText(GString& text) const;

private:
    GADict dict;
};
