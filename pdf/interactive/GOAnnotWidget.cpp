#include "pdf/interactive/GOAnnotWidget.h"

#include "pdf/interactive/GOAnnotHighlight.h"
#include "pdf/interactive/GOFormTree.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kMK("MK");

}  // namespace

GOAnnotWidget::GOAnnotWidget(const GADoc& doc, const GRect& rect)
    : GOAnnotation(GBuffer("Widget"), rect, doc) {
    GADict dict = GetDict();
    dict.Put(kMK, GADict(doc, kGADirect));
}

GOAnnotWidget::~GOAnnotWidget() = default;

bool GOAnnotWidget::GetHighlightMode(GBuffer& mode) const { return GOAnnotHighlight::Get(*this, mode); }

void GOAnnotWidget::SetHighlightMode(const GBuffer& mode) { GOAnnotHighlight::Set(*this, mode); }

GRef<GOInteractiveFormField> GOAnnotWidget::GetField() {
    if (lookedUp) return field;
    lookedUp = true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (!factory) return field;
    const GADict dict = GetDict();
    GOInteractiveFormManager* manager = factory->GetInteractiveFormManager(dict.GetDoc());
    // Merged, the dictionary is the field's; otherwise its Parent is.
    field = manager->GetField(dict);
    if (!field) {
        const GAObject parent = dict.Get(GOFormTree::kParent);
        if (parent.GetType() == kGADictType) field = manager->GetField(GADict(parent));
    }
    return field;
}

void GOAnnotWidget::SetField(const GRef<GOInteractiveFormField>& to, bool merge) {
    lookedUp = true;
    field = to;
    GADict fieldDict = field->GetDict();
    const GADict own = GetDict();
    if (own.IsSame(fieldDict)) return;
    if (merge) {
        GADictIterator entries(own);
        GName key;
        GAObject value;
        while (entries.Next(key, value)) {
            // A kid widget's Parent is the field itself.
            if (key == GOFormTree::kParent && value.IsSame(fieldDict)) continue;
            GAImportInto(value, fieldDict.GetDoc(), fieldDict.GetImp()->IsInline());
            fieldDict.Put(key, value);
        }
        ReplaceDict(fieldDict);
        return;
    }
    if (fieldDict.Get(GOFormTree::kKids).GetType() != kGAArrayType)
        fieldDict.Put(GOFormTree::kKids, GAArray(fieldDict.GetDoc(), kGAIndirect));
    fieldDict.GetArray(GOFormTree::kKids).Append(own);
    GADict(own).Put(GOFormTree::kParent, fieldDict);
}
