#include "pdf/interactive/GOInteractiveForm.h"

#include "pdf/objects/GAArray.h"

namespace {

const GName kAcroForm("AcroForm");
const GName kFields("Fields");

}  // namespace

void GOInteractiveFormManager::GetFields(GArray<GRef<GOInteractiveFormField>>& fields) const {
    fields.SetSize(0);
    const GAObject form = GADoc(doc).GetRoot().Get(kAcroForm);
    if (form.GetType() != kGADictType) return;
    const GAObject entries = GADict(form).Get(kFields);
    if (entries.GetType() != kGAArrayType) return;
    const GAArray list(entries);
    const int32_t count = list.GetCount();
    for (int32_t i = 0; i < count; ++i)
        fields.Append(GRef<GOInteractiveFormField>(new GOInteractiveFormField(list.GetDict(i))));
}
