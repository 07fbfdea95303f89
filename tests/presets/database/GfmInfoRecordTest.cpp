#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmFileBase.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmInfoRecord.h"
#include "support/FileTestSupport.h"

using namespace presettest;

namespace {

std::set<std::string> KeysOf(const GfmInfoDict& dict) {
    std::set<std::string> keys;
    dict.ForEach([&keys](const GName& key, const GString&) { keys.insert(Str(key.GetText())); });
    return keys;
}

GfmInfoDict RoundTrip(const GfmInfoDict& dict) {
    GfmInfoDict back;
    EXPECT_TRUE(ReadDictText(WriteDictText(dict), back));
    return back;
}

// An entry kind with nothing of its own: the base's "OD_" step alone.
class PlainEntry : public GfmFileBase {
public:
    GfmEntryKind GetKind() const override { return GfmEntryKind::File; }
    GFileType* GetFileType() const override { return nullptr; }
    bool IsOutdated() const override { return false; }
    void GetName(GString& out) const override { out = GString("plain"); }
};

}  // namespace

TEST(GfmInfoDict, WritesCRLineEndsAndDoubleEscapes) {
    GfmInfoDict dict;
    EXPECT_EQ(WriteDictText(dict), "#BEGINDICT\r#ENDDICT\r");
    dict.Set(GName("Description"), Text("a\\xb\"c\td"));
    EXPECT_EQ(WriteDictText(dict), "#BEGINDICT\r\"Description\" \"a\\\\xb\\\"c\\td\"\r#ENDDICT\r");
}

TEST(GfmInfoDict, ValuesRoundTrip) {
    struct Case {
        std::string value;
        std::string readBack;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"line\r\nbreak", "line\rbreak"},  // one backslash-n, one CR back
        {"lf\nonly", "lf\ronly"},
        {"cr\ronly", "cr\ronly"},
        {"back\\x slash", "back\\x slash"},
        {"quote \" and ' single", "quote \" and ' single"},
        {"tab\there", "tab\there"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"", ""},
    };
    for (const Case& c : cases) {
        GfmInfoDict dict;
        dict.Set(GName("Name"), Text(c.value));
        GfmInfoDict back = RoundTrip(dict);
        EXPECT_EQ(Value(back, "Name"), c.readBack) << c.value;
        EXPECT_EQ(back.GetCount(), 1);
    }
}

TEST(GfmInfoDict, ReadsBlocksAsWritten) {
    struct Case {
        const char* text;
        bool ok;
        const char* nameValue;
    };
    const Case cases[] = {
        {"#BEGINDICT\r\"Name\" \"x\"\r#ENDDICT\r", true, "x"},
        {"#BEGINDICT\n\"Name\" \"x\"\n#ENDDICT\n", true, "x"},
        {"#BEGINDICT\r\n\"Name\" \"x\"\r\n#ENDDICT\r\n", true, "x"},
        {"#BEGINDICT\r\"Name\" \"x\"\r#ENDPREFS\r", true, "x"},  // any '#' word ends it
        {"#BEGINDICT\r\"Name\" \"x\"\r", false, "x"},            // just stops
        {"#BEGINDICT\r\r\r\"Name\" \"x\"\r#ENDDICT\r", true, "x"},
        {"#BEGINDICT\r\"Name\" \"x\"\r\r#ENDDICT\r", true, "x"},
        {"#BEGINDICT\r\"Name\" \"x\"\r\r\"Author\" \"y\"\r#ENDDICT\r", false, "x"},
        {"#BEGINDICT\r\"Name\" \"x\"\r\"Author\"\r#ENDDICT\r", false, "x"},
        {"#BEGINDICT\r\"Name\" \"unterminated\r#ENDDICT\r", false, "<absent>"},
        {"#BEGINDICT\r\"Name\" \"a\\qb\"\r#ENDDICT\r", true, "a\\qb"},
        {"#BEGINDICT\r\"Name\" \"a\\\\xb\"\r#ENDDICT\r", true, "a\\xb"},
        {"#BEGINDICT\r\"Name\" \"a\\\\\\\\xb\"\r#ENDDICT\r", true, "a\\\\xb"},
        {"BEGINDICT\r#ENDDICT\r", false, "<absent>"},
        {"", false, "<absent>"},
        {"#BEGINDICT\rword \"x\"\r#ENDDICT\r", false, "<absent>"},
    };
    for (const Case& c : cases) {
        GfmInfoDict dict;
        dict.Set(GName("Stale"), GString("gone"));
        EXPECT_EQ(ReadDictText(c.text, dict), c.ok) << c.text;
        EXPECT_EQ(Value(dict, "Name"), c.nameValue) << c.text;
        EXPECT_EQ(Value(dict, "Stale"), "<absent>") << c.text;
    }
}

TEST(GfmInfoRecord, ExtraInformationTravelsUnderOD) {
    PlainEntry entry;
    entry.GetExtraInfo().Set(GName("Checksum"), GString("abc"));
    entry.GetExtraInfo().Set(GName("Flag"), GString(""));
    GfmInfoDict dict;
    dict.Set(GName("Leftover"), GString("x"));
    entry.WriteInfo(dict);
    EXPECT_EQ(KeysOf(dict), (std::set<std::string>{"OD_Checksum", "OD_Flag"}));

    GfmInfoDict back = RoundTrip(dict);
    back.Set(GName("OD_"), GString("no name"));
    back.Set(GName("PathName"), GString("/x"));
    back.Set(GName("od_lower"), GString("not extra"));
    PlainEntry read;
    read.GetExtraInfo().Set(GName("Old"), GString("dropped"));
    EXPECT_TRUE(read.ReadInfo(back));
    const GfmInfoDict& extra = read.GetExtraInfo();
    EXPECT_EQ(KeysOf(extra), (std::set<std::string>{"", "Checksum", "Flag"}));
    EXPECT_EQ(Value(extra, "Checksum"), "abc");
    EXPECT_EQ(Value(extra, ""), "no name");
}

TEST(GfmInfoRecord, FileTypeNames) {
    GFileType* actionList = GfmInfoRecord::FileTypeFromText(GString("ActionList"));
    GFileType* profile = GfmInfoRecord::FileTypeFromText(GString("PDFProfile"));
    ASSERT_NE(actionList, nullptr);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(actionList->GetKindID(), 5);
    EXPECT_EQ(profile->GetKindID(), 2);
    EXPECT_EQ(actionList, GFileTypeRegistry::FindByID(5));
    // Variable sets are type 42; the record names it by its extension.
    GFileType* sets = GFileTypeRegistry::FindByID(42);
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(GfmInfoRecord::FileTypeFromText(GfmInfoRecord::FileTypeText(sets)), sets);
    // An unknown extension gets a record of its own, the same one each time.
    GFileType* made = GfmInfoRecord::FileTypeFromText(GString("presetkindq"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GfmInfoRecord::FileTypeFromText(GString("presetkindq")), made);
    EXPECT_EQ(GfmInfoRecord::FileTypeFromText(GString()), nullptr);
    EXPECT_EQ(Utf8(GfmInfoRecord::FileTypeText(nullptr)), "");
}

TEST(GfmInfoRecord, CollectionRecords) {
    GfmInfoRecord::Collection collection;
    collection.path = GPathName("/presets/Local");
    collection.type = GFileTypeRegistry::FindByID(42);
    collection.broken = true;
    GfmInfoDict dict;
    collection.Write(dict);
    EXPECT_EQ(KeysOf(dict), (std::set<std::string>{"PathName", "InfoType", "FileType", "Broken"}));
    EXPECT_EQ(Value(dict, "InfoType"), "Collection");
    EXPECT_EQ(Value(dict, "Broken"), "true");

    GfmInfoRecord::Collection back;
    ASSERT_TRUE(back.Read(RoundTrip(dict)));
    EXPECT_EQ(Utf8(back.path.GetPathString()), "/presets/Local");
    EXPECT_EQ(back.type, collection.type);
    EXPECT_TRUE(back.broken);

    // Without "PathName" the read fails, but type and broken state are taken.
    GfmInfoDict partial;
    partial.Set(GName("FileType"), GString("ActionList"));
    partial.Set(GName("Broken"), GString("true"));
    GfmInfoRecord::Collection failed;
    EXPECT_FALSE(failed.Read(partial));
    EXPECT_EQ(failed.type, GFileTypeRegistry::FindByID(5));
    EXPECT_TRUE(failed.broken);
    partial.Set(GName("Broken"), GString("TRUE"));
    partial.Set(GName("FileType"), GString("PDFProfile"));
    partial.Set(GName("PathName"), GString("/p"));
    EXPECT_TRUE(failed.Read(partial));
    EXPECT_FALSE(failed.broken);
    EXPECT_EQ(failed.type, GFileTypeRegistry::FindByID(2));
}

TEST(GfmInfoRecord, SingleFileRecords) {
    GfmInfoRecord::Single single;
    // An empty record dates from 1 January 1980.
    EXPECT_EQ(single.date.year, 1980);
    EXPECT_EQ(single.date.month, 1);
    EXPECT_EQ(single.date.day, 1);
    single.path = GPathName("/presets/Local/Proof.wnd");
    single.type = GFileTypeRegistry::FindByID(42);
    single.date = GDateValue(31, 1, 2024, 13, 14, 15, 1, 2, 0);
    single.name = Text("Proof \"A\"");
    single.description = GString("");
    GfmInfoDict dict;
    single.Write(dict);
    EXPECT_EQ(KeysOf(dict), (std::set<std::string>{"PathName", "InfoType", "FileType", "Name", "Description",
                                                   "ModificationDate"}));
    EXPECT_EQ(Value(dict, "InfoType"), "File");
    EXPECT_EQ(Value(dict, "ModificationDate"), "D:20240131131415+02'00'");
    single.author = GString("Ann");
    single.company = GString("Co");
    single.Write(dict);
    EXPECT_EQ(Value(dict, "Author"), "Ann");

    GfmInfoRecord::Single back;
    ASSERT_TRUE(back.Read(RoundTrip(dict)));
    EXPECT_EQ(back.type, single.type);
    EXPECT_EQ(back.date, single.date);
    EXPECT_EQ(Utf8(back.name), "Proof \"A\"");
    EXPECT_EQ(Utf8(back.author), "Ann");
    EXPECT_EQ(Utf8(back.company), "Co");

    // "FileType" without "ModificationDate" keeps the type and the date.
    GfmInfoDict noDate;
    noDate.Set(GName("PathName"), GString("/x.wnd"));
    noDate.Set(GName("FileType"), GString("ActionList"));
    GfmInfoRecord::Single kept = back;
    ASSERT_TRUE(kept.Read(noDate));
    EXPECT_EQ(kept.type, single.type);
    EXPECT_EQ(kept.date, single.date);
    EXPECT_EQ(Utf8(kept.name), "");  // absent names become empty
    noDate.Remove(GName("PathName"));
    EXPECT_FALSE(kept.Read(noDate));
}

TEST(GfmInfoRecord, LinkRecordsInBothForms) {
    GfmInfoRecord::Link link;
    link.path = GPathName("/presets/Favorites/Proof.ln_");
    link.type = GFileTypeRegistry::FindByID(42);
    link.date = GDateValue(1, 2, 2023, 4, 5, 6, 0, 0, 0);
    link.broken = true;
    link.original = GPathName("/presets/Local/Proof.wnd");
    link.originalCheckSum = GBuffer("0123456789abcdef0123456789abcdef");
    link.name = GString("Proof");

    GfmInfoDict full;
    link.Write(full, true);
    EXPECT_EQ(KeysOf(full),
              (std::set<std::string>{"PathName", "InfoType", "FileType", "Name", "ModificationDate", "Broken",
                                     "Original", "OriginalCheckSum"}));
    EXPECT_EQ(Value(full, "ModificationDate"), "D:20230201040506Z");
    GfmInfoDict shortForm;
    link.Write(shortForm, false);
    EXPECT_EQ(KeysOf(shortForm),
              (std::set<std::string>{"InfoType", "FileType", "Name", "Original", "OriginalCheckSum"}));

    GfmInfoRecord::Link back;
    ASSERT_TRUE(back.Read(RoundTrip(full), true));
    EXPECT_TRUE(back.broken);
    EXPECT_EQ(back.date, link.date);
    EXPECT_EQ(Str(back.originalCheckSum), Str(link.originalCheckSum));
    EXPECT_EQ(Utf8(back.original.GetPathString()), "/presets/Local/Proof.wnd");
    GfmInfoRecord::Link fromFile;
    ASSERT_TRUE(fromFile.Read(RoundTrip(shortForm), false));
    EXPECT_FALSE(fromFile.broken);
    EXPECT_FALSE(fromFile.Read(shortForm, true));  // the full form needs the link file's date and path

    // Broken is read as present, whatever its value; Version must be 1.
    full.Set(GName("Broken"), GString("no"));
    ASSERT_TRUE(back.Read(full, true));
    EXPECT_TRUE(back.broken);
    full.Set(GName("Version"), GString("1"));
    EXPECT_TRUE(back.Read(full, true));
    full.Set(GName("Version"), GString("2"));
    EXPECT_FALSE(back.Read(full, true));
    full.Set(GName("Version"), GString("4294967297"));  // never wraps to 1
    EXPECT_FALSE(back.Read(full, true));
    full.Remove(GName("Version"));
    for (const char* required : {"FileType", "Original", "OriginalCheckSum"}) {
        GfmInfoDict missing = full;
        missing.Remove(GName(required));
        EXPECT_FALSE(back.Read(missing, true)) << required;
    }
}

TEST(GfmFileInfo, KindNames) {
    EXPECT_EQ(Utf8(GfmFileInfo::GetInfoKindName(GfmInfoKind::Unknown)), "UnknownFile");
    EXPECT_EQ(Utf8(GfmFileInfo::GetInfoKindName(GfmInfoKind::SortingInfo)), "SortingInfoFile");
    EXPECT_EQ(Utf8(GfmFileInfo::GetInfoKindName(static_cast<GfmInfoKind>(7))), "");
    EXPECT_EQ(GfmFileInfo::ParseInfoKind(GString("SortingInfoFile")), GfmInfoKind::SortingInfo);
    EXPECT_EQ(GfmFileInfo::ParseInfoKind(GString("sortinginfofile")), GfmInfoKind::Unknown);
    EXPECT_EQ(GfmFileInfo::ParseInfoKind(GString("UnknownFile")), GfmInfoKind::Unknown);
}

TEST(GfmFileInfo, UnknownFileRecords) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string native = folder.Native("notes.txt");
    filetest::WriteFile(native, "x");
    GRef<GfmUnknownFile> file = GMakeRef<GfmUnknownFile>(filetest::P(native));
    EXPECT_FALSE(file->IsOutdated());
    GfmInfoDict dict;
    file->WriteInfo(dict);
    EXPECT_EQ(KeysOf(dict), (std::set<std::string>{"PathName", "InfoType", "ModificationDate"}));
    EXPECT_EQ(Value(dict, "InfoType"), "UnknownFile");

    GfmUnknownFile back;
    // An empty record dates from 1 January 1901, noon, at the machine's zone.
    EXPECT_EQ(back.GetDate().year, 1901);
    EXPECT_EQ(back.GetDate().hour, 12);
    int sign = 0, hours = 0, minutes = 0;
    GDateValue::GetMachineZone(sign, hours, minutes);
    EXPECT_EQ(back.GetDate().zoneHours, hours);
    ASSERT_TRUE(back.ReadInfo(RoundTrip(dict)));
    EXPECT_TRUE(back.GetPath() == file->GetPath());
    EXPECT_FALSE(back.IsOutdated());

    // A changed date in any field, or a file gone, makes it outdated.
    GDateValue later = file->GetDate();
    later.Add(0, 0, 0, 0, 0, 3);
    GFileSystem::SetModificationDate(filetest::P(native), later);
    EXPECT_TRUE(back.IsOutdated());
    ::unlink(native.c_str());
    EXPECT_TRUE(back.IsOutdated());
    // Made over a missing file, it takes the current time.
    GfmUnknownFile missing(filetest::P(native));
    EXPECT_GE(missing.GetDate().year, 2024);

    GfmInfoDict noDate = dict;
    noDate.Remove(GName("ModificationDate"));
    EXPECT_FALSE(back.ReadInfo(noDate));
    GfmInfoDict noPath = dict;
    noPath.Remove(GName("PathName"));
    EXPECT_FALSE(back.ReadInfo(noPath));
    EXPECT_TRUE(back.GetPath().IsEmpty());
}
