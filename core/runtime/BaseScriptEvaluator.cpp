/*
 * Defines the evaluator base class's destructor out of line, as defaulted.
 */
#include "core/runtime/BaseScriptEvaluator.h"

namespace MXCore {

BaseScriptEvaluator::~BaseScriptEvaluator() = default;

}  // namespace MXCore
