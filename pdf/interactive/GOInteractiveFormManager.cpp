#include "pdf/interactive/GOInteractiveFormManager.h"

#include <unordered_set>
#include <vector>

#include "pdf/interactive/GOFormTree.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/interactive/GOTextField.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kSigFlags("SigFlags");

}  // namespace

class GOInteractiveFormManager::IndexWatch : public GAObjectCache {
public:
    IndexWatch(const GADoc& doc, const GOInteractiveFormManager& manager)
        : GAObjectCache(doc), manager(manager) {}

protected:
    void OnEnabledChanged() override { manager.indexStale = true; }

private:
    const GOInteractiveFormManager& manager;
};

GOInteractiveFormManager::GOInteractiveFormManager(const GADoc& doc)
    : doc(doc), watch(std::make_unique<IndexWatch>(doc, *this)) {
    Connect(GADocSignal::kDidRemoveSignatureField);
}

GOInteractiveFormManager::~GOInteractiveFormManager() {
    Disconnect(GADocSignal::kDidRemoveSignatureField);
    byDict.clear();
    while (fields.GetCount() > 0) fields.RemoveLast();
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::FindFieldByDict(const GADict& dict) const {
    if (!dict.IsValid()) return nullptr;
    if (indexStale && watch->IsEnabled()) {
        byDict.clear();
        for (int32_t i = 0; i < fields.GetCount(); ++i) {
            const GADict own = fields[i]->GetDict();
            if (own.IsValid()) byDict.emplace(own.GetImp(), std::make_pair(own, fields[i].Get()));
        }
        indexStale = false;
    }
    const auto found = byDict.find(dict.GetImp());
    return found == byDict.end() ? nullptr : GRef<GOInteractiveFormField>(found->second.second);
}

void GOInteractiveFormManager::Enter(const GRef<GOInteractiveFormField>& field) {
    fields.Append(field);
    const GADict dict = field->GetDict();
    if (dict.IsValid()) byDict.emplace(dict.GetImp(), std::make_pair(dict, field.Get()));
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::MakeField(const GADict& dict,
                                                                 GOInteractiveFormField* parent) {
    if (GRef<GOInteractiveFormField> known = FindFieldByDict(dict)) return known;
    const GAObject ft = dict.Get(GOFormTree::kFT);
    if (ft.GetType() != kGANullType && ft.GetType() != kGANameType) return nullptr;
    const GBuffer type = ft.GetType() == kGANameType ? GAName(ft).GetBytes()
                         : parent                    ? parent->GetType()
                                                     : GBuffer();
    GRef<GOInteractiveFormField> field;
    if (type == GOTextField::GetTypeName()) {
        field = GRef<GOInteractiveFormField>(new GOTextField(dict, parent));
    } else if (type == GOSignatureField::GetTypeName()) {
        field = GRef<GOInteractiveFormField>(new GOSignatureField(dict, parent));
    } else {
        field = GRef<GOInteractiveFormField>(new GOInteractiveFormField(dict, parent));
    }
    Enter(field);
    return field;
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::GetField(const GADict& dict) {
    if (!dict.IsValid()) return nullptr;
    if (GRef<GOInteractiveFormField> known = FindFieldByDict(dict)) return known;
    GArray<int32_t> place;
    if (!GOFormTree::PlaceOf(doc, dict, place)) return nullptr;
    GAArray roots;
    GOGetFormFieldsArray(doc, roots);
    GADict current = roots.GetDict(place[0]);
    GRef<GOInteractiveFormField> field = MakeField(current, nullptr);
    for (int32_t level = 1; field && level < place.GetCount(); ++level) {
        current = current.GetArray(GOFormTree::kKids).GetDict(place[level]);
        field = MakeField(current, field.Get());
    }
    return field;
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::CreateField(const GBuffer& type,
                                                                   const GString& partialName,
                                                                   GOInteractiveFormField* parent) {
    if (parent && parent->IsTerminal()) return nullptr;
    const GBuffer kind = type.GetLength() == 0 && parent ? parent->GetType() : type;
    GRef<GOInteractiveFormField> field;
    if (kind == GOTextField::GetTypeName()) {
        field = GRef<GOInteractiveFormField>(new GOTextField(doc, parent, partialName));
    } else if (kind == GOSignatureField::GetTypeName()) {
        field = GRef<GOInteractiveFormField>(new GOSignatureField(doc, parent, partialName));
    } else {
        field = GRef<GOInteractiveFormField>(new GOInteractiveFormField(doc, parent, kind, partialName));
    }
    Enter(field);
    return field;
}

GRef<GOSignatureField> GOInteractiveFormManager::CreateSignatureField(const GString& partialName,
                                                                      GOInteractiveFormField* parent) {
    GRef<GOSignatureField> field(new GOSignatureField(doc, parent, partialName));
    Enter(GRef<GOInteractiveFormField>(field));
    return field;
}

void GOInteractiveFormManager::Drop(const GADict& dict) {
    // Parents are made before their kids, so one pass finds a subtree.
    std::unordered_set<const GOInteractiveFormField*> gone;
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
        GOInteractiveFormField* field = fields[i].Get();
        if (field->GetDict().IsSame(dict) || (field->GetParent() && gone.count(field->GetParent()) != 0))
            gone.insert(field);
    }
    if (gone.empty()) return;
    for (auto entry = byDict.begin(); entry != byDict.end();) {
        if (gone.count(entry->second.second) != 0) {
            entry = byDict.erase(entry);
        } else {
            ++entry;
        }
    }
    for (int32_t i = fields.GetCount() - 1; i >= 0; --i)
        if (gone.count(fields[i].Get()) != 0) fields.RemoveAt(i);
}

void GOInteractiveFormManager::RemoveField(const GADict& dict) {
    doc.InvalidatePermissions();
    GADict field(dict);
    const GAObject parent = field.Get(GOFormTree::kParent);
    if (parent.GetType() == kGADictType) {
        GADict above(parent);
        const GAObject kids = above.Get(GOFormTree::kKids);
        if (kids.GetType() == kGAArrayType) {
            GAArray list(kids);
            list.RemoveObject(field);
            if (list.GetCount() == 0) above.Remove(GOFormTree::kKids);
        }
    }
    Drop(field);
    GAArray roots;
    if (!GOGetFormFieldsArray(doc, roots)) throw GAExWrongObjectType();
    // The subtree leaves Fields too (files that list kids there) and is
    // taken apart, kids last to first.
    std::unordered_set<const void*> seen;
    std::vector<std::pair<GADict, int32_t>> pending{{field, 0}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!seen.insert(current.GetImp()).second) continue;
        roots.RemoveObject(current);
        const GAObject kids = current.Get(GOFormTree::kKids);
        if (kids.GetType() != kGAArrayType) continue;
        GAArray list(kids);
        for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
            const GAObject kid = list.Get(i);
            list.Remove(i);
            if (kid.GetType() == kGADictType && depth < GOFormTree::kMaxDepth)
                pending.emplace_back(kid, depth + 1);
        }
    }
}

void GOInteractiveFormManager::ListFields(const GBuffer* type, int32_t mode,
                                          GArray<GRef<GOInteractiveFormField>>& out) {
    out.SetSize(0);
    if (mode != kNonTerminalFields && mode != kAllFields && mode != kTerminalFields) return;
    GAArray roots;
    if (!GOGetFormFieldsArray(doc, roots)) return;
    struct Step {
        GADict dict;
        GRef<GOInteractiveFormField> parent;
        int32_t depth;
    };
    std::unordered_set<const void*> seen;
    std::vector<Step> pending;
    const int32_t count = roots.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        pending.push_back(Step{roots.GetDict(i), nullptr, 0});
        while (!pending.empty()) {
            Step step = std::move(pending.back());
            pending.pop_back();
            if (!seen.insert(step.dict.GetImp()).second) continue;
            GRef<GOInteractiveFormField> field = MakeField(step.dict, step.parent.Get());
            if (!field) continue;
            if ((!type || field->GetType() == *type) &&
                (mode == kAllFields || field->IsTerminal() == (mode == kTerminalFields)))
                out.Append(field);
            GAArray kids;
            if (step.depth >= GOFormTree::kMaxDepth || !GOFormTree::GetKids(step.dict, kids)) continue;
            for (int32_t k = kids.GetCount() - 1; k >= 0; --k) {
                const GAObject kid = kids.Get(k);
                if (kid.GetType() == kGADictType && GOFormTree::IsKidField(GADict(kid)))
                    pending.push_back(Step{GADict(kid), field, step.depth + 1});
            }
        }
    }
}

void GOInteractiveFormManager::GetFields(GArray<GRef<GOInteractiveFormField>>& out, int32_t mode) {
    ListFields(nullptr, mode, out);
}

void GOInteractiveFormManager::FindFields(const GBuffer& type, int32_t mode,
                                          GArray<GRef<GOInteractiveFormField>>& out) {
    ListFields(&type, mode, out);
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::FindByFullName(const GString& name) {
    GArray<GRef<GOInteractiveFormField>> all;
    ListFields(nullptr, kAllFields, all);
    for (int32_t i = 0; i < all.GetCount(); ++i)
        if (all[i]->GetFullName() == name) return all[i];
    return nullptr;
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::FindFieldByName(const GBuffer& name) {
    return FindByFullName(GString::FromUTF8(name.GetData(), name.GetLength()));
}

GRef<GOInteractiveFormField> GOInteractiveFormManager::FindField(const GString& name, const GBuffer& type) {
    GRef<GOInteractiveFormField> field = FindByFullName(name);
    return field && field->GetType() == type ? field : nullptr;
}

void GOInteractiveFormManager::ReleaseUnusedFields() {
    for (int32_t i = fields.GetCount() - 1; i >= 0; --i) {
        GOInteractiveFormField* field = fields[i].Get();
        if (field->GetRefCount() != 1) continue;
        for (auto entry = byDict.begin(); entry != byDict.end(); ++entry) {
            if (entry->second.second == field) {
                byDict.erase(entry);
                break;
            }
        }
        fields.RemoveAt(i);
    }
}

void GOInteractiveFormManager::Receive(int32_t id, const GADocDigSignatureMessage& message) {
    if (id != GADocSignal::kDidRemoveSignatureField || !message.doc.IsSame(doc)) return;
    Drop(message.field);
    doc.InvalidatePermissions();
}

int32_t GOGetSigFlags(const GADoc& doc) {
    const GADict form = GOFormTree::GetForm(doc);
    if (!form.IsValid() || !form.Has(kSigFlags)) return 0;
    return form.GetNumber(kSigFlags).GetInt();
}

void GOSetSigFlags(const GADoc& doc, int32_t flags) {
    GOFormTree::MakeForm(doc).Put(kSigFlags, GANumber(doc, kGADirect, flags));
    GADoc(doc).InvalidatePermissions();
}

bool GOGetFormFieldsArray(const GADoc& doc, GAArray& fields) {
    const GADict form = GOFormTree::GetForm(doc);
    if (!form.IsValid()) return false;
    const GAObject value = form.Get(GOFormTree::kFields);
    if (value.GetType() != kGAArrayType) return false;
    fields = GAArray(value);
    return true;
}

bool GOIsRootFormField(const GADict& dict) {
    return dict.IsValid() && GOFormTree::IndexInFields(dict.GetDoc(), dict) >= 0;
}
