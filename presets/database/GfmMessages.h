#pragma once

#include <cstdint>

#include "base/io/GStringFileManager.h"

// The message codes of the preset-file layer, one name per code, with their
// English texts in the tables of GfmMessages.cpp.
namespace GfmMessageCode {
// The file-manager user interface (nothing in this layer fetches them).
constexpr int32_t kCopy = 11023000;
constexpr int32_t kFavorites = 11023001;
constexpr int32_t kRecent = 11023002;
constexpr int32_t kSaveFailed = 11023010;
constexpr int32_t kChangesNotSaved = 11023011;
constexpr int32_t kUseLocalInstead = 11023013;
// XML presets.
constexpr int32_t kUnknownSetting = 4500010;
constexpr int32_t kXmlWriteError = 4500011;
constexpr int32_t kXmlReadErrorOfType = 4500012;
constexpr int32_t kXmlWriteErrorAtPath = 4500013;
// General XML texts.
constexpr int32_t kXmlWrite = 4530010;
constexpr int32_t kXmlWriteWithReason = 4530011;
constexpr int32_t kXmlParse = 4530012;
constexpr int32_t kXmlSave = 4530013;
}  // namespace GfmMessageCode

// The counted starts of the layer's parts; only the first start and the last
// stop act, and a stop without a start is ignored. The message tables are
// registered ("enUS", "WinAnsiEncoding") by the first start and stay
// registered after the last stop.
namespace GfmToolsLib {
// Counts one start of the layer (GfmLibInitialize) and registers the
// file-manager texts.
bool Initialize();
void Terminate();
}  // namespace GfmToolsLib

namespace GxfXmlLib {
// Counts one start of the layer and registers the XML preset texts.
bool Initialize();
void Terminate();
}  // namespace GxfXmlLib

namespace GxfLib {
// Starts the base library and registers the general XML texts.
bool Initialize();
void Terminate();
}  // namespace GxfLib

namespace GfmMessages {
// The tables themselves, for their tests: rows and row counts.
using Row = GStringFileManager::StringRow;
const Row* GetPresetFileTable(int32_t& count);
const Row* GetXmlPresetTable(int32_t& count);
const Row* GetXmlTable(int32_t& count);
}  // namespace GfmMessages
