#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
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
// document is never joined into a path. The files are entered by Add, and
// those of a list of folders (their subfolders too) on the first Find or
// Contains: each font file (.ttf, .otf, .ttc, .otc, .pfb, .pfa, .t1) under
// the PostScript name of each of its faces, and each PostScript CMap
// resource (a file without extension) under its file name.
//
// Safe on any thread.
class GFFileManager {
public:
    GFFileManager();
    explicit GFFileManager(const GArray<GPathName>& folders);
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

    // The folders' files are read again on the next Find; entries made by
    // Add stay.
    void SetFolders(const GArray<GPathName>& folders);
    GArray<GPathName> GetFolders() const;
    // fontconfig's font folders and the folder of poppler-data's CMaps.
    static GArray<GPathName> GetDefaultFolders();
    // The PostScript name of the installed font that fontconfig's metric
    // aliases put in the place of family in that style (for "Helvetica" bold
    // "NimbusSans-Bold"): a family it binds strongly to the one asked for,
    // never one of its fallbacks. False, name untouched, when there is none.
    // Reads the configuration and the font cache each time: callers keep
    // the answer.
    static bool FindMetricCompatibleFont(const char* family, bool bold, bool italic, GBuffer& name);
    // A manager over the default folders, asked for on its first Find (the
    // configuration is not read before a font is looked for).
    static std::unique_ptr<GFFileManager> MakeForInstalledFonts();

private:
    struct Index;
    std::unique_ptr<Index> index;
};
