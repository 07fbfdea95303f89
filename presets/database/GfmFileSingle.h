#pragma once

#include "base/core/GDateValue.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFileBase.h"

class GFileType;
class GfmFile;

// One preset file of the folder's kind: what the database shows of the
// preset, with the file's modification date, so that a cached record can
// stand in for opening the file.
class GfmFileSingle : public GfmFileDescribed {
public:
    // Dated 1 January 1980; InitFromFile or ReadInfo fill it.
    GfmFileSingle();
    ~GfmFileSingle() override;

    GfmEntryKind GetKind() const override;
    // The file's date differs in any field from the stored one, or cannot be
    // read.
    bool IsOutdated() const override;
    void WriteInfo(GfmInfoDict& dict) const override;
    bool ReadInfo(const GfmInfoDict& dict) override;

    // Takes the values of the loaded preset (line ends of the description
    // made single CRs) and the file's date; false when the date cannot be
    // read, the rest filled all the same.
    virtual bool InitFromFile(const GPathName& file, const GfmFile& preset);
    virtual bool GetFileDate(GDateValue& out) const;

    const GDateValue& GetDate() const { return date; }
};
