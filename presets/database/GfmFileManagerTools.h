#pragma once

#include <cstdint>

class GBuffer;

// The remembered answers of the file-manager tools' confirmation dialogs, in
// the user preferences (group "FileManagerTools_ControlPanelDialogStates").
// A state is 0 (answer "false"), 1 (ask: show the dialog) or 2 (answer
// "true"); the stored texts are "false", "ask" and "true".
namespace GfmFileManagerTools {

enum : int32_t { kAnswerFalse = 0, kAsk = 1, kAnswerTrue = 2 };

extern const char* const kGroup;
extern const char* const kUseLocalInsteadKey;
extern const char* const kRemoveFromFavoritesWarningKey;
extern const char* const kEditLotsOfFilesWarningKey;

// Exactly "true" gives 2, exactly "false" 0, anything else (a missing key,
// "ask", another spelling) 1.
int32_t GetDialogState(const char* key);
// Stores "true" for 2, "false" for 0, "ask" for anything else in the user's
// preference file, then sends the preferences-changed signal.
void SetDialogState(const char* key, int32_t state);
// Stores "ask" for the three keys, each followed by the signal.
void ResetDialogStates();

int32_t GetUseLocalInstead();
void SetUseLocalInstead(int32_t state);
int32_t GetRemoveFromFavoritesWarning();
void SetRemoveFromFavoritesWarning(int32_t state);
int32_t GetEditLotsOfFilesWarning();
void SetEditLotsOfFilesWarning(int32_t state);

}  // namespace GfmFileManagerTools
