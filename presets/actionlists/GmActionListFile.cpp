#include "presets/actionlists/GmActionListFile.h"

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GANumber.h"
#include "presets/actionlists/GmActionListKeys.h"

namespace {

using namespace GmActionListKeys;

constexpr int32_t kActionListFileType = 5;
constexpr int32_t kTemporaryFileType = 9;
const GRect kRepositoryPageBox{0, 0, 500, 500};

// The one list of the database, or an empty handle when the layout is not
// that of an action-list file.
GADict FindListDict(const GADict& catalog) {
    const GAObject orvanta = catalog.Get(kOrvanta);
    if (orvanta.GetType() != kGADictType) return GADict();
    const GAObject quenlor = GADict(orvanta).Get(kQuenlor);
    if (quenlor.GetType() != kGADictType) return GADict();
    const GAObject database = GADict(quenlor).Get(kActionListDatabase);
    if (database.GetType() != kGAArrayType || GAArray(database).GetCount() != 1) return GADict();
    const GAObject list = GAArray(database).Get(0);
    return list.GetType() == kGADictType ? GADict(list) : GADict();
}

}  // namespace

GmActionListFile::GmActionListFile(const GPathName& p, bool create) : GmPresetFile(p) {
    if (!CreateOrOpen(create)) preset.reset();
}

GmActionListFile::~GmActionListFile() = default;

void GmActionListFile::Create() {
    document = std::make_unique<GODocument>(1);
    GADoc& doc = document->GetGADoc();
    GADict orvanta(doc, kGAIndirect);
    doc.GetRoot().Put(kOrvanta, orvanta);
    GADict database(doc, kGAIndirect);
    orvanta.Put(kQuenlor, database);
    database.Put(kNextIDWithinDatabase, GANumber(doc, kGADirect, 1));
    GAArray lists(doc, kGADirect);
    database.Put(kActionListDatabase, lists);
    MakeRepository();
    preset = std::make_unique<GmActionList>(doc, repository.get());
    lists.Append(preset->GetDict());
}

void GmActionListFile::Open() {
    repository.reset();
    OpenDocument();
    const GADict list = FindListDict(document->GetGADoc().GetRoot());
    if (!list.IsValid()) return;
    MakeRepository();
    preset = std::make_unique<GmActionList>(list, repository.get());
}

void GmActionListFile::MakeRepository() {
    repository = std::make_unique<GmContentRepository>(*document, kRepositoryPageBox, false, true);
}

bool GmActionListFile::IsValid() const {
    if (!preset || !preset->IsValid()) return false;
    if (repaired) return false;
    const GADoc& doc = document->GetGADoc();
    try {
        const GFileType* type = GFileSystem::GetMacFileInfo(doc.GetPathName());
        if (type->GetKindID() == kActionListFileType || type->GetKindID() == kTemporaryFileType) return true;
    } catch (const GException&) {
        // A file the system cannot describe is of no known type.
    }
    // A stale GlobalChangeInfo goes without the file counting as changed.
    GADoc keep(doc);
    keep.BeginKeepModified();
    bool current = false;
    try {
        current = preset->GetGlobalChangeInfo(false) != nullptr;
    } catch (...) {
        keep.EndKeepModified();
        throw;
    }
    keep.EndKeepModified();
    return !current;
}

bool GmActionListFile::Save() {
    if (const std::optional<bool> answer = AnswerWithoutWriting()) return *answer;
    return Write();
}

bool GmActionListFile::LockAndWrite() {
    if (!preset || !preset->Lock()) return false;
    return Write();
}

bool GmActionListFile::Write() {
    const bool mayChangeLock = MayChangeLock();
    preset->UpdateVersion();
    preset.reset();
    try {
        GOProgressStep step(0);
        GADoc& doc = document->GetGADoc();
        int32_t major = 1;
        int32_t minor = 4;
        doc.GetVersion(major, minor);
        if (minor >= 5) {
            major = 1;
            minor = 4;
            doc.SetVersion(major, minor);
        }
        GADocSaveParams params(0, path, major, minor);
        // Object and cross-reference streams need 1.5.
        if (major == 1 && minor <= 4) params.SetCompression(1);
        document->Save(params);
        GFileSystem::SetMacFileInfo(path, GFileTypeRegistry::FindByID(kActionListFileType), false);
    } catch (const GException&) {
        RebuildList();
        KeepLockRight(mayChangeLock);
        return false;
    }
    Reopen(mayChangeLock);
    return true;
}

void GmActionListFile::RebuildList() {
    const GADict list = document->GetGADoc()
                            .GetRoot()
                            .GetDict(kOrvanta)
                            .GetDict(kQuenlor)
                            .GetArray(kActionListDatabase)
                            .GetDict(0);
    preset = std::make_unique<GmActionList>(list, repository.get());
}
