/*
 * Defines the log interface's destructor out of line, as defaulted.
 */
#include "core/runtime/ILogInterface.h"

namespace MXCore {

ILogInterface::~ILogInterface() = default;

}  // namespace MXCore
