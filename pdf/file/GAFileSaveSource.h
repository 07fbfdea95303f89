#pragma once

#include <memory>
#include <unordered_map>

#include "base/io/GPathName.h"
#include "pdf/file/GADocumentSaver.h"

class GAPDFFile;
class GAObjectLoader;
struct GAOpenedCrossReference;

// A PDF file opened for saving: its objects come from the file, except those
// replaced or added since, which count as modified.
class GAFileSaveSource : public GASaveSource {
public:
    explicit GAFileSaveSource(const GPathName& path);
    // Over a file already open (its path names the own file).
    explicit GAFileSaveSource(std::unique_ptr<GAPDFFile> file);
    ~GAFileSaveSource() override;

    // Replaces an object (stream data given when isStream), or adds one when
    // id is null; returns the identity it has in this source.
    GAObjectID Put(const GAObjectID& id, const GASaveObject& object);

    GADict GetTrailer() override;
    GASaveObject Load(const GAObjectID& id, bool withData) override;
    void GetVersion(int32_t& major, int32_t& minor) override;
    const GAXRefOriginal* GetXRef() override;
    bool IsModified(const GAObjectID& id) override;
    void GetModifiedIds(std::vector<GAObjectID>& out) override;
    int64_t GetLastXRefOffset() override;
    int64_t GetFileSize() override;
    void CopyFile(GOutStream& out) override;
    const GPathName& GetPathName() override { return path; }
    bool IsRebuilt() override;

private:
    struct IdHash {
        size_t operator()(const GAObjectID& id) const { return id.Hash(); }
    };
    GPathName path;
    std::unique_ptr<GAPDFFile> file;
    std::unique_ptr<GAOpenedCrossReference> opened;
    std::unique_ptr<GAObjectLoader> loader;
    std::unordered_map<GAObjectID, GASaveObject, IdHash> changed;
    uint32_t nextNew = 0;
};
