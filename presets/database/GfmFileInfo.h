#pragma once

#include "base/core/GDateValue.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmInfoRecord.h"

// 1 January 1901, 12:00:00 local: the date of records that have none.
GDateValue GfmFallbackDate();
// Equal in every field, the zone included.
bool GfmSameDate(const GDateValue& a, const GDateValue& b);
// The file's modification date; the fallback date (and false) for an empty
// path, a path that names no file, or a failure. Never throws.
bool GfmGetFileDate(const GPathName& path, GDateValue& out);

enum class GfmInfoKind : int32_t {
    Unknown = 0,
    SortingInfo = 1,
};

// The record of a file in a collection that is no entry of the database.
// Counted like the entries. A record starts dated 1 January 1901, 12:00:00
// at the machine's zone offset.
class GfmFileInfo : public GRefCount {
public:
    GfmFileInfo();
    explicit GfmFileInfo(const GPathName& path);
    GfmFileInfo(const GfmFileInfo&) = delete;
    GfmFileInfo& operator=(const GfmFileInfo&) = delete;
    ~GfmFileInfo() override;

    virtual GfmInfoKind GetInfoKind() const = 0;
    virtual bool IsOutdated() const;
    // "PathName", "InfoType" and "ModificationDate".
    virtual void WriteInfo(GfmInfoDict& dict) const;
    // "ModificationDate" and "PathName" are required.
    virtual bool ReadInfo(const GfmInfoDict& dict);
    virtual void Update();

    const GPathName& GetPath() const { return path; }
    const GDateValue& GetDate() const { return date; }

    // "UnknownFile" and "SortingInfoFile"; the empty text for other values.
    static GString GetInfoKindName(GfmInfoKind kind);
    // "SortingInfoFile" gives SortingInfo, any other text Unknown.
    static GfmInfoKind ParseInfoKind(const GString& text);

protected:
    GPathName path;
    GDateValue date;
};

// A file of a folder that is not a preset of the folder's kind.
class GfmUnknownFile : public GfmFileInfo {
public:
    // For reading a record.
    GfmUnknownFile();
    // Dated by the file's modification date, or now when it cannot be read.
    explicit GfmUnknownFile(const GPathName& path);
    ~GfmUnknownFile() override;

    GfmInfoKind GetInfoKind() const override;
    // The file's date differs in any field from the stored one, or cannot be
    // read.
    bool IsOutdated() const override;
};
