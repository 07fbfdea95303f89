#include "pdf/content/GOContentSingletons.h"

#include "pdf/document/GODocument.h"

namespace {

GODocument* scratch = nullptr;
GOPathSupport* pathSupport = nullptr;
bool defaultState = false;

}  // namespace

GODocument* GOScratchDoc::Get() { return scratch; }

void GOScratchDoc::Set(GODocument* document) {
    if (document == scratch) return;
    GODocument* old = scratch;
    scratch = document;
    delete old;
}

GOPathSupport* GOPathSupport::GetInstance() { return pathSupport; }

void GOPathSupport::SetInstance(GOPathSupport* support) {
    if (support == pathSupport) return;
    delete pathSupport;
    pathSupport = support;
}

void GODefaultGraphicState::Create() { defaultState = true; }

void GODefaultGraphicState::Delete() { defaultState = false; }

bool GODefaultGraphicState::Exists() { return defaultState; }
