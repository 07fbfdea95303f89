#include "base/io/GFileTypeRegistry.h"

#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileType.h"
#include "base/io/GStringFileManager.h"

namespace {

// English names of the kinds and of the sniffed file formats.
const GStringFileManager::StringRow kNames[] = {
    {7000, "PDF Files"},
    {7001, "Preflight Profiles"},
    {7002, "Job Profiles"},
    {7003, "Checking Profiles"},
    {7004, "Action Lists"},
    {7005, "ICC Profile"},
    {7006, "Temporary File"},
    {7007, "Text Document"},
    {7008, "PostScript Document"},
    {7009, "QuarkXPress PDF Export Options"},
    {7010, "Adobe PDF Settings"},
    {7011, "QuarkXPress Print Styles"},
    {7012, "InDesign PDF Styles"},
    {7013, "InDesign Printer Styles"},
    {7014, "PDF Queues"},
    {7015, "PostScript Printer Definition"},
    {7016, "Executable Files"},
    {7017, "Page Cropping Templates"},
    {7018, "Guides Templates"},
    {7019, "Adobe Print Settings"},
    {7020, "View and File Settings"},
    {7022, "Hot Folders"},
    {7023, "XML File"},
    {7024, "QuarkXPress PDF Output Style"},
    {7025, "QuarkXPress PS Output Style"},
    {7026, "Output Intents"},
    {7027, "Workspaces"},
    {7028, "Profile Compare Settings"},
    {7029, "Global Changes"},
    {7228, "Design Layouts"},
    {7229, "Quick Runs"},
    {7230, "Color Management Modules"},
    {7231, "Comma Separated Values"},
    {7232, "Adobe Color Table"},
    {7233, "Adobe Photoshop Swatch"},
    {7234, "Adobe Swatch Exchange"},
    {7235, "Color Libraries"},
    {7236, "Library Colors"},
    {7237, "Variable Sets"},
    {7238, "Color Curves"},
    {7239, "Shortcuts"},
    {7200, "Undefined"},
    {7201, "Not Implemented"},
    {7202, "Empty"},
    {7203, "Portable Document Format (PDF)"},
    {7204, "PostScript"},
    {7205, "Extended PostScript"},
    {7206, "JPG"},
    {7207, "GIF"},
    {7208, "TIFF"},
    {7209, "Bitmap"},
    {7210, "CMap"},
    {7211, "MMType1"},
    {7212, "WinType1"},
    {7213, "PS Type1"},
    {7214, "OpenType CFF"},
    {7215, "TrueType"},
    {7216, "OpenType CFF TrueType"},
    {7217, "TrueType Collection"},
    {7218, "Type1 Mac SFNT"},
    {7219, "TrueType Mac"},
    {7220, "Not Implemented (previously: Mac Resource Fork)"},
    {7221, "ICC Profile"},
    {7222, "FontMetrics"},
    {7223, "XML"},
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 65);

struct KindRow {
    int32_t nameID;
    const char* extension;
    const char* creator;
    const char* type;
    int32_t kindID;
};

// The built-in kinds in registration order. Kind id 11 is not used.
const KindRow kKinds[] = {
    {7000, "pdf", "CARO", "PDF ", 1},     {7001, "wkf", "XoPk", "XqBb", 2},
    {7002, "wjq", "XoTj", "XjRf", 3},     {7003, "wqk", "????", "TEXT", 4},
    {7004, "wxn", "XoPk", "XqHn", 5},     {7005, "icc", "sync", "prof", 6},
    {7005, "icm", "sync", "prof", 7},     {7005, "pf", "KCMM", "prof", 8},
    {7006, "tmp", "????", "TEXT", 9},     {7010, "joboptions", "DSTL", "JOpt", 12},
    {7007, "txt", "????", "TEXT", 14},    {7008, "ps", "LMAN", "TEXT", 15},
    {7009, "qpo", "LMAN", "XQPO", 16},    {7011, "qpj", "XPR3", "XQPJ", 17},
    {7012, "pdfs", "LMAN", "TEXT", 18},   {7013, "prst", "LMAN", "TEXT", 19},
    {7014, "wyz", "XoWn", "ZXKW", 20},    {7015, "ppd", "ALD5", "TEXT", 21},
    {7016, "exe", "????", "APPL", 10},    {7017, "wtg", "XoPk", "XqVc", 13},
    {7018, "wbm", "XoPk", "XqMb", 22},    {7019, "printsettings", "????", "????", 23},
    {7020, "wkv", "XoPk", "XqZn", 24},    {7022, "wzy", "????", "????", 25},
    {7023, "xml", "????", "????", 26},    {7024, "xml", "XPR3", "XML ", 27},
    {7025, "xml", "XPR3", "XML ", 28},    {7026, "wny", "XoPk", "XqYu", 29},
    {7027, "wkbr", "XqKa", "XqFr", 30},   {7028, "wsd", "XoMv", "XoNe", 31},
    {7029, "wtz", "XoPk", "XqUd", 32},    {7228, "wvm", "XoPk", "XqEh", 33},
    {7229, "wuk", "XoPk", "XqIw", 34},    {7230, "wbxt", "XoPk", "XqLg", 35},
    {7231, "csv", "????", "TEXT", 36},    {7232, "act", "8BIM", "8BCT", 37},
    {7233, "aco", "8BIM", "8BCO", 38},    {7234, "ase", "ART5", "ASE ", 39},
    {7235, "wyj", "XoPk", "XqJo", 40},    {7236, "wpr", "XoPk", "XqRy", 41},
    {7235, "wyjbin", "XoPk", "XqTs", 43}, {7237, "wnd", "XoPk", "XqGa", 42},
    {7238, "wgx", "XoPk", "XqAA", 44},    {7239, "wqh", "XoPk", "XqNN", 45},
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 44);

constexpr int32_t kNoSniffedName = 7100;

// Built at first use and kept until the process ends; Term empties them.
GArray<GFileType*>& Records() {
    static GArray<GFileType*>* records = new GArray<GFileType*>();
    return *records;
}

GHashMap<GBuffer, GFileType*>& Extensions() {
    static GHashMap<GBuffer, GFileType*>* extensions = new GHashMap<GBuffer, GFileType*>();
    return *extensions;
}

GFileType* gDefault = nullptr;
std::unique_ptr<GFileTypeDelegate> gDelegate;

// The key of an extension: its lower-cased UTF-8 bytes.
GBuffer ExtensionKey(const GString& extension) {
    GString lower(extension);
    lower.ToLower();
    GEncoding* utf8 = GEncoding::GetUTF8();
    return utf8 ? lower.ToBuffer(utf8) : lower.GetBuffer();
}

bool IsNoCode(const GBuffer& code) { return code == GFileType::kNoCode; }

bool CodeMatches(const GBuffer& asked, const GBuffer& held) {
    return IsNoCode(asked) || IsNoCode(held) || asked == held;
}

bool ExtensionMatches(const GString& asked, const GFileType& record) {
    return asked.IsEmpty() || record.GetExtension() == asked;
}

}  // namespace

void GFileTypeRegistry::Init() {
    Term();
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kNames, sizeof(kNames) / sizeof(kNames[0]),
                                        false);
    for (const KindRow& row : kKinds)
        Register(row.nameID, GString(row.extension), GBuffer(row.creator, 4), GBuffer(row.type, 4),
                 row.kindID);
}

void GFileTypeRegistry::Term() {
    Extensions().RemoveAll();
    gDefault = nullptr;
    GArray<GFileType*>& records = Records();
    while (!records.IsEmpty()) {
        GFileType* last = records[records.GetCount() - 1];
        records.RemoveLast();
        delete last;
    }
}

GFileType* GFileTypeRegistry::Register(int32_t nameID, const GString& extension, const GBuffer& creator,
                                       const GBuffer& type, int32_t kindID) {
    return Add(new GFileType(nameID, GString(), extension, creator, type, kindID));
}

GFileType* GFileTypeRegistry::Register(const GString& name, const GString& extension, const GBuffer& creator,
                                       const GBuffer& type, int32_t kindID) {
    return Add(new GFileType(-1, name, extension, creator, type, kindID));
}

GFileType* GFileTypeRegistry::Add(GFileType* record) {
    // Owned here until the list holds it.
    std::unique_ptr<GFileType> owned(record);
    const GBuffer key = ExtensionKey(record->GetExtension());
    Records().Append(record);
    owned.release();
    if (!Extensions().Find(key)) Extensions().Set(key, record);
    return record;
}

void GFileTypeRegistry::SetDefault(GFileType* record) { gDefault = record; }

GFileType* GFileTypeRegistry::GetDefault() {
    if (gDefault) return gDefault;
    GArray<GFileType*>& records = Records();
    return records.IsEmpty() ? nullptr : records[0];
}

void GFileTypeRegistry::SetDelegate(GFileTypeDelegate* delegate) {
    if (delegate != gDelegate.get()) gDelegate.reset(delegate);
}

GFileType* GFileTypeRegistry::FindByID(int32_t kindID) {
    for (GFileType* record : Records()) {
        if (record->GetKindID() == kindID) return record;
    }
    return nullptr;
}

GFileType* GFileTypeRegistry::FindByName(const GString& name) {
    for (GFileType* record : Records()) {
        if (record->GetName() == name) return record;
    }
    return nullptr;
}

GFileType* GFileTypeRegistry::FindByExtension(const GString& extension) {
    if (GFileType** found = Extensions().Find(ExtensionKey(extension))) return *found;
    GString name;
    if (gDelegate) gDelegate->NameForExtension(extension, name);
    return Add(new GFileType(-1, name, extension, GFileType::kNoCode, GFileType::kNoCode, 0));
}

GFileType* GFileTypeRegistry::FindByCreator(const GBuffer& creator) {
    for (GFileType* record : Records()) {
        if (record->GetCreatorCode() == creator) return record;
    }
    return nullptr;
}

GFileType* GFileTypeRegistry::FindByType(const GBuffer& type) {
    for (GFileType* record : Records()) {
        if (record->GetTypeCode() == type) return record;
    }
    return nullptr;
}

GFileType* GFileTypeRegistry::FindByCreatorAndType(const GBuffer& creator, const GBuffer& type,
                                                   const GString& extension) {
    // An exact match means something only for codes that are known: with
    // "????" on either side the wildcard pass decides, so that unknown codes
    // never pick a record that has no codes either.
    if (!IsNoCode(creator) && !IsNoCode(type)) {
        for (GFileType* record : Records()) {
            if (record->GetCreatorCode() == creator && record->GetTypeCode() == type &&
                ExtensionMatches(extension, *record))
                return record;
        }
    }
    for (GFileType* record : Records()) {
        if (IsNoCode(record->GetCreatorCode()) && IsNoCode(record->GetTypeCode())) continue;
        if (CodeMatches(creator, record->GetCreatorCode()) && CodeMatches(type, record->GetTypeCode()) &&
            ExtensionMatches(extension, *record))
            return record;
    }
    GString name;
    if (gDelegate)
        gDelegate->NameForCodes(GFileType::ValueOfCode(creator), GFileType::ValueOfCode(type), name);
    return Add(new GFileType(-1, name, extension, creator, type, 0));
}

GFileType* GFileTypeRegistry::FindByCreatorAndType(uint32_t creator, uint32_t type,
                                                   const GString& extension) {
    return FindByCreatorAndType(GFileType::CodeFromValue(creator), GFileType::CodeFromValue(type), extension);
}

int32_t GFileTypeRegistry::GetCount() { return Records().GetCount(); }

GFileType* GFileTypeRegistry::GetAt(int32_t index) {
    GArray<GFileType*>& records = Records();
    return index >= 0 && index < records.GetCount() ? records[index] : nullptr;
}

int32_t GFileTypeRegistry::GetSniffedKindNameID(int32_t kind) {
    if (kind >= 0 && kind <= 18) return 7201 + kind;
    if (kind >= 19 && kind <= 21) return 7221 + (kind - 19);
    return kNoSniffedName;
}

GString GFileTypeRegistry::GetSniffedKindName(int32_t kind) {
    return GStringFileManager::GetString(GetSniffedKindNameID(kind));
}
