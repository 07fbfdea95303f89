#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"

class GFCachePSMF;
class GFCMapCID;
class GFCMapUnicode;
class GFFileInfo;
class GFFileManager;
class GFFont;
class GFParsedStream;

// Finds the font or CMap of a name and kind. This base finds nothing: it is
// the bottom of the manager stack, where nothing is installed.
//
// Every manager is safe on any thread.
class GFParsedStreamManager {
public:
    GFParsedStreamManager();
    virtual ~GFParsedStreamManager();
    GFParsedStreamManager(const GFParsedStreamManager&) = delete;
    GFParsedStreamManager& operator=(const GFParsedStreamManager&) = delete;

    // Fills out with the stream of the name (a kind includes its sub-kinds);
    // out is untouched when nothing is found.
    virtual bool Find(const GBuffer& name, const GName& kind, GFParsedStream& out, bool acceptCIDFonts);
    // Fills out with the stream of a file record of this manager's.
    virtual bool Open(const GFFileInfo& entry, GFParsedStream& out);
    virtual const GName& GetClassName() const;

    // Find for a font, of any kind of font.
    bool FindFont(const GBuffer& name, GFFont& out, bool acceptCIDFonts);
    // A CMap of the kind with its chain of used CMaps (FindChain).
    bool FindCMapCID(const GBuffer& name, GFCMapCID& out);
    bool FindCMapUnicode(const GBuffer& name, GFCMapUnicode& out);

    // A chain of used CMaps: finds name into out; when the found CMap names
    // one it uses, that one is found the same way (into a new handle of the
    // same class) and attached. False when any link is missing, although out
    // may already hold the first CMap. Handle offers
    // bool GetUsedCMapName(GBuffer&) const and void UseCMap(const Handle&);
    // the chain is followed at most kMaxUsedCMaps deep, and a name met again
    // ends it as missing.
    template <class Handle>
    bool FindChain(const GBuffer& name, const GName& kind, Handle& out);

    static constexpr int32_t kMaxUsedCMaps = 8;
};

// Asks the first manager, then the second: the first wins where both know a
// name. Both members are shared with their other owners.
class GFParsedStreamManagerCombined : public GFParsedStreamManager {
public:
    GFParsedStreamManagerCombined(std::shared_ptr<GFParsedStreamManager> first,
                                  std::shared_ptr<GFParsedStreamManager> second);
    ~GFParsedStreamManagerCombined() override;

    bool Find(const GBuffer& name, const GName& kind, GFParsedStream& out, bool acceptCIDFonts) override;
    bool Open(const GFFileInfo& entry, GFParsedStream& out) override;
    const GName& GetClassName() const override;

    const std::shared_ptr<GFParsedStreamManager>& GetFirst() const { return first; }
    const std::shared_ptr<GFParsedStreamManager>& GetSecond() const { return second; }

private:
    std::shared_ptr<GFParsedStreamManager> first;
    std::shared_ptr<GFParsedStreamManager> second;
};

// Looks names up in a font file manager and opens what it finds through a
// cache, so that a file is parsed once while the cache keeps its stream.
class GFParsedStreamManagerFiles : public GFParsedStreamManager {
public:
    // With a cache of its own, or one shared with other managers.
    explicit GFParsedStreamManagerFiles(std::unique_ptr<GFFileManager> files,
                                        std::shared_ptr<GFCachePSMF> cache = nullptr);
    ~GFParsedStreamManagerFiles() override;

    bool Find(const GBuffer& name, const GName& kind, GFParsedStream& out, bool acceptCIDFonts) override;
    bool Open(const GFFileInfo& entry, GFParsedStream& out) override;
    const GName& GetClassName() const override;

    GFFileManager& GetFileManager() const;
    // Takes the new manager over, deletes the old one and clears the cache.
    void SetFileManager(std::unique_ptr<GFFileManager> files);
    const std::shared_ptr<GFCachePSMF>& GetCache() const { return cache; }

private:
    void OpenEntry(const GFFileInfo& entry, GFParsedStream& out);

    struct Files;
    std::unique_ptr<Files> files;
    std::shared_ptr<GFCachePSMF> cache;
};

// ---------------------------------------------------------------------------

template <class Handle>
bool GFParsedStreamManager::FindChain(const GBuffer& name, const GName& kind, Handle& out) {
    if (!Find(name, kind, out, false)) return false;
    // The links below out, found first and attached from the last one up, so
    // that nothing is attached when a link is missing.
    std::vector<std::unique_ptr<Handle>> links;
    GArray<GBuffer> seen;
    seen.Append(name);
    GBuffer used;
    for (Handle* current = &out; current->GetUsedCMapName(used);) {
        if (seen.GetCount() > kMaxUsedCMaps || seen.Contains(used)) return false;
        seen.Append(used);
        auto next = std::make_unique<Handle>();
        if (!Find(used, kind, *next, false)) return false;
        links.push_back(std::move(next));
        current = links.back().get();
    }
    for (size_t i = links.size(); i-- > 0;) (i == 0 ? out : *links[i - 1]).UseCMap(*links[i]);
    return true;
}
