#include "pdf/content/GOContentSingletons.h"

namespace {

GOPathSupport* pathSupport = nullptr;

}  // namespace

GOPathSupport* GOPathSupport::GetInstance() { return pathSupport; }

void GOPathSupport::SetInstance(GOPathSupport* support) {
    if (support == pathSupport) return;
    delete pathSupport;
    pathSupport = support;
}
