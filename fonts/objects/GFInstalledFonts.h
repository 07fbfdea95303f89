#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/core/GRef.h"

class GBuffer;
class GFFileInfo;
class GName;

// The process's index of the installed fonts and CMap resources, shared by
// every document and thread. The fonts come from fontconfig's own font list
// (its cache where it answers): family, file, face and PostScript name,
// without opening a font file; a record reads its file only when asked for
// what fontconfig does not say (a CFF font's CID keying, the glyph count).
// The CMap resources (files without extension under the font folders and
// poppler-data's folder) are listed on the first CMap lookup, and a file is
// read only when its name is asked for. Made on first use, kept until
// Refresh; records handed out stay valid after a refresh but no longer
// belong to the index.
//
// Safe on any thread: one lock guards the index.
class GFInstalledFonts {
public:
    // The process's index.
    static GFInstalledFonts& Get();

    // The first record of the normalised name whose kind is kind or one of
    // its sub-kinds, CID-keyed fonts only when acceptCIDFonts; null when none.
    GRef<GFFileInfo> Find(const GBuffer& key, const GName& kind, bool acceptCIDFonts);
    // Whether the record belongs to the index as it now is.
    bool Contains(const GFFileInfo& file);
    // The PostScript name of the installed font that fontconfig's metric
    // aliases put in the place of family in that style (see
    // GFFileManager::FindMetricCompatibleFont); kept per request.
    bool FindMetricCompatibleFont(const char* family, bool bold, bool italic, GBuffer& name);
    // The index is read again on its next use.
    void Refresh();

    GFInstalledFonts(const GFInstalledFonts&) = delete;
    GFInstalledFonts& operator=(const GFInstalledFonts&) = delete;

private:
    GFInstalledFonts();
    ~GFInstalledFonts();

    struct Index;
    // With the lock held.
    Index& Current();

    std::mutex lock;
    std::unique_ptr<Index> index;
};
