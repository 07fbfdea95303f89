#pragma once

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// A host's script evaluator. The library makes none itself: a host that
// needs one asks the factory and owns the result.
class VANDREL_EXPORT BaseScriptEvaluator {
public:
    BaseScriptEvaluator() = default;
    virtual ~BaseScriptEvaluator();
    BaseScriptEvaluator(const BaseScriptEvaluator&) = delete;
    BaseScriptEvaluator& operator=(const BaseScriptEvaluator&) = delete;
};

class VANDREL_EXPORT SimpleScriptEvaluator : public BaseScriptEvaluator {};

}  // namespace MXCore
