#include "base/io/GExceptionContextPathName.h"

#include "base/core/GArray.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GPathName.h"

namespace {

// The record is deleted again when it cannot be put on the stack.
void Push(GExceptionContext* record) {
    try {
        GExceptionContext::GetThreadStack().Append(record);
    } catch (...) {
        delete record;
        throw;
    }
}

}  // namespace

void GExceptionContext::PushPathName(const GPathName& path) { Push(new GExceptionContextPathName(&path)); }

void GExceptionContext::PushStringID2PathNames(int32_t stringID, const GPathName& first,
                                               const GPathName& second) {
    Push(new GExceptionContextStringID2PathNames(stringID, &first, &second));
}

GLocalizedString GExceptionContextPathName::GetMessage() const {
    return GLocalizedString(path->GetNativePath());
}

GLocalizedString GExceptionContextStringID2PathNames::GetMessage() const {
    GLocalizedString message(stringID);
    message.AddStringArgument(first->GetNativePath());
    message.AddStringArgument(second->GetNativePath());
    return message;
}
