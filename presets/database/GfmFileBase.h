#pragma once

#include "base/core/GDateValue.h"
#include "base/core/GRefCount.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmInfoRecord.h"

class GFileType;

enum class GfmEntryKind : int32_t {
    Collection = 1,
    File = 2,
    Link = 4,
};

// An entry of the database tree: a collection (folder), a single preset file
// or a link. Counted; the tree and callers hold entries through GRef. Every
// kind's WriteInfo and ReadInfo begin with these, so that the extra
// information of the preset kind travels under "OD_" keys with every record.
class GfmFileBase : public GRefCount {
public:
    GfmFileBase() = default;
    explicit GfmFileBase(const GPathName& path);
    GfmFileBase(const GfmFileBase&) = delete;
    GfmFileBase& operator=(const GfmFileBase&) = delete;
    ~GfmFileBase() override;

    virtual GfmEntryKind GetKind() const = 0;
    // A record of the file-type registry, compared by identity.
    virtual GFileType* GetFileType() const = 0;
    // The entry no longer describes the disk and must be made again.
    virtual bool IsOutdated() const = 0;
    // The base empties the out-arguments.
    virtual void GetAuthor(GString& out) const;
    virtual void GetCompany(GString& out) const;
    virtual void GetDescription(GString& out) const;
    virtual void GetName(GString& out) const = 0;
    virtual const GPathName& GetPath() const;
    virtual bool IsBroken() const;
    virtual GfmInfoDict& GetExtraInfo();
    // Empties dict, then writes the extra information under "OD_" keys.
    virtual void WriteInfo(GfmInfoDict& dict) const;
    virtual bool UsesTemporaryMove() const;
    // Replaces the extra information from the "OD_" keys; true.
    virtual bool ReadInfo(const GfmInfoDict& dict);

    const GfmInfoDict& GetExtraInfo() const { return extraInfo; }

protected:
    GPathName path;
    GfmInfoDict extraInfo;
};

// An entry that shows a preset's description: a single file or a link. It
// keeps the file type, the date and the shown texts, and moves them to and
// from any info record that has fields of those names.
class GfmFileDescribed : public GfmFileBase {
public:
    using GfmFileBase::GfmFileBase;

    GFileType* GetFileType() const override { return type; }
    void GetAuthor(GString& out) const override { out = author; }
    void GetCompany(GString& out) const override { out = company; }
    void GetDescription(GString& out) const override { out = description; }
    void GetName(GString& out) const override { out = name; }

protected:
    template <class Record>
    void ToRecord(Record& record) const {
        record.path = path;
        record.type = type;
        record.date = date;
        record.name = name;
        record.author = author;
        record.company = company;
        record.description = description;
    }
    template <class Record>
    void FromRecord(const Record& record) {
        path = record.path;
        type = record.type;
        date = record.date;
        name = record.name;
        author = record.author;
        company = record.company;
        description = record.description;
    }

    GFileType* type = nullptr;
    GString name;
    GString author;
    GString company;
    GString description;
    GDateValue date;
};
