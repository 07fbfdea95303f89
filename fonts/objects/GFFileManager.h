#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GPathName.h"

class GBuffer;

// The record of one font file (or one face of a collection) that a font file
// manager hands out. Fixed once made; shared between threads.
class GFFileInfo : public GThreadSafeRefCount {
public:
    // collectionIndex is negative for a file that is not a collection.
    GFFileInfo(const GPathName& path, int32_t collectionIndex, const GName& type, bool cidKeyed,
               int32_t glyphCount);
    ~GFFileInfo() override;

    const GPathName& GetFilePath() const { return path; }
    int32_t GetCollectionIndex() const { return collectionIndex; }
    const GName& GetType() const { return type; }
    bool IsCIDFont() const { return cidKeyed; }
    int32_t GetGlyphCount() const { return glyphCount; }

private:
    GPathName path;
    int32_t collectionIndex;
    GName type;
    bool cidKeyed;
    int32_t glyphCount;
};

// An index of font files by font name. Names are looked up in the index
// alone, normalised as GFParsedStream::NormalizeFontName does: a name from a
// document is never joined into a path. The files are entered by whoever
// knows them (a scan of font folders, a test).
//
// Safe on any thread.
class GFFileManager {
public:
    GFFileManager();
    ~GFFileManager();
    GFFileManager(const GFFileManager&) = delete;
    GFFileManager& operator=(const GFFileManager&) = delete;

    // Enters a file under a font name; a name may have several files, found
    // in the order entered.
    void Add(const GBuffer& name, GRef<GFFileInfo> file);
    // The first file of the name whose type is kind or one of its sub-kinds,
    // skipping CID-keyed files unless acceptCIDFonts; null when none.
    GRef<GFFileInfo> Find(const GBuffer& name, const GName& kind, bool acceptCIDFonts) const;
    // Whether the record is one of this manager's.
    bool Contains(const GFFileInfo& file) const;

private:
    struct Index;
    std::unique_ptr<Index> index;
};
