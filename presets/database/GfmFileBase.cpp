#include "presets/database/GfmFileBase.h"

GfmFileBase::GfmFileBase(const GPathName& p) : path(p) {}

GfmFileBase::~GfmFileBase() = default;

void GfmFileBase::GetAuthor(GString& out) const { out.Clear(); }
void GfmFileBase::GetCompany(GString& out) const { out.Clear(); }
void GfmFileBase::GetDescription(GString& out) const { out.Clear(); }
const GPathName& GfmFileBase::GetPath() const { return path; }
bool GfmFileBase::IsBroken() const { return false; }
GfmInfoDict& GfmFileBase::GetExtraInfo() { return extraInfo; }

void GfmFileBase::WriteInfo(GfmInfoDict& dict) const { GfmInfoRecord::WriteExtraInfo(extraInfo, dict); }

bool GfmFileBase::UsesTemporaryMove() const { return false; }

bool GfmFileBase::ReadInfo(const GfmInfoDict& dict) {
    GfmInfoRecord::ReadExtraInfo(dict, extraInfo);
    return true;
}
