/*
 * Keeps the remembered answers of confirmation dialogs as texts in the user preferences, one key
 * for each dialog within a shared group. The named getters and setters only supply their key to
 * GetDialogState and SetDialogState, which translate between text and state. No state is cached
 * here, so a getter asks the preferences again on each call.
 */
#include "presets/database/GfmFileManagerTools.h"

#include "base/core/GBuffer.h"
#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GPrefManager.h"

namespace GfmFileManagerTools {

const char* const kGroup = "FileManagerTools_ControlPanelDialogStates";
const char* const kUseLocalInsteadKey = "UseLocalInstead";
const char* const kRemoveFromFavoritesWarningKey = "RemoveFromFavoritesWarning";
const char* const kEditLotsOfFilesWarningKey = "EditLotsOfFilesWarning";

int32_t GetDialogState(const char* key) {
    const GString& text = GPrefManager::GetString(GBuffer(kGroup), GBuffer(key));
    if (text == GString("true")) return kAnswerTrue;
    if (text == GString("false")) return kAnswerFalse;
    return kAsk;
}

void SetDialogState(const char* key, int32_t state) {
    // A state out of range, such as 7, is stored as "ask" and so reads back as 1.
    const char* text = state == kAnswerTrue ? "true" : state == kAnswerFalse ? "false" : "ask";
    GPrefManager::SetString(GPrefManager::kUser, GBuffer(kGroup), GBuffer(key), text);
    // Sent after the store, so a listener that reads the state again finds the new one.
    GSignal<GEmptyMessage>::SendID105();
}

void ResetDialogStates() {
    SetDialogState(kUseLocalInsteadKey, kAsk);
    SetDialogState(kRemoveFromFavoritesWarningKey, kAsk);
    SetDialogState(kEditLotsOfFilesWarningKey, kAsk);
}

int32_t GetUseLocalInstead() { return GetDialogState(kUseLocalInsteadKey); }
void SetUseLocalInstead(int32_t state) { SetDialogState(kUseLocalInsteadKey, state); }
int32_t GetRemoveFromFavoritesWarning() { return GetDialogState(kRemoveFromFavoritesWarningKey); }
void SetRemoveFromFavoritesWarning(int32_t state) { SetDialogState(kRemoveFromFavoritesWarningKey, state); }
int32_t GetEditLotsOfFilesWarning() { return GetDialogState(kEditLotsOfFilesWarningKey); }
void SetEditLotsOfFilesWarning(int32_t state) { SetDialogState(kEditLotsOfFilesWarningKey, state); }

}  // namespace GfmFileManagerTools
