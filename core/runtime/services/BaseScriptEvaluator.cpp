#include "core/runtime/services/BaseScriptEvaluator.h"

namespace MXCore {

BaseScriptEvaluator::~BaseScriptEvaluator() = default;

}  // namespace MXCore
