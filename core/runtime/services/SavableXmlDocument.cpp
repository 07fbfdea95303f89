#include "core/runtime/services/SavableXmlDocument.h"

namespace MXCore {

SavableXmlDocument::~SavableXmlDocument() = default;

}  // namespace MXCore
