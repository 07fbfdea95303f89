#include "presets/actionlists/GmMessages.h"

namespace {

using Row = GStringFileManager::StringRow;

const Row kTable[] = {
    {GmMessageCode::kBadVariableDataFile, "Bad variable data file format"},
    {GmMessageCode::kBadVariableDataFileWithReason, "Bad variable data file format: %1"},
};

constexpr int32_t kCount = static_cast<int32_t>(sizeof kTable / sizeof kTable[0]);

}  // namespace

void GmMessages::Register() {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kTable, kCount, false);
}

const GStringFileManager::StringRow* GmMessages::GetTable(int32_t& count) {
    count = kCount;
    return kTable;
}
