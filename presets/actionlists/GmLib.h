#pragma once

#include <cstdint>

class GBuffer;

// The action-list layer's process-wide services: its counted start and
// stop, the version new profiles get, and the lock key and wrap flag of the
// password lock. The start count takes a lock; the key and the flag are
// set before action lists or profiles are used and only read afterwards.
namespace GmLib {

// Only the first start works: it starts the PDF engine, counts one start
// of the preset-file layer and registers the layer's English texts (17000,
// 17001). False when the engine does not start; the count then stays.
bool Initialize();
// The stop that brings the count to 0 undoes the first start; a stop
// without a start is ignored.
void Terminate();
int32_t GetStartCount();

// The version of new profiles: 3.0.
void GetCurrentVersion(int32_t& major, int32_t& minor);

// The key that wraps stored password check values (empty at load time; no
// key is built in). It is kept in memory that is overwritten when it goes.
void SetLockKey(const GBuffer& key);
void ClearLockKey();
const GBuffer& GetLockKey();
// Whether a lock wraps the password check value with the key.
void SetWrapPasswords(bool wrap);
bool GetWrapPasswords();

}  // namespace GmLib
