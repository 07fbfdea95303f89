#include "core/flow/CachedFlowsManager.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace MXCore {

CachedFlowObject::~CachedFlowObject() = default;

CachedFlowsManager::CachedFlowsManager() = default;

CachedFlowsManager::~CachedFlowsManager() = default;

QSharedPointer<CachedFlowObject> CachedFlowsManager::getCachedFlowPrivate(const QString& filePath,
                                                                          const QString& key) {
    cleanupObsoleteFlows();
    if (filePath.isEmpty()) return {};
    const QFileInfo file(filePath);
    if (!file.exists()) return {};

    QMutexLocker hold(&mCacheMutex);
    normalizeCacheSize();
    CachedFlowFile* group = nullptr;
    for (CachedFlowFile& cached : mCachedFiles) {
        if (QFileInfo(cached.filePath) == file) {
            group = &cached;
            break;
        }
    }
    if (group) {
        const auto found = group->flows.constFind(key);
        if (found != group->flows.constEnd()) return found.value();
    } else {
        mCachedFiles.append(CachedFlowFile{filePath, file.lastModified(), {}});
        group = &mCachedFiles.last();
    }
    QSharedPointer<CachedFlowObject> loaded(loadFlow(filePath, key));
    if (loaded) group->flows.insert(key, loaded);
    return loaded;
}

void CachedFlowsManager::cleanupObsoleteFlows() {
    QMutexLocker hold(&mCacheMutex);
    mCachedFiles.removeIf([](const CachedFlowFile& cached) {
        const QFileInfo file(cached.filePath);
        return !file.exists() || file.lastModified() != cached.lastModified;
    });
}

void CachedFlowsManager::normalizeCacheSize() {
    qsizetype count = 0;
    for (const CachedFlowFile& cached : mCachedFiles) count += cached.flows.size();
    while (!mCachedFiles.isEmpty() && count > static_cast<qsizetype>(getCacheSize())) {
        CachedFlowFile& oldest = mCachedFiles.first();
        if (!oldest.flows.isEmpty()) {
            oldest.flows.erase(oldest.flows.begin());
            --count;
        }
        if (oldest.flows.isEmpty()) mCachedFiles.removeFirst();
    }
}

}  // namespace MXCore
