#include "pdf/resources/GOObjectFactory.h"

#include "pdf/interactive/GOInteractiveForm.h"

namespace {

GOObjectFactory* instance = nullptr;

}  // namespace

GOObjectFactory::GOObjectFactory() = default;

GOObjectFactory::~GOObjectFactory() = default;

void GOObjectFactory::ReleaseDocument(const GADoc& doc) {
    std::unique_ptr<GOInteractiveFormManager> drop;
    std::lock_guard<std::mutex> hold(lock);
    auto found = forms.find(doc.GetDocImp());
    if (found == forms.end()) return;
    drop = std::move(found->second);
    forms.erase(found);
}

GOInteractiveFormManager* GOObjectFactory::GetInteractiveFormManager(const GADoc& doc) {
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<GOInteractiveFormManager>& form = forms[doc.GetDocImp()];
    if (!form) form = std::make_unique<GOInteractiveFormManager>(doc);
    return form.get();
}

GOObjectFactory* GOObjectFactory::GetInstance() { return instance; }

void GOObjectFactory::SetInstance(GOObjectFactory* factory) {
    if (factory == instance) return;
    delete instance;
    instance = factory;
}
