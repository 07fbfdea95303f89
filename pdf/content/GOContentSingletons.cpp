#include "pdf/content/GOContentSingletons.h"

namespace {

GOPathSupport* pathSupport = nullptr;
bool defaultState = false;

}  // namespace

GOPathSupport* GOPathSupport::GetInstance() { return pathSupport; }

void GOPathSupport::SetInstance(GOPathSupport* support) {
    if (support == pathSupport) return;
    delete pathSupport;
    pathSupport = support;
}

void GODefaultGraphicState::Create() { defaultState = true; }

void GODefaultGraphicState::Delete() { defaultState = false; }

bool GODefaultGraphicState::Exists() { return defaultState; }
