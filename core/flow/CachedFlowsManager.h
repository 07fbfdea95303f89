#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// What the cache holds: whatever the host's loadFlow makes of a flow file.
class VANDREL_EXPORT CachedFlowObject {
public:
    virtual ~CachedFlowObject();
};

// The objects made from flow files, one per file and key, handed out as
// shared pointers. A file's objects go as soon as the file changes or
// disappears; when there are more than getCacheSize(), the oldest file's
// go first. Any thread may ask; loads happen one at a time under the
// cache's lock, so loadFlow must not call back into the manager.
class VANDREL_EXPORT CachedFlowsManager {
public:
    CachedFlowsManager();
    virtual ~CachedFlowsManager();
    CachedFlowsManager(const CachedFlowsManager&) = delete;
    CachedFlowsManager& operator=(const CachedFlowsManager&) = delete;

    // The largest number of cached objects.
    virtual quint32 getCacheSize() = 0;
    // Makes a new object for the file and the key, which the cache then
    // holds; null when the file gives none.
    virtual CachedFlowObject* loadFlow(const QString& filePath, const QString& key) = 0;

    // The object for the file and the key, loaded on a miss; null for an
    // empty path, a missing file or a load that gave nothing (which is not
    // kept, so the next call loads again). An exception of loadFlow passes
    // to the caller and stores nothing.
    QSharedPointer<CachedFlowObject> getCachedFlowPrivate(const QString& filePath, const QString& key);
    // Drops the objects of every file that changed or disappeared.
    void cleanupObsoleteFlows();

protected:
    // Evicts the oldest file's objects until no more than getCacheSize()
    // are held; groups without objects go without counting. The caller
    // holds mCacheMutex.
    void normalizeCacheSize();

private:
    struct CachedFlowFile {
        QString filePath;
        QDateTime lastModified;
        QHash<QString, QSharedPointer<CachedFlowObject>> flows;
    };

    QMutex mCacheMutex;
    QList<CachedFlowFile> mCachedFiles;
};

}  // namespace MXCore
