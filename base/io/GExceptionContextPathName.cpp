#include "base/io/GExceptionContextPathName.h"

#include <memory>

#include "base/io/GLocalizedString.h"
#include "base/io/GPathName.h"

void GExceptionContext::PushPathName(const GPathName& path) {
    PushRecord(std::make_unique<GExceptionContextPathName>(&path));
}

void GExceptionContext::PushStringID2PathNames(int32_t stringID, const GPathName& first,
                                               const GPathName& second) {
    PushRecord(std::make_unique<GExceptionContextStringID2PathNames>(stringID, &first, &second));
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
