#include "pdf/document/GODocumentOutputIntents.h"

#include <memory>
#include <utility>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOSimpleException.h"

GODocumentOutputIntents::GODocumentOutputIntents(GODocument& document, GADoc& doc)
    : document(document), doc(doc) {}

int32_t GODocumentOutputIntents::GetCount() { return GOOutputIntentList::GetCount(doc.GetRoot()); }

GOOutputIntent* GODocumentOutputIntents::Get(const GAObject& element) { return intents.Get(element); }

void GODocumentOutputIntents::GetAll(GArray<GOOutputIntent*>& out) { intents.GetAll(doc.GetRoot(), out); }

int32_t GODocumentOutputIntents::CountSubtype(const GBuffer& subtype) {
    return intents.CountSubtype(doc.GetRoot(), subtype);
}

GOOutputIntent* GODocumentOutputIntents::Add() {
    document.CheckPermissions(GOPermission::kModify);
    return intents.Add(doc.GetRoot());
}

void GODocumentOutputIntents::Append(std::unique_ptr<GOOutputIntent> intent) {
    Set(GetCount(), std::move(intent));
}

void GODocumentOutputIntents::Set(int32_t index, std::unique_ptr<GOOutputIntent> intent) {
    document.CheckPermissions(GOPermission::kModify);
    intents.Set(doc.GetRoot(), index, intent.release());
}

void GODocumentOutputIntents::Remove(int32_t index) {
    document.CheckPermissions(GOPermission::kModify);
    if (intents.Remove(doc.GetRoot(), index))
        GSignal<GODocument*>::Instance(GODocumentSignal::kOutputIntentsRemoved)->Send(&document);
}

bool GODocumentOutputIntents::RemoveAll() {
    document.CheckPermissions(GOPermission::kModify);
    if (!intents.RemoveAll(doc.GetRoot())) return false;
    GSignal<GODocument*>::Instance(GODocumentSignal::kOutputIntentsRemoved)->Send(&document);
    return true;
}
