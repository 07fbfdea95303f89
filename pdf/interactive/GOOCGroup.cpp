#include "pdf/interactive/GOOCGroup.h"

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kName("Name");

}  // namespace

void GOOCGroup::GetText(GString& text) const {
    const GAObject name = dict.Get(kName);
    if (name.IsValid() && name.GetType() == kGAStringType)
        GAString(name).GetText(text);
    else
        text = GString();
}
