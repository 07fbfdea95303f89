#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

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
    // A record whose CID keying (for a CFF font) and glyph count are read
    // from the file on the first ask, so that listing fonts opens none.
    GFFileInfo(const GPathName& path, int32_t collectionIndex, const GName& type);
    ~GFFileInfo() override;

    const GPathName& GetFilePath() const { return path; }
    int32_t GetCollectionIndex() const { return collectionIndex; }
    const GName& GetType() const { return type; }
    bool IsCIDFont() const;
    // 0 when the file cannot be read.
    int32_t GetGlyphCount() const;

private:
    void ReadDetails() const;

    GPathName path;
    int32_t collectionIndex;
    GName type;
    mutable std::once_flag detailsRead;
    mutable bool cidKeyed;
    mutable int32_t glyphCount;
};

// An index of font files by font name. Names are looked up in the index
// alone, normalised as GFParsedStream::NormalizeFontName does: a name from a
// document is never joined into a path. The files are entered by Add, and
// those of a list of folders (their subfolders too) on the first Find or
// Contains: each font file (.ttf, .otf, .ttc, .otc, .pfb, .pfa, .t1) under
// the PostScript name of each of its faces, and each PostScript CMap
// resource (a file without extension) under its file name. The manager of
// the installed fonts takes them from the process's shared index instead.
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
    // Asks the process's index of installed fonts, which keeps the answer.
    static bool FindMetricCompatibleFont(const char* family, bool bold, bool italic, GBuffer& name);
    // A manager over the process's index of installed fonts and CMaps
    // (GFInstalledFonts), shared with every other such manager and read on
    // the first Find; SetFolders turns it into a manager of those folders.
    static std::unique_ptr<GFFileManager> MakeForInstalledFonts();
    // The installed fonts and CMaps are read again on their next lookup, for
    // every manager over them.
    static void RefreshInstalledFonts();

    // Whether the path names a font file of a kind the folders are read for.
    static bool IsFontFile(const GPathName& path);
    // Whether a lower-case extension (without its dot) is one of those.
    static bool IsFontExtension(std::string_view extension);
    // The record of a PostScript CMap resource, under its file name; null
    // when the file is no CMap. Reads the head of the file.
    static GRef<GFFileInfo> ReadCMapFile(const GPathName& path);

private:
    struct Index;
    std::unique_ptr<Index> index;
};
