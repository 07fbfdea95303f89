#include "presets/actionlists/GmDictMutator.h"

#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "pdf/objects/GANumber.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmLock.h"

using namespace GmActionListKeys;

GmDictMutator::GmDictMutator(const LockRules& lockRules) : rules(lockRules) {}

GmDictMutator::GmDictMutator(const LockRules& lockRules, const GADict& dict) : root(dict), rules(lockRules) {}

GmDictMutator::~GmDictMutator() = default;

void GmDictMutator::ReadDict() {
    try {
        Read();
    } catch (const GException&) {
        valid = false;
    }
    modified = false;
    lock.SetRead(lock.GetMode(), lock.GetCheck());
}

void GmDictMutator::CreateIn(const GADoc& doc) {
    try {
        Create(doc);
    } catch (const GException&) {
        valid = false;
    }
    lock.Grant();
}

bool GmDictMutator::ReadStoredLock() {
    if (!root.Has(kElm)) return true;
    const GAObject elm = root.Get(kElm);
    if (elm.GetType() != kGANumberType) return false;
    int32_t mode = 0;
    if (!GmLockState::ModeFromStored(GANumber(elm).GetValue(), rules.storedModeMayBeUnsigned, mode))
        return false;
    lock.Load(mode, GBuffer());
    return mode == 0 || Unlock();
}

void GmDictMutator::GetName(GString& out) const { GetInfoText(kName, out); }
void GmDictMutator::SetName(const GString& name) { SetInfoText(kName, name); }
void GmDictMutator::GetAuthor(GString& out) const { GetInfoText(kAuthor, out); }
void GmDictMutator::SetAuthor(const GString& author) { SetInfoText(kAuthor, author); }
void GmDictMutator::GetCompany(GString& out) const { GetInfoText(kCompany, out); }
void GmDictMutator::SetCompany(const GString& company) { SetInfoText(kCompany, company); }

void GmDictMutator::SetVersion(int32_t major, int32_t minor) {
    if (!valid) return;
    int32_t oldMajor = 0;
    int32_t oldMinor = 0;
    GetVersion(oldMajor, oldMinor);
    if (oldMajor == major && oldMinor == minor) return;
    root.Put(kVersion, GANumber(root.GetDoc(), kGADirect, VersionNumber(major, minor)));
    Touch();
}

bool GmDictMutator::SetLockMode(int32_t mode) {
    if ((mode < 0 && rules.refusesNegativeMode) || !lock.SetMode(mode)) return false;
    Touch();
    return true;
}

bool GmDictMutator::SetPassword(const GBuffer& password) {
    if (!lock.SetPassword(password, rules.emptyPasswordKeepsCheck)) return false;
    Touch();
    return true;
}

bool GmDictMutator::CheckPassword(const GBuffer& password) {
    return lock.Check(password, rules.emptyPasswordNeverMatches);
}

bool GmDictMutator::HasLockData() const { return root.IsValid() && GmLock::HasLockData(root); }

void GmDictMutator::Touch() {
    SetModificationDate(GDateValue(true));
    modified = true;
}
