#include "presets/actionlists/GmProfileFile.h"

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileTypeRegistry.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "presets/actionlists/GmActionListKeys.h"

namespace {

using namespace GmActionListKeys;

constexpr int32_t kProfileFileType = 2;
const GRect kPageBox{0, 0, 500, 500};

// The keys in the order reading tries them.
const GName& ReadKey(int32_t i) {
    static const GName kKeys[4] = {"JobProfile4", "JobProfile3", "JobProfile2", "JobProfile"};
    return kKeys[i];
}

}  // namespace

GmProfileFile::GmProfileFile(const GPathName& p, bool create) : GmPresetFile(p) {
    // What was built so far stays when it fails.
    CreateOrOpen(create);
}

GmProfileFile::~GmProfileFile() = default;

void GmProfileFile::Create() {
    document = std::make_unique<GODocument>(1);
    document->EnsureCatalog();
    document->InsertNewPage(0, kPageBox);
    GADoc& doc = document->GetGADoc();
    GADict orvanta(doc, kGAIndirect);
    doc.GetRoot().Put(kOrvanta, orvanta);
    preset = std::make_unique<GmProfile>(doc);
    orvanta.Put(GmProfile::FileKeyOfMajor(preset->GetMajorVersion()), preset->GetDict());
}

void GmProfileFile::Open() {
    OpenDocument();
    ReadProfile();
}

void GmProfileFile::ReadProfile() {
    const GAObject orvanta = document->GetGADoc().GetRoot().Get(kOrvanta);
    if (orvanta.GetType() != kGADictType) return;
    const GADict dict(orvanta);
    for (int32_t i = 0; i < 4; ++i) {
        if (!dict.Has(ReadKey(i))) continue;
        preset = std::make_unique<GmProfile>(dict.GetDict(ReadKey(i)));
        return;
    }
}

bool GmProfileFile::IsValid() const { return preset && preset->IsValid() && !repaired; }

bool GmProfileFile::Save() {
    if (const std::optional<bool> answer = AnswerWithoutWriting()) return *answer;
    const bool mayChangeLock = MayChangeLock();
    GADict orvanta = document->GetGADoc().GetRoot().GetDict(kOrvanta);
    const GName key = GmProfile::FileKeyOfMajor(preset->GetMajorVersion());
    for (int32_t i = 0; i < 4; ++i)
        if (ReadKey(i) != key) orvanta.Remove(ReadKey(i));
    orvanta.Put(key, preset->GetDict());
    preset.reset();
    try {
        GOProgressStep step(0);
        document->Save(GADocSaveParams(GADocSaveParams::kMergeIdentical, path, 0, 0));
        GFileSystem::SetMacFileInfo(path, GFileTypeRegistry::FindByID(kProfileFileType), false);
    } catch (const GException&) {
        ReadProfile();
        if (!preset) preset = std::make_unique<GmProfile>();
        KeepLockRight(mayChangeLock);
        return false;
    }
    Reopen(mayChangeLock);
    return true;
}
