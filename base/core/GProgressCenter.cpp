#include "base/core/GProgressCenter.h"

#include <cmath>
#include <cstdlib>

#include "base/core/GException.h"
#include "base/core/GProgressor.h"
#include "base/core/GRecursiveMutex.h"
#include "base/core/GThreadTable.h"

namespace {

std::atomic<GProgressCenter*> gDefaultCenter{nullptr};

// maximum x fraction in 64 bits; maxima beyond 2^31 are real (byte counts).
int64_t ScaledValue(int64_t maximum, double fraction) {
    const double v = static_cast<double>(maximum) * fraction;
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547748e18) return INT64_MAX;
    if (v <= -9.2233720368547748e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

}  // namespace

// GProgressCenter

GProgressCenter::GProgressCenter() : progressorMutex(std::make_unique<GRecursiveMutex>()) {}

// The progressor goes before the mutex that guards it.
GProgressCenter::~GProgressCenter() { progressor = GMaybeOwned<GProgressor>(); }

void GProgressCenter::Abort() {}

void GProgressCenter::SetProgressor(GProgressor* p) {
    GMutexLocker lock(*progressorMutex);
    if (p == progressor.Get()) return;
    if (!p) {
        progressor = GMaybeOwned<GProgressor>();
    } else if (ownsProgressor) {
        progressor = GMaybeOwned<GProgressor>::Adopt(p);
    } else {
        progressor = GMaybeOwned<GProgressor>(*p);
    }
}

void GProgressCenter::SetOwnsProgressor(bool owns) {
    GMutexLocker lock(*progressorMutex);
    ownsProgressor = owns;
    GProgressor* held = progressor.Get();
    if (!held || owns == progressor.IsOwned()) return;
    if (owns) {
        progressor = GMaybeOwned<GProgressor>::Adopt(held);
    } else {
        progressor.Disown();
    }
}

void GProgressCenter::ResetProgressor() {
    GMutexLocker lock(*progressorMutex);
    if (progressor) progressor->Reset();
}

GProgressCenter* GProgressCenter::SetDefault(GProgressCenter* center) {
    return gDefaultCenter.exchange(center);
}

GProgressCenter* GProgressCenter::GetDefault() { return gDefaultCenter.load(); }

void GProgressCenter::BeginStep(double weight) {
    if (GProgressCenter* center = GetDefault()) center->OnBeginStep(weight);
}

void GProgressCenter::EndStep() noexcept {
    if (GProgressCenter* center = GetDefault()) center->OnEndStep();
}

// GDefaultProgressCenter

GDefaultProgressCenter::GDefaultProgressCenter() : stacks(std::make_unique<GThreadTable<Step>>()) {}

GDefaultProgressCenter::~GDefaultProgressCenter() = default;

void GDefaultProgressCenter::OnBeginStep(double weight) {
    CheckAbort();
    stacks->GetForCurrentThread()->Append(Step{weight, 0});
}

void GDefaultProgressCenter::Abort() { abortRequested.store(true); }

void GDefaultProgressCenter::CheckAbort() {
    // exchange: of two threads beginning steps at once, one gets the abort.
    if (abortRequested.exchange(false)) throw GAbortException();
}

void GDefaultProgressCenter::OnEndStep() {
    GArray<Step>* stack = stacks->FindForCurrentThread();
    // An unmatched end is the caller's mistake; there is nothing to close.
    if (!stack || stack->IsEmpty()) return;
    const double weight = (*stack)[stack->GetCount() - 1].weight;
    stack->RemoveLast();
    if (stack->IsEmpty()) {
        stacks->ReleaseForCurrentThread(stack);
    } else {
        Step& top = (*stack)[stack->GetCount() - 1];
        top.done = top.done + weight > 1.0 ? 1.0 : top.done + weight;
    }
    GMutexLocker lock(ProgressorMutex());
    if (GProgressor* p = GetProgressor()) {
        const int64_t value = ScaledValue(p->GetMaximum(), GetFraction());
        if (allowBackwards)
            p->SetValue(value);
        else
            p->RaiseValue(value);
    }
}

double GDefaultProgressCenter::GetFraction() {
    GArray<Step>* stack = stacks->FindForCurrentThread();
    if (!stack || stack->IsEmpty()) return 1.0;
    double fraction = 0;
    for (int32_t i = stack->GetCount(); i-- > 0;)
        fraction = (fraction + (*stack)[i].done) * (*stack)[i].weight;
    return fraction;
}
