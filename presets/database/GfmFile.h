#pragma once

#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmInfoRecord.h"

class GDateValue;
class GFileType;

// The values of a preset that the database shows; every preset kind
// implements them (XML presets through GxfXmlPreset).
class GfmFileProperties {
public:
    GfmFileProperties() = default;
    GfmFileProperties(const GfmFileProperties&) = delete;
    GfmFileProperties& operator=(const GfmFileProperties&) = delete;
    virtual ~GfmFileProperties();

    virtual GFileType* GetFileType() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsModified() const = 0;
    virtual void GetName(GString& out) const = 0;
    // Marks the properties modified when the name changes.
    virtual void SetName(const GString& name) = 0;
    virtual void GetAuthor(GString& out) const = 0;
    virtual void GetCompany(GString& out) const = 0;
    virtual void GetDescription(GString& out) const = 0;
    virtual void SetDescription(const GString& description) = 0;
    // A kind that records no date of its last change leaves out as it was.
    virtual void GetLastChanged(GDateValue& out) const = 0;
    virtual void GetExtraInfo(GfmInfoDict& out) const = 0;
};

// A loaded preset file: the preset and the path it reads and writes.
class GfmFile {
public:
    explicit GfmFile(const GPathName& path);
    GfmFile(const GfmFile&) = delete;
    GfmFile& operator=(const GfmFile&) = delete;
    virtual ~GfmFile();

    virtual const GfmFileProperties& GetProperties() const = 0;
    virtual GfmFileProperties& GetProperties() = 0;
    // Read successfully (a new file: usable).
    virtual bool IsValid() const = 0;
    // When valid, writes the preset to GetPath(); false when not valid or on
    // failure.
    virtual bool Save() = 0;

    const GPathName& GetPath() const { return path; }

protected:
    GPathName path;
};
