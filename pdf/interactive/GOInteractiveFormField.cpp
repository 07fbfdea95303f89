#include "pdf/interactive/GOInteractiveFormField.h"

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/interactive/GOCachedFieldDict.h"
#include "pdf/interactive/GOFormTree.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

std::unique_ptr<GOCachedFieldDict> NewCache(const GADoc& doc, GOInteractiveFormField* parent) {
    if (!parent) return std::make_unique<GOCachedFieldDict>(doc, kGAIndirect);
    return std::make_unique<GOCachedFieldDict>(doc, kGAIndirect, parent->GetDict());
}

// The FT bytes of dict, else of the nearest parent field.
GBuffer TypeOf(const GADict& dict, const GOInteractiveFormField* parent) {
    const GAObject type = dict.Get(GOFormTree::kFT);
    if (type.GetType() != kGANullType) return GAName(type).GetBytes();
    return parent ? parent->GetType() : GBuffer();
}

GString PartialNameOf(const GADict& dict) {
    GString name;
    const GAObject text = dict.Get(GOFormTree::kT);
    if (text.GetType() != kGANullType) GAString(text).GetText(name);
    return name;
}

}  // namespace

GOInteractiveFormField::GOInteractiveFormField(const GADoc& doc, GOInteractiveFormField* parent,
                                               const GBuffer& type, const GString& partialName)
    : cache(NewCache(doc, parent)), parent(parent), type(type), partialName(partialName) {
    GADict dict = cache->GetDict();
    dict.Put(GOFormTree::kFT, GAName(doc, type, kGADirect));
    dict.Put(GOFormTree::kT, GAString(doc, partialName, kGADirect));
}

GOInteractiveFormField::GOInteractiveFormField(const GADict& dict, GOInteractiveFormField* parent)
    : cache(std::make_unique<GOCachedFieldDict>(dict)),
      parent(parent),
      type(TypeOf(dict, parent)),
      partialName(PartialNameOf(dict)) {}

GOInteractiveFormField::~GOInteractiveFormField() = default;

GADict GOInteractiveFormField::GetDict() const { return cache->GetDict(); }

GString GOInteractiveFormField::GetFullName() const {
    // Root first; the chain is as deep as the tree the manager walked.
    GArray<const GOInteractiveFormField*> chain;
    for (const GOInteractiveFormField* field = this; field; field = field->parent.Get()) chain.Append(field);
    GString name = chain[chain.GetCount() - 1]->partialName;
    for (int32_t i = chain.GetCount() - 2; i >= 0; --i) {
        name += GString(".");
        name += chain[i]->partialName;
    }
    return name;
}

bool GOInteractiveFormField::IsTerminal() const {
    const GADict dict = GetDict();
    if (!dict.IsValid()) return false;
    GAArray kids;
    if (GOFormTree::GetKids(dict, kids)) {
        const int32_t count = kids.GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const GAObject kid = kids.Get(i);
            if (kid.GetType() == kGADictType && GOFormTree::IsKidField(GADict(kid))) return false;
        }
        return true;
    }
    // A field merged with its widget annotation.
    static const GName kSubtype("Subtype");
    const GAObject subtype = dict.Get(kSubtype);
    return subtype.GetType() == kGANameType && GAName(subtype) == "Widget";
}

void GOInteractiveFormField::ReloadValue() { cache->ReloadValue(); }

const GOObjectKindSet& GOInteractiveFormField::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GetKind();
    return kinds;
}

const GOObjectKindSet& GOInteractiveFormField::GetKind() {
    static const GOObjectKindSet kind(GOObjectKind::kInteractiveFormField);
    return kind;
}

GOObject* GOInteractiveFormField::Clone(GOCloneStrategy* strategy) {
    GAObject copy = GetDict();
    if (!copy.IsValid() || !strategy->CloneObject(copy, true)) return nullptr;
    const GADict dict(copy);
    const GADoc target = dict.GetDoc();
    GOFormTree::MakeFields(target).Append(dict);
    GADoc(target).InvalidatePermissions();
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (!factory) return nullptr;
    return factory->GetInteractiveFormManager(target)->GetField(dict).Get();
}

void GOInteractiveFormField::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
