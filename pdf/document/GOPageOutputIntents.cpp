#include <memory>

#include "base/core/GSignal.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"

int32_t GOPage::GetOutputIntentCount() const { return GOOutputIntentList::GetCount(dict); }

GOOutputIntent* GOPage::GetOutputIntent(const GAObject& element) { return outputIntents.Get(element); }

void GOPage::GetOutputIntents(GArray<GOOutputIntent*>& out) { outputIntents.GetAll(dict, out); }

int32_t GOPage::CountOutputIntents(const GBuffer& subtype) {
    return outputIntents.CountSubtype(dict, subtype);
}

GOOutputIntent* GOPage::AddOutputIntent() {
    CheckPermissions(GOPermission::kModify);
    return outputIntents.Add(dict);
}

void GOPage::AppendOutputIntent(GOOutputIntent* intent) { SetOutputIntent(GetOutputIntentCount(), intent); }

void GOPage::SetOutputIntent(int32_t index, GOOutputIntent* intent) {
    // The intent is the list's even when the edit is refused.
    std::unique_ptr<GOOutputIntent> owned(intent);
    CheckPermissions(GOPermission::kModify);
    outputIntents.Set(dict, index, owned.release());
}

void GOPage::RemoveOutputIntent(int32_t index) {
    CheckPermissions(GOPermission::kModify);
    if (outputIntents.Remove(dict, index))
        GSignal<GRef<GOPage>>::Instance(kOutputIntentsRemovedSignal)->Send(GRef<GOPage>(this));
}

bool GOPage::RemoveOutputIntents() {
    CheckPermissions(GOPermission::kModify);
    if (!outputIntents.RemoveAll(dict)) return false;
    GSignal<GRef<GOPage>>::Instance(kOutputIntentsRemovedSignal)->Send(GRef<GOPage>(this));
    return true;
}
