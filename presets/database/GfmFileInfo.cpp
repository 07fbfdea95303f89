#include "presets/database/GfmFileInfo.h"

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"

GDateValue GfmFallbackDate() {
    GDateValue date;
    date.SetDate(1, 1, 1901, false);
    return date;
}

bool GfmSameDate(const GDateValue& a, const GDateValue& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.zoneSign == b.zoneSign &&
           a.zoneHours == b.zoneHours && a.zoneMinutes == b.zoneMinutes;
}

bool GfmGetFileDate(const GPathName& path, GDateValue& out) {
    try {
        if (!path.IsEmpty() && GFileSystem::FileExists(path)) {
            GFileSystem::GetModificationDate(path, out);
            return true;
        }
    } catch (const GException&) {
    }
    out = GfmFallbackDate();
    return false;
}

GfmFileInfo::GfmFileInfo() : date(GfmFallbackDate()) {}

GfmFileInfo::GfmFileInfo(const GPathName& p) : path(p), date(GfmFallbackDate()) {}

GfmFileInfo::~GfmFileInfo() = default;

bool GfmFileInfo::IsOutdated() const { return false; }

void GfmFileInfo::WriteInfo(GfmInfoDict& dict) const {
    dict.RemoveAll();
    dict.Set(GfmInfoKeys::kPathName, GfmInfoRecord::PathText(path));
    dict.Set(GfmInfoKeys::kInfoType, GetInfoKindName(GetInfoKind()));
    dict.Set(GfmInfoKeys::kModificationDate, GfmInfoRecord::DateText(date));
}

bool GfmFileInfo::ReadInfo(const GfmInfoDict& dict) {
    const GString* dateText = dict.Find(GfmInfoKeys::kModificationDate);
    if (!dateText || !GfmInfoRecord::ReadDate(*dateText, date)) return false;
    const GString* pathText = dict.Find(GfmInfoKeys::kPathName);
    if (!pathText) {
        path.Clear();
        return false;
    }
    path = GPathName(*pathText);
    return true;
}

void GfmFileInfo::Update() {}

GString GfmFileInfo::GetInfoKindName(GfmInfoKind kind) {
    switch (kind) {
        case GfmInfoKind::Unknown:
            return GString("UnknownFile");
        case GfmInfoKind::SortingInfo:
            return GString("SortingInfoFile");
    }
    return GString();
}

GfmInfoKind GfmFileInfo::ParseInfoKind(const GString& text) {
    return text == GString("SortingInfoFile") ? GfmInfoKind::SortingInfo : GfmInfoKind::Unknown;
}

GfmUnknownFile::GfmUnknownFile() = default;

GfmUnknownFile::GfmUnknownFile(const GPathName& p) : GfmFileInfo(p) {
    try {
        GFileSystem::GetModificationDate(path, date);
    } catch (const GException&) {
        date = GDateValue(true);
    }
}

GfmUnknownFile::~GfmUnknownFile() = default;

GfmInfoKind GfmUnknownFile::GetInfoKind() const { return GfmInfoKind::Unknown; }

bool GfmUnknownFile::IsOutdated() const {
    try {
        GDateValue now;
        GFileSystem::GetModificationDate(path, now);
        return !GfmSameDate(now, date);
    } catch (const GException&) {
        return true;
    }
}
