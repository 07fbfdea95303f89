#pragma once

#include <utility>

#include "pdf/objects/GADoc.h"

// A keep-modified scope of a document: changes made inside it leave the
// document's unsaved-changes flag alone, however the scope is left.
class GOKeepModified {
public:
    explicit GOKeepModified(GADoc doc) : doc(std::move(doc)) { this->doc.BeginKeepModified(); }
    ~GOKeepModified() { doc.EndKeepModified(); }
    GOKeepModified(const GOKeepModified&) = delete;
    GOKeepModified& operator=(const GOKeepModified&) = delete;

private:
    GADoc doc;
};
