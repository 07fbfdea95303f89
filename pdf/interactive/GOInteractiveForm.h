#pragma once

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

// One field of a document's interactive form, over its field dictionary.
class GOInteractiveFormField : public GRefCount {
public:
    explicit GOInteractiveFormField(const GADict& dict) : dict(dict) {}

    const GADict& GetDict() const { return dict; }

private:
    GADict dict;
};

// The interactive form of a document: the fields of its AcroForm.
class GOInteractiveFormManager {
public:
    explicit GOInteractiveFormManager(const GADoc& doc) : doc(doc) {}
    GOInteractiveFormManager(const GOInteractiveFormManager&) = delete;
    GOInteractiveFormManager& operator=(const GOInteractiveFormManager&) = delete;

    const GADoc& GetDoc() const { return doc; }

    // Every field: one for each entry of the AcroForm's Fields, in order (an
    // entry that is no dictionary raises the wrong-type error); none without
    // an AcroForm or its Fields. The list is emptied first.
    void GetFields(GArray<GRef<GOInteractiveFormField>>& fields) const;

private:
    GADoc doc;
};
