#include "fonts/objects/GFFileManager.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileSystemIterator.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontCollection.h"
#include "fonts/objects/GFInstalledFonts.h"

GFFileInfo::GFFileInfo(const GPathName& p, int32_t index, const GName& t, bool cid, int32_t glyphs)
    : path(p), collectionIndex(index), type(t), cidKeyed(cid), glyphCount(glyphs) {
    std::call_once(detailsRead, [] {});
}

GFFileInfo::GFFileInfo(const GPathName& p, int32_t index, const GName& t)
    : path(p), collectionIndex(index), type(t), cidKeyed(false), glyphCount(0) {}

GFFileInfo::~GFFileInfo() = default;

bool GFFileInfo::IsCIDFont() const {
    // Only a CFF font may be CID-keyed.
    if (!GFStreamKind::Includes(GFStreamKind::FontCFF(), type)) return cidKeyed;
    std::call_once(detailsRead, [this] { ReadDetails(); });
    return cidKeyed;
}

int32_t GFFileInfo::GetGlyphCount() const {
    std::call_once(detailsRead, [this] { ReadDetails(); });
    return glyphCount;
}

void GFFileInfo::ReadDetails() const {
    try {
        GFFont font;
        if (collectionIndex >= 0) {
            font = GFFontCollection(path).GetMember(collectionIndex);
        } else {
            font = GFFont(GFParsedStream(path));
        }
        cidKeyed = GFFontCFF::IsTypeOf(font) && GFFontCFF(font).GetFontImp().IsCIDKeyed();
        glyphCount = font.GetGlyphCount();
    } catch (const GException&) {
        // A file that cannot be read any more keeps the defaults.
    }
}

namespace {

using Files = GHashMap<GBuffer, GArray<GRef<GFFileInfo>>>;

// Bounds of a folder scan.
constexpr int32_t kMaxFiles = 100000;
constexpr int32_t kMaxFaces = 256;
// How much of a file without extension is read to see whether it is a CMap.
constexpr int32_t kCMapPeek = 65536;

void Enter(Files& files, GBuffer key, GRef<GFFileInfo> file) {
    GFParsedStream::NormalizeFontName(key);
    if (key.GetLength() == 0) return;
    GArray<GRef<GFFileInfo>>* list = files.Find(key);
    if (!list) list = &files.Set(key, GArray<GRef<GFFileInfo>>());
    list->Append(std::move(file));
}

bool Holds(const GBuffer& bytes, const char* text) { return bytes.Find(GBuffer(text), 0) >= 0; }

// The first position of text in bytes, or the length of bytes.
int32_t FirstOf(const GBuffer& bytes, const char* text) {
    int32_t at = bytes.Find(GBuffer(text), 0);
    return at < 0 ? bytes.GetLength() : at;
}

void EnterFace(Files& files, const GFFont& font, const GPathName& path, int32_t index) {
    GBuffer name;
    if (font.GetPostScriptName().ConvertTo(name, GEncoding::GetASCII()) != 1) return;
    bool cid = GFFontCFF::IsTypeOf(font) && GFFontCFF(font).GetFontImp().IsCIDKeyed();
    Enter(files, name,
          GRef<GFFileInfo>(new GFFileInfo(path, index, font.GetType(), cid, font.GetGlyphCount())));
}

void EnterFont(Files& files, const GPathName& path) {
    GFParsedStream stream(path);
    const GName& type = stream.GetType();
    if (type == GFStreamKind::FontCollection()) {
        GFFontCollection collection(path);
        for (int32_t i = 0; i < collection.GetFaceCount() && i < kMaxFaces; ++i) {
            EnterFace(files, collection.GetMember(i), path, i);
        }
    } else if (GFStreamKind::Includes(GFStreamKind::Font(), type)) {
        EnterFace(files, GFFont(stream), path, -1);
    }
}

void EnterCMap(Files& files, const GPathName& path) {
    GRef<GFFileInfo> cmap = GFFileManager::ReadCMapFile(path);
    GBuffer name;
    if (!cmap || path.GetName().ConvertTo(name, GEncoding::GetASCII()) != 1) return;
    Enter(files, name, std::move(cmap));
}

}  // namespace

// Its kind is the kind of its first mapping section (CID CMaps may have
// none).
GRef<GFFileInfo> GFFileManager::ReadCMapFile(const GPathName& path) {
    GBuffer head;
    GFileInStream(path).Read(head, kCMapPeek);
    if (!Holds(head, "begincmap")) return {};
    int32_t cid = std::min({FirstOf(head, "begincidrange"), FirstOf(head, "begincidchar"),
                            FirstOf(head, "beginnotdefrange"), FirstOf(head, "beginnotdefchar")});
    int32_t unicode = std::min(FirstOf(head, "beginbfrange"), FirstOf(head, "beginbfchar"));
    const GName& type = unicode < cid ? GFStreamKind::CMapUnicode() : GFStreamKind::CMapCID();
    return GRef<GFFileInfo>(new GFFileInfo(path, -1, type, false, 0));
}

bool GFFileManager::IsFontFile(const GPathName& path) {
    if (!path.HasExtension()) return false;
    GString lower(path.GetExtension());
    lower.ToLower();
    GBuffer ext;
    lower.ConvertTo(ext, GEncoding::GetASCII());
    return IsFontExtension(std::string_view(ext.GetData(), static_cast<size_t>(ext.GetLength())));
}

bool GFFileManager::IsFontExtension(std::string_view extension) {
    for (const char* known : {"ttf", "otf", "ttc", "otc", "pfb", "pfa", "t1"}) {
        if (extension == known) return true;
    }
    return false;
}

struct GFFileManager::Index {
    mutable std::mutex lock;
    Files added;
    // The folders' files, read on first use.
    GArray<GPathName> folders;
    Files scanned;
    bool isScanned = false;
    // Over the process's installed fonts instead of folders of its own.
    bool installed = false;
    GSet<const GFFileInfo*> addedMembers;
    GSet<const GFFileInfo*> scannedMembers;

    // With the lock held.
    void Scan() {
        if (isScanned || installed) return;
        isScanned = true;
        scanned = Files();
        scannedMembers.RemoveAll();
        GSet<GBuffer> seen;
        int32_t count = 0;
        for (const GPathName& folder : folders) {
            try {
                for (GFileSystemIterator it(folder, 1, 2 | 4); it.HasCurrent() && count < kMaxFiles;
                     it.Next()) {
                    const GPathName& path = *it.GetCurrent();
                    GBuffer key = path.GetNativeBytes();
                    if (seen.Find(key)) continue;
                    seen.Insert(key);
                    ++count;
                    try {
                        if (!path.HasExtension()) {
                            EnterCMap(scanned, path);
                        } else if (IsFontFile(path)) {
                            EnterFont(scanned, path);
                        }
                    } catch (const GException&) {
                        // A file that cannot be read is not entered.
                    }
                }
            } catch (const GException&) {
                // A folder that cannot be walked adds nothing.
            }
        }
        scanned.ForEach([&](const GBuffer&, const GArray<GRef<GFFileInfo>>& list) {
            for (const GRef<GFFileInfo>& file : list) scannedMembers.Insert(file.Get());
        });
    }
};

GFFileManager::GFFileManager() : index(std::make_unique<Index>()) {}

GFFileManager::GFFileManager(const GArray<GPathName>& folders) : GFFileManager() { index->folders = folders; }

GFFileManager::~GFFileManager() = default;

void GFFileManager::Add(const GBuffer& name, GRef<GFFileInfo> file) {
    if (!file) return;
    std::lock_guard<std::mutex> guard(index->lock);
    index->addedMembers.Insert(file.Get());
    Enter(index->added, name, std::move(file));
}

GRef<GFFileInfo> GFFileManager::Find(const GBuffer& name, const GName& kind, bool acceptCIDFonts) const {
    GBuffer key(name);
    GFParsedStream::NormalizeFontName(key);
    bool installed = false;
    {
        std::lock_guard<std::mutex> guard(index->lock);
        index->Scan();
        installed = index->installed;
        for (const Files* files : {&index->added, &index->scanned}) {
            const GArray<GRef<GFFileInfo>>* list = files->Find(key);
            if (!list) continue;
            for (const GRef<GFFileInfo>& file : *list) {
                if (!GFStreamKind::Includes(kind, file->GetType())) continue;
                if (!acceptCIDFonts && file->IsCIDFont()) continue;
                return file;
            }
        }
    }
    return installed ? GFInstalledFonts::Get().Find(key, kind, acceptCIDFonts) : GRef<GFFileInfo>();
}

bool GFFileManager::Contains(const GFFileInfo& file) const {
    bool installed = false;
    {
        std::lock_guard<std::mutex> guard(index->lock);
        index->Scan();
        if (index->addedMembers.Find(&file) || index->scannedMembers.Find(&file)) return true;
        installed = index->installed;
    }
    return installed && GFInstalledFonts::Get().Contains(file);
}

void GFFileManager::SetFolders(const GArray<GPathName>& folders) {
    std::lock_guard<std::mutex> guard(index->lock);
    index->scannedMembers.RemoveAll();
    index->scanned = Files();
    index->folders = folders;
    index->installed = false;
    index->isScanned = false;
}

GArray<GPathName> GFFileManager::GetFolders() const {
    {
        std::lock_guard<std::mutex> guard(index->lock);
        if (!index->installed) return index->folders;
    }
    return GetDefaultFolders();
}

std::unique_ptr<GFFileManager> GFFileManager::MakeForInstalledFonts() {
    auto files = std::make_unique<GFFileManager>();
    files->index->installed = true;
    return files;
}

void GFFileManager::RefreshInstalledFonts() { GFInstalledFonts::Get().Refresh(); }

bool GFFileManager::FindMetricCompatibleFont(const char* family, bool bold, bool italic, GBuffer& name) {
    return GFInstalledFonts::Get().FindMetricCompatibleFont(family, bold, italic, name);
}

GArray<GPathName> GFFileManager::GetDefaultFolders() {
    GArray<GPathName> folders;
    // A configuration of our own, read without its font cache.
    if (FcConfig* config = FcInitLoadConfig()) {
        if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
            while (FcChar8* dir = FcStrListNext(dirs)) {
                GPathName folder;
                folder.SetNativeBytes(GBuffer(reinterpret_cast<const char*>(dir)));
                folders.Append(folder);
            }
            FcStrListDone(dirs);
        }
        FcConfigDestroy(config);
    }
#ifdef VANDREL_POPPLER_DATADIR
    GPathName cmaps;
    cmaps.SetNativeBytes(GBuffer(VANDREL_POPPLER_DATADIR "/cMap"));
    folders.Append(cmaps);
#endif
    return folders;
}
