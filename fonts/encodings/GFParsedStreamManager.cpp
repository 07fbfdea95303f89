#include "fonts/encodings/GFParsedStreamManager.h"

#include <mutex>

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFCachePSMF.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFParsedStreamFactory.h"

namespace {

const GName& BaseName() {
    static const GName name("GFParsedStreamManager");
    return name;
}
const GName& CombinedName() {
    static const GName name("GFParsedStreamManagerCombined");
    return name;
}
const GName& FilesName() {
    static const GName name("GFParsedStreamManagerFiles");
    return name;
}

// The stream of one face of a collection; "Unknown" when it is no font that
// the factory knows.
GFParsedStream OpenCollectionFace(const GFFileInfo& entry) {
    GRef<GFParsedStreamImp> imp =
        GFParsedStreamFactory::ParseCollectionFace(entry.GetFilePath(), entry.GetCollectionIndex());
    if (!imp) imp = GRef<GFParsedStreamImp>(new GFParsedStreamImp());
    imp->SetFilePath(entry.GetFilePath());
    return GFParsedStream(std::move(imp));
}

}  // namespace

GFParsedStreamManager::GFParsedStreamManager() = default;

GFParsedStreamManager::~GFParsedStreamManager() = default;

bool GFParsedStreamManager::Find(const GBuffer&, const GName&, GFParsedStream&, bool) { return false; }

bool GFParsedStreamManager::Open(const GFFileInfo&, GFParsedStream&) { return false; }

const GName& GFParsedStreamManager::GetClassName() const { return BaseName(); }

bool GFParsedStreamManager::FindFont(const GBuffer& name, GFFont& out, bool acceptCIDFonts) {
    return Find(name, GFStreamKind::Font(), out, acceptCIDFonts);
}

bool GFParsedStreamManager::FindCMapCID(const GBuffer& name, GFCMapCID& out) {
    return FindChain(name, GFStreamKind::CMapCID(), out);
}

bool GFParsedStreamManager::FindCMapUnicode(const GBuffer& name, GFCMapUnicode& out) {
    return FindChain(name, GFStreamKind::CMapUnicode(), out);
}

GFParsedStreamManagerCombined::GFParsedStreamManagerCombined(std::shared_ptr<GFParsedStreamManager> f,
                                                             std::shared_ptr<GFParsedStreamManager> s)
    : first(std::move(f)), second(std::move(s)) {}

GFParsedStreamManagerCombined::~GFParsedStreamManagerCombined() = default;

bool GFParsedStreamManagerCombined::Find(const GBuffer& name, const GName& kind, GFParsedStream& out,
                                         bool acceptCIDFonts) {
    if (first && first->Find(name, kind, out, acceptCIDFonts)) return true;
    return second && second->Find(name, kind, out, acceptCIDFonts);
}

bool GFParsedStreamManagerCombined::Open(const GFFileInfo& entry, GFParsedStream& out) {
    if (first && first->Open(entry, out)) return true;
    return second && second->Open(entry, out);
}

const GName& GFParsedStreamManagerCombined::GetClassName() const { return CombinedName(); }

struct GFParsedStreamManagerFiles::Files {
    std::mutex lock;
    std::shared_ptr<GFFileManager> manager;

    std::shared_ptr<GFFileManager> Get() {
        std::lock_guard<std::mutex> guard(lock);
        return manager;
    }
};

GFParsedStreamManagerFiles::GFParsedStreamManagerFiles(std::unique_ptr<GFFileManager> manager,
                                                       std::shared_ptr<GFCachePSMF> c)
    : files(std::make_unique<Files>()), cache(c ? std::move(c) : std::make_shared<GFCachePSMFDefault>()) {
    files->manager = std::move(manager);
}

GFParsedStreamManagerFiles::~GFParsedStreamManagerFiles() = default;

GFFileManager& GFParsedStreamManagerFiles::GetFileManager() const { return *files->Get(); }

void GFParsedStreamManagerFiles::SetFileManager(std::unique_ptr<GFFileManager> manager) {
    {
        std::lock_guard<std::mutex> guard(files->lock);
        files->manager = std::move(manager);
    }
    cache->Clear();
}

bool GFParsedStreamManagerFiles::Find(const GBuffer& name, const GName& kind, GFParsedStream& out,
                                      bool acceptCIDFonts) {
    // The CMaps the library holds need no file.
    if (GFStreamKind::Includes(kind, GFStreamKind::CMapCID()) && OpenBuiltInCMap(name, out)) return true;
    std::shared_ptr<GFFileManager> manager = files->Get();
    if (!manager) return false;
    GRef<GFFileInfo> entry = manager->Find(name, kind, acceptCIDFonts);
    if (!entry) return false;
    OpenEntry(*entry, out);
    return true;
}

bool GFParsedStreamManagerFiles::Open(const GFFileInfo& entry, GFParsedStream& out) {
    std::shared_ptr<GFFileManager> manager = files->Get();
    if (!manager || !manager->Contains(entry)) return false;
    OpenEntry(entry, out);
    return true;
}

const GName& GFParsedStreamManagerFiles::GetClassName() const { return FilesName(); }

void GFParsedStreamManagerFiles::OpenEntry(const GFFileInfo& entry, GFParsedStream& out) {
    GFParsedStream found;
    if (cache->Find(entry, found)) {
        out.Assign(found);
        return;
    }
    GFParsedStream opened;
    if (entry.GetCollectionIndex() >= 0) {
        opened = OpenCollectionFace(entry);
    } else {
        GArray<GPathName> paths;
        paths.Append(entry.GetFilePath());
        if (entry.GetType() == GFStreamKind::FontType1()) {
            for (const char* extension : {"afm", "pfm"}) {
                GPathName companion(entry.GetFilePath());
                companion.SetExtension(GString(extension));
                if (GFileSystem::FileExistsNoThrow(companion)) {
                    paths.Append(companion);
                    break;
                }
            }
        }
        try {
            opened = GFParsedStream(paths);
            if (opened.GetType() != entry.GetType() && paths.GetCount() >= 2) {
                opened = GFParsedStream(entry.GetFilePath());
            }
        } catch (const GFException&) {
            opened = GFParsedStream(entry.GetFilePath());
        }
    }
    out.Assign(opened);
    cache->Add(GRef<const GFFileInfo>(&entry), out);
}
