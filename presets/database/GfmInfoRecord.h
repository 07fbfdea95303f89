#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

class GFileType;

// An info record: the named texts that stand for an entry of the database in
// its cache files, link files and sorting-info files. Keys are interned
// ASCII names and case-sensitive; the text form is the base library's
// "#BEGINDICT" block (GDictText::WriteDict and ReadDict).
using GfmInfoDict = GHashMap<GName, GString>;

namespace GfmInfoKeys {
extern const GName kPathName;
extern const GName kInfoType;
extern const GName kFileType;
extern const GName kName;
extern const GName kAuthor;
extern const GName kCompany;
extern const GName kDescription;
extern const GName kModificationDate;
extern const GName kBroken;
extern const GName kOriginal;
extern const GName kOriginalCheckSum;
extern const GName kVersion;
}  // namespace GfmInfoKeys

// The pieces of the records that every kind shares, and the records of the
// three kinds of entries as plain fields. An entry's WriteInfo first runs
// the base step (the "OD_" keys) and then the writer of its kind; ReadInfo
// the same with the readers.
namespace GfmInfoRecord {

// The "InfoType" texts of the entries.
extern const char* const kCollectionInfoType;  // "Collection"
extern const char* const kFileInfoType;        // "File"
extern const char* const kLinkInfoType;        // "Link"

// The prefix of the keys that carry a kind's extra information.
extern const char* const kExtraPrefix;  // "OD_"
// Empties dict and writes every entry of extra under "OD_" + its name.
void WriteExtraInfo(const GfmInfoDict& extra, GfmInfoDict& dict);
// Empties extra and takes every key of dict that begins with "OD_" under
// the rest of the key.
void ReadExtraInfo(const GfmInfoDict& dict, GfmInfoDict& extra);

// The date in the PDF form ("D:20240131120000Z", "+01'00'" zones).
GString DateText(const GDateValue& date);
// False (date unchanged) when the text is no PDF date.
bool ReadDate(const GString& text, GDateValue& date);

// The "FileType" text: the type's extension, empty without a type.
GString FileTypeText(const GFileType* type);
// "ActionList" gives the registry's type with id 5, "PDFProfile" that with
// id 2, any other text the type of that extension (added when unknown).
GFileType* FileTypeFromText(const GString& text);

// The integer of the leading decimal digits (blanks and a sign before them
// allowed), 0 without a digit; numbers beyond 32 bits stop at the limit
// instead of wrapping.
int32_t LeadingInteger(const GString& text);

// The "PathName" text: the POSIX form.
GString PathText(const GPathName& path);

// A collection: its folder, the kind of its files, and whether it is broken.
struct Collection {
    GPathName path;
    GFileType* type = nullptr;
    bool broken = false;

    void Write(GfmInfoDict& dict) const;
    // "FileType" and "Broken" are read whatever comes of "PathName", which
    // is required.
    bool Read(const GfmInfoDict& dict);
};

// A single preset file. An empty record dates from 1 January 1980.
struct Single {
    GPathName path;
    GFileType* type = nullptr;
    GDateValue date;
    GString name;
    GString author;
    GString company;
    GString description;

    void Write(GfmInfoDict& dict) const;
    // "FileType" is read only together with "ModificationDate"; "PathName"
    // is required.
    bool Read(const GfmInfoDict& dict);
};

// A link. The full form (the database's records) carries the link file's
// path, date and broken state; the short form, written into the link file
// itself, leaves them out.
struct Link {
    GPathName path;
    GFileType* type = nullptr;
    GDateValue date;
    bool broken = false;
    GPathName original;
    GBuffer originalCheckSum;
    GString name;
    GString author;
    GString company;
    GString description;

    void Write(GfmInfoDict& dict, bool full) const;
    // "Version", when present, must be 1.
    bool Read(const GfmInfoDict& dict, bool full);
};

}  // namespace GfmInfoRecord
