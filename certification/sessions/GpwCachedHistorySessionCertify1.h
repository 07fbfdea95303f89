#pragma once

#include <cstdint>

#include "base/core/GRef.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GAObject.h"

class GpwSessionManager;

// The record of a version-1 history session, found again by its index in
// the manager's Sessions array whenever the document's caches were emptied
// (after a save or while one runs), so that a history session outlives
// saves that renumber or rewrite the document's objects.
class GpwCachedHistorySessionCertify1 : public GACachedObject {
public:
    GpwCachedHistorySessionCertify1(const GADoc& doc, const GpwSessionManager& manager, int32_t index);
    ~GpwCachedHistorySessionCertify1() override;

    // The element at the index; the null object when the array or the
    // element is missing.
    GAObject GetRecord();
    // The same, read anew.
    GAObject Load() const;
    int32_t GetIndex() const { return index; }
    const GpwSessionManager& GetManager() const { return manager; }

    static GRef<GpwCachedHistorySessionCertify1> Make(const GADoc& doc, const GpwSessionManager& manager,
                                                      int32_t index);

protected:
    GRef<GRefCount> Compute() override;

private:
    const GpwSessionManager& manager;
    int32_t index;
};
