#include "core/runtime/SavableXmlDocument.h"

namespace MXCore {

SavableXmlDocument::~SavableXmlDocument() = default;

}  // namespace MXCore
