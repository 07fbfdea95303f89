#include "fonts/objects/GFInstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GSet.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"

namespace {

using Records = GArray<GRef<GFFileInfo>>;

// Bounds of the CMap folders' walk, as for a folder scan.
constexpr int32_t kMaxFiles = 100000;

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// One face as fontconfig lists it.
struct Listed {
    std::string file;
    int32_t face;
    GName type;
    GBuffer key;
    size_t folder;
};

// The lower-case extension of a file name; empty without one.
std::string ExtensionOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

// The face's kind from fontconfig's font format and the file's extension
// (those the folders are read for); empty for other kinds.
GName KindOf(const char* format, const std::string& extension) {
    if (!GFFileManager::IsFontExtension(extension)) return GName();
    const std::string f(format);
    if (f == "TrueType") return GFStreamKind::FontTrueType();
    if (f == "CFF") return GFStreamKind::FontOTFCFF();
    if (f == "Type 1") return GFStreamKind::FontType1();
    return GName();
}

// The rank of the configured folder that holds file: folders are read in
// the configuration's order.
size_t FolderOf(const std::vector<std::string>& folders, const std::string& file) {
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string& folder = folders[i];
        if (file.compare(0, folder.size(), folder) == 0 &&
            (file.size() == folder.size() || file[folder.size()] == '/' || folder.back() == '/'))
            return i;
    }
    return folders.size();
}

bool MatchMetricCompatibleFont(FcConfig* config, const char* family, bool bold, bool italic, GBuffer& name) {
    if (config == nullptr) return false;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcPattern* match = nullptr;
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        match = FcFontMatch(config, pattern, &result);
    }
    FcChar8* matched = nullptr;
    FcChar8* postscript = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &postscript) == FcResultMatch) {
        // The metric aliases are bound strongly to the family asked for;
        // the generic fallbacks come weakly after them.
        FcValue value;
        FcValueBinding binding = FcValueBindingWeak;
        for (int i = 0;
             !found && FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch;
             ++i) {
            if (binding == FcValueBindingStrong && value.type == FcTypeString &&
                FcStrCmpIgnoreCase(value.u.s, matched) == 0)
                found = true;
        }
        if (found) name = GBuffer(reinterpret_cast<const char*>(postscript));
    }
    if (match != nullptr) FcPatternDestroy(match);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found;
}

}  // namespace

struct GFInstalledFonts::Index {
    // fontconfig's configuration with its fonts, kept for the metric
    // matches.
    std::unique_ptr<FcConfig, ConfigDeleter> config;
    std::vector<std::string> folders;
    GHashMap<GBuffer, Records> fonts;
    // The names whose records are in the order a walk of the folders meets
    // them.
    GSet<GBuffer> ordered;
    // The position of each entry in its folder's listing, by folder.
    std::map<std::string, std::map<std::string, int32_t>> listings;
    GSet<const GFFileInfo*> members;
    GHashMap<GBuffer, GBuffer> metricMatches;
    // The CMap files by file name, listed on the first CMap lookup; a file
    // is read (and its record made) when its name is first asked for.
    bool cmapsListed = false;
    GHashMap<GBuffer, GArray<GPathName>> cmapFiles;
    GHashMap<GBuffer, Records> cmaps;

    void ListFonts();
    void ListCMaps();
    // The records of a name in walk order (a pre-order walk of each
    // configured folder in turn, entries in their folder's order), as a
    // scan of the folders enters them: where several files hold one face
    // name, the first of them is chosen.
    const Records* FontsOf(const GBuffer& key);
    std::vector<int32_t> WalkPlace(const std::string& file);
    const Records& CMapsOf(const GBuffer& key);
};

void GFInstalledFonts::Index::ListFonts() {
    config.reset(FcInitLoadConfigAndFonts());
    if (!config) return;
    if (FcStrList* dirs = FcConfigGetFontDirs(config.get())) {
        while (FcChar8* dir = FcStrListNext(dirs)) folders.emplace_back(reinterpret_cast<const char*>(dir));
        FcStrListDone(dirs);
    }
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FONTFORMAT, nullptr);
    FcFontSet* set = all && wanted ? FcFontList(config.get(), all, wanted) : nullptr;
    std::vector<Listed> listed;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* postscript = nullptr;
        FcChar8* format = nullptr;
        int face = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &postscript) != FcResultMatch ||
            FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            FcPatternGetInteger(font, FC_INDEX, 0, &face) != FcResultMatch)
            continue;
        // The named instances of a variable font share its face.
        if (face < 0 || (face >> 16) != 0) continue;
        const std::string name(reinterpret_cast<const char*>(file));
        const std::string extension = ExtensionOf(name);
        GName type = KindOf(reinterpret_cast<const char*>(format), extension);
        if (type.IsNull()) continue;
        GBuffer key(reinterpret_cast<const char*>(postscript));
        GFParsedStream::NormalizeFontName(key);
        if (key.GetLength() == 0) continue;
        // The first face of a collection opens as the file itself, as a
        // scan of the folders enters it.
        const bool collection = extension == "ttc" || extension == "otc";
        listed.push_back(
            Listed{name, collection && face > 0 ? face : -1, type, key, FolderOf(folders, name)});
    }
    if (set) FcFontSetDestroy(set);
    if (wanted) FcObjectSetDestroy(wanted);
    if (all) FcPatternDestroy(all);
    // One order whatever order the cache holds: the configuration's folders,
    // then the paths and faces.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.folder != b.folder) return a.folder < b.folder;
        if (a.file != b.file) return a.file < b.file;
        return a.face < b.face;
    });
    listed.erase(
        std::unique(listed.begin(), listed.end(),
                    [](const Listed& a, const Listed& b) { return a.file == b.file && a.face == b.face; }),
        listed.end());
    for (const Listed& face : listed) {
        GPathName path;
        path.SetNativeBytes(GBuffer(face.file.c_str()));
        GRef<GFFileInfo> record(new GFFileInfo(path, face.face, face.type));
        members.Insert(record.Get());
        Records* list = fonts.Find(face.key);
        if (!list) list = &fonts.Set(face.key, Records());
        list->Append(std::move(record));
    }
}

std::vector<int32_t> GFInstalledFonts::Index::WalkPlace(const std::string& file) {
    const size_t root = FolderOf(folders, file);
    std::vector<int32_t> place{static_cast<int32_t>(root)};
    if (root >= folders.size()) return place;
    std::string folder = folders[root];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    size_t at = folder.size();
    while (at < file.size()) {
        const size_t next = file.find('/', at + 1);
        const std::string entry = file.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        auto listed = listings.find(folder);
        if (listed == listings.end()) {
            std::map<std::string, int32_t>& positions = listings[folder];
            try {
                GPathName path;
                path.SetNativeBytes(GBuffer(folder.c_str()));
                int32_t position = 0;
                for (GFileSystemIterator it(path, 1 | 2 | 4, 0); it.HasCurrent(); it.Next()) {
                    const GBuffer name = it.GetCurrent()->GetName().ToBuffer(GEncoding::GetUTF8());
                    positions[std::string(name.GetData(), static_cast<size_t>(name.GetLength()))] =
                        position++;
                }
            } catch (const GException&) {
                // A folder that cannot be listed keeps its entries unordered.
            }
            listed = listings.find(folder);
        }
        const auto position = listed->second.find(entry);
        place.push_back(position == listed->second.end() ? INT32_MAX : position->second);
        if (next == std::string::npos) break;
        folder = file.substr(0, next);
        at = next;
    }
    return place;
}

const Records* GFInstalledFonts::Index::FontsOf(const GBuffer& key) {
    Records* list = fonts.Find(key);
    if (!list || list->GetCount() < 2 || ordered.Find(key)) return list;
    ordered.Insert(key);
    std::vector<std::pair<std::vector<int32_t>, GRef<GFFileInfo>>> places;
    for (const GRef<GFFileInfo>& record : *list) {
        const GBuffer native = record->GetFilePath().GetNativeBytes();
        std::vector<int32_t> place =
            WalkPlace(std::string(native.GetData(), static_cast<size_t>(native.GetLength())));
        // A scan enters no file through a link to it (it follows links to
        // folders only): such a file comes after every other.
        bool link = false;
        try {
            link = GFileSystem::IsAlias(record->GetFilePath());
        } catch (const GException&) {
            link = false;
        }
        if (link) place.insert(place.begin(), INT32_MAX);
        places.emplace_back(std::move(place), record);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < places.size(); ++i) (*list)[static_cast<int32_t>(i)] = places[i].second;
    return list;
}

void GFInstalledFonts::Index::ListCMaps() {
    cmapsListed = true;
    GSet<GBuffer> seen;
    int32_t count = 0;
    for (const GPathName& folder : GFFileManager::GetDefaultFolders()) {
        try {
            for (GFileSystemIterator it(folder, 1, 2 | 4); it.HasCurrent() && count < kMaxFiles; it.Next()) {
                const GPathName& path = *it.GetCurrent();
                if (path.HasExtension()) continue;
                GBuffer native = path.GetNativeBytes();
                if (seen.Find(native)) continue;
                seen.Insert(native);
                ++count;
                GBuffer key;
                if (path.GetName().ConvertTo(key, GEncoding::GetASCII()) != 1) continue;
                GFParsedStream::NormalizeFontName(key);
                if (key.GetLength() == 0) continue;
                GArray<GPathName>* list = cmapFiles.Find(key);
                if (!list) list = &cmapFiles.Set(key, GArray<GPathName>());
                list->Append(path);
            }
        } catch (const GException&) {
            // A folder that cannot be walked adds nothing.
        }
    }
}

const Records& GFInstalledFonts::Index::CMapsOf(const GBuffer& key) {
    if (const Records* known = cmaps.Find(key)) return *known;
    if (!cmapsListed) ListCMaps();
    Records& made = cmaps.Set(key, Records());
    if (const GArray<GPathName>* files = cmapFiles.Find(key)) {
        for (const GPathName& path : *files) {
            try {
                GRef<GFFileInfo> record = GFFileManager::ReadCMapFile(path);
                if (!record) continue;
                members.Insert(record.Get());
                made.Append(std::move(record));
            } catch (const GException&) {
                // A file that cannot be read is not entered.
            }
        }
    }
    return made;
}

GFInstalledFonts::GFInstalledFonts() = default;

GFInstalledFonts::~GFInstalledFonts() = default;

GFInstalledFonts& GFInstalledFonts::Get() {
    // Never destroyed: threads that outlive the exit's destructors may still
    // look fonts up.
    static GFInstalledFonts* const instance = new GFInstalledFonts();
    return *instance;
}

GFInstalledFonts::Index& GFInstalledFonts::Current() {
    if (!index) {
        index = std::make_unique<Index>();
        index->ListFonts();
    }
    return *index;
}

GRef<GFFileInfo> GFInstalledFonts::Find(const GBuffer& key, const GName& kind, bool acceptCIDFonts) {
    std::lock_guard<std::mutex> guard(lock);
    Index& current = Current();
    // A kind of font is never a CMap: asking for one lists no CMap file.
    const bool fonts = GFStreamKind::Includes(kind, GFStreamKind::FontOTFCFF()) ||
                       GFStreamKind::Includes(kind, GFStreamKind::FontTrueType()) ||
                       GFStreamKind::Includes(kind, GFStreamKind::FontType1());
    const bool cmaps = GFStreamKind::Includes(kind, GFStreamKind::CMapCID()) ||
                       GFStreamKind::Includes(kind, GFStreamKind::CMapUnicode());
    const Records* lists[2] = {fonts ? current.FontsOf(key) : nullptr,
                               cmaps ? &current.CMapsOf(key) : nullptr};
    for (const Records* list : lists) {
        if (!list) continue;
        for (const GRef<GFFileInfo>& file : *list) {
            if (!GFStreamKind::Includes(kind, file->GetType())) continue;
            if (!acceptCIDFonts && file->IsCIDFont()) continue;
            return file;
        }
    }
    return {};
}

bool GFInstalledFonts::Contains(const GFFileInfo& file) {
    std::lock_guard<std::mutex> guard(lock);
    // A record of an index not built yet, or dropped, is no member.
    return index && index->members.Find(&file);
}

bool GFInstalledFonts::FindMetricCompatibleFont(const char* family, bool bold, bool italic, GBuffer& name) {
    std::lock_guard<std::mutex> guard(lock);
    Index& current = Current();
    GBuffer request(family);
    request += bold ? "\nb" : "\nr";
    request += italic ? "i" : "r";
    if (const GBuffer* known = current.metricMatches.Find(request)) {
        if (known->GetLength() == 0) return false;
        name = *known;
        return true;
    }
    GBuffer found;
    if (!MatchMetricCompatibleFont(current.config.get(), family, bold, italic, found)) found = GBuffer();
    current.metricMatches.Set(request, found);
    if (found.GetLength() == 0) return false;
    name = found;
    return true;
}

void GFInstalledFonts::Refresh() {
    std::unique_ptr<Index> old;
    {
        std::lock_guard<std::mutex> guard(lock);
        old = std::move(index);
    }
}
