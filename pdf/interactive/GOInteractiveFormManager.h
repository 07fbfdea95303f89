#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRef.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GOSignatureField;

// The interactive form of a document (the catalog's AcroForm): it hands
// out the field objects of field dictionaries, makes and removes fields,
// and lists and finds them.
//
// The fields are the roots listed in AcroForm/Fields and, below them, the
// kids found through Kids that carry T, FT, V or Kids of their own; other
// kids are widget annotations. Walks of the tree keep a visited set and
// stop at kMaxDepth levels: a Kids or Parent cycle, or a deeper tree, gives
// the object layer's wrong-type error where one field is asked for, and is
// passed over (the rest listed) where all are.
//
// One manager per document, made and kept by the object factory; it and
// its fields belong to the document's thread. It listens to message 748
// (a signature field removed) and drops the field objects of the removed
// dictionary.
class GOInteractiveFormManager : public GReceiver<GADocDigSignatureMessage> {
public:
    explicit GOInteractiveFormManager(const GADoc& doc);
    ~GOInteractiveFormManager() override;
    GOInteractiveFormManager(const GOInteractiveFormManager&) = delete;
    GOInteractiveFormManager& operator=(const GOInteractiveFormManager&) = delete;

    const GADoc& GetDoc() const { return doc; }

    // What GetFields and FindFields keep; any other mode keeps nothing.
    static constexpr int32_t kNonTerminalFields = 0;
    static constexpr int32_t kAllFields = 1;
    static constexpr int32_t kTerminalFields = 2;
    // The deepest field tree the walks follow.
    static constexpr int32_t kMaxDepth = 64;

    // The field of a dictionary of the field tree, the same object on every
    // call; null for a dictionary outside the tree (a widget, a dictionary
    // no root leads to) and for one whose FT is there but no name. The
    // parent fields are made on the way.
    GRef<GOInteractiveFormField> GetField(const GADict& dict);
    // The field object made already for a dictionary, or null; makes none.
    GRef<GOInteractiveFormField> FindFieldByDict(const GADict& dict) const;
    // A new field: a root in Fields without a parent, else a kid under the
    // parent's Kids. "Tx" makes a text field and "Sig" a signature field;
    // an empty type takes the parent's. Null, changing nothing, when the
    // parent is terminal.
    GRef<GOInteractiveFormField> CreateField(const GBuffer& type, const GString& partialName,
                                             GOInteractiveFormField* parent);
    // A new signature field, without the terminal test.
    GRef<GOSignatureField> CreateSignatureField(const GString& partialName, GOInteractiveFormField* parent);
    // Takes the dictionary and its subtree out of the form: out of its
    // parent's Kids (a Kids left empty goes) or out of Fields, and drops
    // their field objects. The wrong-type error when the document has no
    // form with a Fields array.
    void RemoveField(const GADict& dict);

    // The fields of the tree, depth first in document order, as mode says;
    // the list is emptied first. An entry of Fields that is no dictionary
    // gives the wrong-type error; a subtree that cycles or runs too deep is
    // passed over.
    void GetFields(GArray<GRef<GOInteractiveFormField>>& fields, int32_t mode = kAllFields);
    // The same, keeping only fields of type (compared byte for byte).
    void FindFields(const GBuffer& type, int32_t mode, GArray<GRef<GOInteractiveFormField>>& fields);
    // The first field whose full name is the UTF-8 text; null for none.
    GRef<GOInteractiveFormField> FindFieldByName(const GBuffer& name);
    // The field of that full name when its type is type; else null.
    GRef<GOInteractiveFormField> FindField(const GString& name, const GBuffer& type);
    // Drops the field objects that nobody but the manager holds.
    void ReleaseUnusedFields();

    void Receive(int32_t id, const GADocDigSignatureMessage& message) override;

private:
    class IndexWatch;

    // The field of dict, whose parent field (null for a root) is known.
    GRef<GOInteractiveFormField> MakeField(const GADict& dict, GOInteractiveFormField* parent);
    void Enter(const GRef<GOInteractiveFormField>& field);
    void Drop(const GADict& dict);
    void ListFields(const GBuffer* type, int32_t mode, GArray<GRef<GOInteractiveFormField>>& fields);
    GRef<GOInteractiveFormField> FindByFullName(const GString& name);

    GADoc doc;
    // The fields made so far, in the order they were made.
    GArray<GRef<GOInteractiveFormField>> fields;
    // The same by the identity of their dictionaries, each with the
    // dictionary it was entered under (kept so that the key stays its own).
    mutable std::unordered_map<const void*, std::pair<GADict, GOInteractiveFormField*>> byDict;
    // A save reads the document again: the index is made anew afterwards.
    std::unique_ptr<IndexWatch> watch;
    mutable bool indexStale = false;
};

// The form's SigFlags; 0 without a form or without SigFlags.
int32_t GOGetSigFlags(const GADoc& doc);
// Stores SigFlags as a direct integer, making the form (indirect) when
// missing.
void GOSetSigFlags(const GADoc& doc, int32_t flags);
// True with the form's Fields array; false without a form or without a
// Fields array. A form that is no dictionary gives the wrong-type error.
bool GOGetFormFieldsArray(const GADoc& doc, GAArray& fields);
// True when the dictionary is listed in its document's AcroForm/Fields.
bool GOIsRootFormField(const GADict& dict);
