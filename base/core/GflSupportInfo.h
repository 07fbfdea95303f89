#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

class GDateValue;

// Writes the plain-text report of a support case: product and version, the
// machine, the running processes, languages and encodings, the special
// folders, and annotated listings of the folders where the product's files,
// preferences and crash logs live. One object is installed at a time; a
// report reads the installed flavour record and walks the file system on the
// caller's thread. The process list names every process the user can see.
class GflSupportInfo {
public:
    GflSupportInfo();
    virtual ~GflSupportInfo();
    GflSupportInfo(const GflSupportInfo&) = delete;
    GflSupportInfo& operator=(const GflSupportInfo&) = delete;

    // Replaces out by the report; brief gives the product lines and the
    // custom information only. The level is for derived classes.
    virtual void GetReport(GString& out, int32_t level, bool brief);
    // Called after the product lines; appends nothing here.
    virtual void AppendCustomInfo(GString& out);

    // Folders that are the same item as one of these are only summarised.
    void AddSummarisedFolder(const GPathName& path) { summarisedFolders.Append(path); }
    // Files with this extension get no line in listings.
    void AddSkippedExtension(const GString& extension) { skippedExtensions.Append(extension); }

    static GflSupportInfo* GetInstance();
    static void SetInstance(GflSupportInfo* info);

    static void WriteProductInfo(GString& out);
    static void AppendSystemInfo(GString& out, bool hardware, bool systemVersion, bool platform,
                                 bool processes);
    static void AppendEnvironmentInfo(GString& out);
    static void WritePathLine(GString& out, const char* label, const GPathName& path);
    static void AppendLabelLine(GString& out, const char* label, const GString& value);
    static void AppendNewline(GString& out);
    static void AppendModuleInfo(GString& out, const GString& moduleName);
    static void AppendModuleLine(GString& out, const GPathName& path);
    // "rwxr_xr__", with "???" for a class whose rights cannot be read.
    static GString GetPermissionText(const GPathName& path);
    // dd/mm/yy.
    static GString FormatShortDate(const GDateValue& date);

    // Listings through the installed object's exclusions (or none).
    static void AppendFolderListing(const GPathName& folder, int32_t depth, int32_t maximum, GString& out);
    static void AppendFileLine(const GPathName& file, int32_t indent, GString& out);

private:
    void ListFolder(const GPathName& folder, int32_t depth, int32_t maximum, GString& out) const;
    void FileLine(const GPathName& file, int32_t indent, GString& out) const;
    void AppendListings(GString& out) const;

    GArray<GString> excludedFolderNames;
    GArray<GPathName> summarisedFolders;
    GArray<GString> skippedExtensions;
};
