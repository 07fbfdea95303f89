#pragma once

#include <cstdint>

#include "base/io/GStringFileManager.h"

// The message codes of the action-list layer, one name per code, with their
// English texts in the table of GmMessages.cpp.
namespace GmMessageCode {
constexpr int32_t kBadVariableDataFile = 17000;
constexpr int32_t kBadVariableDataFileWithReason = 17001;
}  // namespace GmMessageCode

namespace GmMessages {
// Adds the English table under "enUS" ("WinAnsiEncoding"); the layer's
// first start calls it.
void Register();
// The table itself, for its tests.
const GStringFileManager::StringRow* GetTable(int32_t& count);
}  // namespace GmMessages
