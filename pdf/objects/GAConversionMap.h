#pragma once

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAObjectImp.h"

// Source implementation to its converted copy, for one storage conversion.
class GAConversionMap : public GHashMap<const GAObjectImp*, GRef<GAObjectImp>> {
public:
    GAConversionMap() = default;
};
