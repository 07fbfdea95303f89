#include "base/core/GExceptionContext.h"

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/core/GThreadTable.h"
#include "base/io/GLocalizedString.h"

namespace {

// Made at first use and destroyed at unload; its stacks are freed then, the
// records still on them are not (they belong to scopes that never ended).
GThreadTable<GExceptionContext*>& Stacks() {
    static GThreadTable<GExceptionContext*> table(5);
    return table;
}

// The calling thread's stack once the table has given it out. Stacks are
// never taken out of the table, so the pointer stays good for the thread's
// life, and every push and pop after the first skips the table's lock.
thread_local GArray<GExceptionContext*>* tStack = nullptr;

}  // namespace

GExceptionContext::~GExceptionContext() = default;

GArray<GExceptionContext*>& GExceptionContext::GetThreadStack() {
    if (!tStack) tStack = Stacks().GetForCurrentThread();
    return *tStack;
}

GArray<GExceptionContext*>* GExceptionContext::FindThreadStack() {
    if (!tStack) tStack = Stacks().FindForCurrentThread();
    return tStack;
}

void GExceptionContext::PushRecord(std::unique_ptr<GExceptionContext> record) {
    GetThreadStack().Append(record.get());
    (void)record.release();  // the stack holds it until Pop
}

void GExceptionContext::PushString(const GString& text) {
    PushRecord(std::make_unique<GExceptionContextString>(&text));
}

void GExceptionContext::PushStringID(int32_t stringID) {
    PushRecord(std::make_unique<GExceptionContextStringID>(stringID));
}

void GExceptionContext::Pop() {
    GArray<GExceptionContext*>* stack = FindThreadStack();
    if (!stack || stack->IsEmpty()) return;
    GExceptionContext* top = (*stack)[stack->GetCount() - 1];
    stack->RemoveLast();
    delete top;
}

bool GExceptionContext::CaptureMessage(GLocalizedString& out) {
    GArray<GExceptionContext*>* stack = FindThreadStack();
    if (!stack || stack->IsEmpty()) return false;
    out = (*stack)[stack->GetCount() - 1]->GetMessage();
    return true;
}

GLocalizedString GExceptionContextString::GetMessage() const { return GLocalizedString(*text); }

GLocalizedString GExceptionContextStringID::GetMessage() const { return GLocalizedString(stringID); }
