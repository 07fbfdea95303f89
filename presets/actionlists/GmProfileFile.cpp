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

GmProfileFile::GmProfileFile(const GPathName& p, bool create) : GfmFile(p) {
    try {
        if (create) {
            Create();
        } else if (GFileSystem::FileExistsNoThrow(path)) {
            Open();
        }
    } catch (const GException&) {
        // What was built so far stays.
    }
}

GmProfileFile::~GmProfileFile() {
    profile.reset();
    document.reset();
}

void GmProfileFile::Create() {
    document = std::make_unique<GODocument>(1);
    document->EnsureCatalog();
    document->InsertNewPage(0, kPageBox);
    GADoc& doc = document->GetGADoc();
    GADict orvanta(doc, kGAIndirect);
    doc.GetRoot().Put(kOrvanta, orvanta);
    profile = std::make_unique<GmProfile>(doc);
    orvanta.Put(GmProfile::FileKeyOfMajor(profile->GetMajorVersion()), profile->GetDict());
}

void GmProfileFile::Open() {
    document = std::make_unique<GODocument>(path);
    const GADoc& doc = document->GetGADoc();
    repaired = doc.WasRebuilt() || doc.IsCatalogRecovered();
    ReadProfile();
}

void GmProfileFile::ReadProfile() {
    const GAObject orvanta = document->GetGADoc().GetRoot().Get(kOrvanta);
    if (orvanta.GetType() != kGADictType) return;
    const GADict dict(orvanta);
    for (int32_t i = 0; i < 4; ++i) {
        if (!dict.Has(ReadKey(i))) continue;
        profile = std::make_unique<GmProfile>(dict.GetDict(ReadKey(i)));
        return;
    }
}

const GfmFileProperties& GmProfileFile::GetProperties() const {
    return profile ? static_cast<const GfmFileProperties&>(*profile) : noProfile;
}

GfmFileProperties& GmProfileFile::GetProperties() {
    return profile ? static_cast<GfmFileProperties&>(*profile) : noProfile;
}

bool GmProfileFile::IsValid() const { return profile && profile->IsValid() && !repaired; }

bool GmProfileFile::Save() {
    if (!IsValid()) return !profile || !profile->HasChanges();
    if (!profile->IsModified()) return true;
    if (!profile->lock.MayChange() && profile->lock.ChangedSinceRead()) return false;
    if (profile->IsLocked() && !profile->Lock()) return false;
    const bool mayChangeLock = profile->lock.MayChange();
    GADict orvanta = document->GetGADoc().GetRoot().GetDict(kOrvanta);
    const GName key = GmProfile::FileKeyOfMajor(profile->GetMajorVersion());
    for (int32_t i = 0; i < 4; ++i)
        if (ReadKey(i) != key) orvanta.Remove(ReadKey(i));
    orvanta.Put(key, profile->GetDict());
    profile.reset();
    try {
        GOProgressStep step(0);
        document->Save(GADocSaveParams(GADocSaveParams::kMergeIdentical, path, 0, 0));
        GFileSystem::SetMacFileInfo(path, GFileTypeRegistry::FindByID(kProfileFileType), false);
    } catch (const GException&) {
        ReadProfile();
        if (!profile) profile = std::make_unique<GmProfile>();
        if (mayChangeLock) profile->lock.Grant();
        return false;
    }
    document.reset();
    repaired = false;
    try {
        Open();
    } catch (const GException&) {
        profile.reset();
    }
    // The holder that may change the lock keeps that right.
    if (profile && mayChangeLock) profile->lock.Grant();
    return true;
}
