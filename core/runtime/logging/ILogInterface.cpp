#include "core/runtime/logging/ILogInterface.h"

namespace MXCore {

ILogInterface::~ILogInterface() = default;

}  // namespace MXCore
