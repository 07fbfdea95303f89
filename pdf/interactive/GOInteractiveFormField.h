#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "pdf/content/GOObject.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOCachedFieldDict;

// One field of a document's interactive form, over its field dictionary.
// Fields are counted; the form manager of their document makes them and
// keeps one reference to each. Dropping a field never changes the document.
class GOInteractiveFormField : public GOObject, public GRefCount {
public:
    // A new field dictionary with FT = type and T = partialName: a root
    // listed in AcroForm/Fields without a parent, else a kid in the
    // parent's Kids (and not in Fields) with Parent set.
    GOInteractiveFormField(const GADoc& doc, GOInteractiveFormField* parent, const GBuffer& type,
                           const GString& partialName);
    // Over an existing field dictionary. The type is the FT name's bytes
    // (inherited from the parent field when the dictionary has none) and
    // the partial name the T text (empty without T); an FT or T of another
    // type gives the wrong-type error.
    GOInteractiveFormField(const GADict& dict, GOInteractiveFormField* parent);
    ~GOInteractiveFormField() override;
    GOInteractiveFormField(const GOInteractiveFormField&) = delete;
    GOInteractiveFormField& operator=(const GOInteractiveFormField&) = delete;

    // Empty when the dictionary was lost across a save.
    GADict GetDict() const;
    const GOCachedFieldDict& GetCache() const { return *cache; }
    // "Tx", "Sig", "Ch", "Btn" or any other bytes.
    const GBuffer& GetType() const { return type; }
    const GString& GetPartialName() const { return partialName; }
    // Null for a root field.
    GOInteractiveFormField* GetParent() const { return parent.Get(); }
    // The partial names from the root down, joined by ".".
    GString GetFullName() const;
    // True for a field without kid fields: no Kids (an empty Kids counts as
    // none), or Kids that hold only widget annotations.
    bool IsTerminal() const;
    // Reads V again from the file.
    void ReloadValue();

    // {object, form field}.
    const GOObjectKindSet& GetKindSet() const override;
    // {form field}.
    static const GOObjectKindSet& GetKind();
    // The field of a copy of the dictionary (into the strategy's target
    // document, else a shallow copy beside it), listed as a root field of
    // the copy's document; the copy's form manager holds it.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Visits the field; GExceptions go to the visitor's handler.
    void Accept(GOVisitor* visitor) override;

private:
    std::unique_ptr<GOCachedFieldDict> cache;
    GRef<GOInteractiveFormField> parent;
    GBuffer type;
    GString partialName;
};
