#include "pdf/resources/GOObjectFactory.h"

namespace {

GOObjectFactory* instance = nullptr;

}  // namespace

GOObjectFactory::~GOObjectFactory() = default;

void GOObjectFactory::ReleaseDocument(const GADoc&) {}

GOObjectFactory* GOObjectFactory::GetInstance() { return instance; }

void GOObjectFactory::SetInstance(GOObjectFactory* factory) {
    if (factory == instance) return;
    delete instance;
    instance = factory;
}
