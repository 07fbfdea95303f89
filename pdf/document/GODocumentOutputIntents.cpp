#include <memory>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOSimpleException.h"

int32_t GODocument::GetOutputIntentCount() { return GOOutputIntentList::GetCount(doc.GetRoot()); }

GOOutputIntent* GODocument::GetOutputIntent(const GAObject& element) { return outputIntents.Get(element); }

void GODocument::GetOutputIntents(GArray<GOOutputIntent*>& out) { outputIntents.GetAll(doc.GetRoot(), out); }

int32_t GODocument::CountOutputIntents(const GBuffer& subtype) {
    return outputIntents.CountSubtype(doc.GetRoot(), subtype);
}

GOOutputIntent* GODocument::AddOutputIntent() {
    CheckPermissions(GOPermission::kModify);
    return outputIntents.Add(doc.GetRoot());
}

void GODocument::AppendOutputIntent(GOOutputIntent* intent) {
    SetOutputIntent(GetOutputIntentCount(), intent);
}

void GODocument::SetOutputIntent(int32_t index, GOOutputIntent* intent) {
    // The intent is the list's even when the edit is refused.
    std::unique_ptr<GOOutputIntent> owned(intent);
    CheckPermissions(GOPermission::kModify);
    outputIntents.Set(doc.GetRoot(), index, owned.release());
}

void GODocument::RemoveOutputIntent(int32_t index) {
    CheckPermissions(GOPermission::kModify);
    if (outputIntents.Remove(doc.GetRoot(), index))
        GSignal<GODocument*>::Instance(GODocumentSignal::kOutputIntentsRemoved)->Send(this);
}

bool GODocument::RemoveOutputIntents() {
    CheckPermissions(GOPermission::kModify);
    if (!outputIntents.RemoveAll(doc.GetRoot())) return false;
    GSignal<GODocument*>::Instance(GODocumentSignal::kOutputIntentsRemoved)->Send(this);
    return true;
}
