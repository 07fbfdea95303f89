#include "presets/database/GfmEntryFactory.h"

#include <memory>

#include "base/core/GException.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileSingle.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmPaths.h"

namespace GfmFileBaseFactory {

namespace {

GRef<GfmFileBase> FromClient(const GPathName& path, GFileType* type, GfmCreateMode mode) {
    GfmFileBaseFactoryClient* client = FindClient(type);
    if (!client) return nullptr;
    try {
        return client->CreateEntry(path, type, mode);
    } catch (const GException&) {
        return nullptr;
    }
}

bool IsFolder(const GPathName& path) { return GfmPaths::IsFolder(path); }

}  // namespace

GRef<GfmFileBase> CreateEntry(const GPathName& path, GFileType* type, GfmCreateMode mode) {
    if (mode != GfmCreateMode::Any) {
        if (GRef<GfmFileBase> entry = FromClient(path, type, mode)) return entry;
    }
    if (GRef<GfmFileBase> entry = FromClient(path, type, GfmCreateMode::Any)) return entry;
    if (IsFolder(path)) return GRef<GfmFileBase>(new GfmFileCollection(path, type));
    if (GRef<GfmFileLink> link = ReadLink(path, type, false)) return link;
    return CreateSingle(path, type, false);
}

GRef<GfmFileBase> CreateCollection(const GPathName& folder, GFileType* type, bool force, bool useClient) {
    if (useClient) {
        if (GRef<GfmFileBase> entry = FromClient(folder, type, GfmCreateMode::Collection)) return entry;
    }
    if (force || IsFolder(folder)) return GRef<GfmFileBase>(new GfmFileCollection(folder, type));
    return nullptr;
}

GRef<GfmFileBase> CreateSingle(const GPathName& file, GFileType* type, bool useClient) {
    GfmFileBaseFactoryClient* client = FindClient(type);
    if (!client) return nullptr;
    if (useClient) {
        if (GRef<GfmFileBase> entry = FromClient(file, type, GfmCreateMode::Single)) return entry;
    }
    try {
        std::unique_ptr<GfmFile> holder;
        if (!client->Probe(file, type, holder) || !holder) return nullptr;
        GRef<GfmFileSingle> single(new GfmFileSingle());
        single->InitFromFile(holder->GetPath(), *holder);
        return single;
    } catch (const GException&) {
        return nullptr;
    }
}

GRef<GfmFileBase> CreateByKind(const GPathName& path, GFileType* type, GfmEntryKind kind) {
    switch (kind) {
        case GfmEntryKind::Link:
            return ReadLink(path, type, false);
        case GfmEntryKind::File:
            return CreateSingle(path, type, true);
        case GfmEntryKind::Collection:
            return CreateCollection(path, type, false, true);
    }
    return nullptr;
}

GRef<GfmFileBase> CreateFromInfo(const GfmInfoDict& record, GFileType* type) {
    const GString* infoType = record.Find(GfmInfoKeys::kInfoType);
    if (!infoType) return nullptr;
    GRef<GfmFileBase> entry;
    if (GfmFileBaseFactoryClient* client = FindClient(type)) {
        try {
            entry = client->CreateEntryFromInfo(*infoType);
        } catch (const GException&) {
            entry = nullptr;
        }
    }
    if (!entry) {
        if (*infoType == GString(GfmInfoRecord::kFileInfoType))
            entry = GRef<GfmFileBase>(new GfmFileSingle());
        else if (*infoType == GString(GfmInfoRecord::kCollectionInfoType))
            entry = GRef<GfmFileBase>(new GfmFileCollection());
        else if (*infoType == GString(GfmInfoRecord::kLinkInfoType))
            entry = GRef<GfmFileBase>(new GfmFileLink());
        else
            return nullptr;
    }
    if (!entry->ReadInfo(record)) return nullptr;
    return entry;
}

}  // namespace GfmFileBaseFactory
