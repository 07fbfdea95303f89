// Action-list files: a new file as qpdf and pdfinfo read it, the reading
// rules over hand-written files, the versions written, the properties the
// database asks for, the validity by file type, working copies and cached
// lists, and the layer's start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GDateValue.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileType.h"
#include "base/io/GStreamUtils.h"
#include "base/io/GStringFileManager.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmAcquiredActionList.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmCachedActionList.h"
#include "presets/actionlists/GmCanonicalText.h"
#include "presets/actionlists/GmLib.h"
#include "presets/actionlists/TypedDictAccessors.h"
#include "presets/database/GfmInfoRecord.h"

namespace {

using actiontest::ActionListTest;

GString Text(const GfmFileProperties& p, void (GfmFileProperties::*get)(GString&) const) {
    GString out;
    (p.*get)(out);
    return out;
}

std::string Ascii(const GString& text) {
    const GBuffer b = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(b.GetData(), b.GetLength());
}

class GmActionListFileTest : public ActionListTest {
protected:
    GmActionListFileTest() : ActionListTest("actionlistfile") {}

    // The entries a python3 walk over qpdf's JSON finds: each requested
    // path of keys from the trailer, its value as qpdf writes it.
    std::string QpdfJsonValues(const std::string& path, const std::vector<std::string>& keyPaths) {
        std::string paths;
        for (const std::string& p : keyPaths) paths += "    " + p + ",\n";
        std::string out;
        const std::string script =
            "import json, subprocess\n"
            "doc = json.loads(subprocess.run(['qpdf', '--json=2', '--json-key=qpdf', '" +
            path +
            "'], capture_output=True, check=True).stdout)['qpdf'][1]\n"
            "def val(v):\n"
            "    while isinstance(v, str) and v.endswith(' R'):\n"
            "        v = doc['obj:' + v]['value']\n"
            "    return v\n"
            "for keys in [\n" +
            paths +
            "]:\n"
            "    v = val(doc['trailer']['value'])\n"
            "    for k in keys:\n"
            "        v = val(v[k])\n"
            "    print(json.dumps(v, sort_keys=True))\n";
        if (!actiontest::RunPython(script, out, folder)) ADD_FAILURE() << out;
        return out;
    }

    std::string Native(const GPathName& path) { return filetest::NativeOf(path); }

    // Names in the temporary folder with the prefix.
    std::vector<std::string> TempFiles(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& name : filetest::Names(folder.Native("tmp")))
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        return out;
    }
};

TEST_F(GmActionListFileTest, ANewFileIsSavedWithItsDatabaseAndTwoPagesAndReopens) {
    const std::string path = folder.Native("new.wxn");
    GmActionListFile file(filetest::P(path), true);
    ASSERT_NE(file.GetActionList(), nullptr);
    EXPECT_TRUE(file.IsValid());
    GmActionList& list = *file.GetActionList();
    EXPECT_TRUE(list.IsModified());
    // A new list holds exactly these entries, and Info only its date.
    const GADict root = list.GetDict();
    EXPECT_EQ(root.GetCount(), 5);
    for (const char* key : {"Type", "Creator", "Version", "IDWithinDatabase", "Info"})
        EXPECT_TRUE(root.Has(key));
    EXPECT_EQ(root.GetDict("Info").GetCount(), 1);
    EXPECT_TRUE(root.GetDict("Info").Has("LastChanged"));
    int32_t major = 0;
    int32_t minor = 0;
    list.GetVersion(major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);

    ASSERT_TRUE(file.Save());
    ASSERT_NE(file.GetActionList(), nullptr);
    EXPECT_TRUE(file.IsValid());
    EXPECT_FALSE(file.GetActionList()->IsModified());
    EXPECT_EQ(file.GetProperties().GetFileType()->GetKindID(), 5);

    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3") ||
        !tooltest::RequireTool("pdfinfo"))
        return;
    EXPECT_TRUE(QpdfChecks(path)) << Qpdf("--check '" + path + "'");
    EXPECT_EQ(
        QpdfJsonValues(path, {"['/Root', '/VQTR:Orvanta', '/Quenlor', '/NextIDWithinDatabase']",
                              "['/Root', '/VQTR:Orvanta', '/Quenlor', '/ActionListDatabase', 0, '/Type']",
                              "['/Root', '/VQTR:Orvanta', '/Quenlor', '/ActionListDatabase', 0, '/Creator']",
                              "['/Root', '/VQTR:Orvanta', '/Quenlor', '/ActionListDatabase', 0, '/Version']",
                              "['/Root', '/VQTR:Orvanta', '/Quenlor', '/ActionListDatabase', 0, "
                              "'/IDWithinDatabase']"}),
        "1\n\"/ActionList\"\n\"/Quenlor\"\n1\n0\n");
    const std::string boxes =
        actiontest::Squeezed(tooltest::RunCommand("pdfinfo -box -f 1 -l 2 '" + path + "'"));
    EXPECT_NE(boxes.find("Page 1 MediaBox: 0.00 0.00 500.00 500.00"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Page 2 MediaBox: 0.00 0.00 500.00 500.00"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Pages: 2\n"), std::string::npos) << boxes;
}

// One table of hand-written files: what the reading makes of them, what the
// getters answer, and what a save does with and without a change.
TEST_F(GmActionListFileTest, ReadingRulesOfHandWrittenFiles) {
    struct Row {
        const char* name;
        std::string python;  // the arguments of action_list_file after the path
        bool hasList;
        bool listValid;
        bool fileValid;
        const char* listName;  // what GetName answers
        int32_t major;
        int32_t minor;
        // The reading reached Info, so SetName changes the list.
        bool editable = true;
    };
    const std::vector<Row> rows = {
        {"plain", "", true, true, true, "A list", 1, 0},
        {"wrong type", "type=b'/Foo'", true, false, false, "", -1, -1, false},
        {"wrong creator", "creator=b'/Other'", true, false, false, "", -1, -1, false},
        {"version 4", "version=b'4.0'", true, false, false, "", -1, -1, false},
        {"version 3.999", "version=b'3.999'", true, true, true, "A list", 3, 999},
        {"version no number", "version=b'(1)'", true, false, false, "", -1, -1, false},
        {"no date", "info=b'/Name (A list)'", true, false, false, "A list", -1, -1},
        {"bad date", "info=b'/Name (A list) /LastChanged (yesterday)'", true, false, false, "A list", -1, -1},
        {"id 100008 in version 1", "data=b'[<< /1 (a) >> << /100008 1 >>]'", true, false, false, "A list", -1,
         -1},
        {"id 100008 in version 2", "version=b'2', data=b'[<< /100008 1 >>]'", true, true, true, "A list", 2,
         0},
        {"id 100009 in version 2", "version=b'2', data=b'[<< /100009 1 >>]'", true, false, false, "A list",
         -1, -1},
        {"id 100009 in version 3", "version=b'3.5', data=b'[<< /100009 1 >>]'", true, true, true, "A list", 3,
         500},
        {"action no dictionary", "data=b'[<< /1 (a) >> 5]'", true, false, false, "A list", -1, -1},
        {"data no array", "data=b'(none)'", true, true, true, "A list", 1, 0},
        {"two lists", "database=b'[7 0 R 7 0 R]'", false, false, false, "", -1, -1, false},
        {"no database", "database=b'(x)'", false, false, false, "", -1, -1, false},
        {"changed date copy",
         "info=b'/Name (A list) /LastChanged (D:20240101120000Z) /LastChanged2 (D:20240301120000Z)'", true,
         false, false, "A list", -1, -1},
        {"equal date copies",
         "info=b'/Name (A list) /LastChanged (D:20240101120000Z) /LastChanged2 (D:20240101120000Z) "
         "/LastChanged3 (D:20240101130000+01\\'00\\')'",
         true, true, true, "A list", 1, 0},
        {"elm no number", "extra=b'/Elm (1)'", true, false, false, "A list", -1, -1},
        {"elm zero", "extra=b'/Elm 0'", true, true, true, "A list", 1, 0},
    };
    std::string script;
    for (size_t i = 0; i < rows.size(); ++i) {
        script += "action_list_file('" + folder.Native("row" + std::to_string(i) + ".wxn") + "'" +
                  (rows[i].python.empty() ? "" : ", " + rows[i].python) + ")\n";
    }
    // A damaged file: startxref points nowhere, so the reader rebuilds the
    // table (qpdf says so too).
    script += "action_list_file('" + folder.Native("damaged.wxn") +
              "')\n"
              "b = bytearray(open('" +
              folder.Native("damaged.wxn") +
              "', 'rb').read())\n"
              "i = b.rindex(b'startxref') + 10\n"
              "b[i:b.index(b'\\n', i)] = b'17'\n"
              "open('" +
              folder.Native("damaged.wxn") + "', 'wb').write(bytes(b))\n";
    if (!Python(script)) return;

    auto check = [&](const Row& row, const std::string& path) {
        SCOPED_TRACE(row.name);
        const std::string before = filetest::ReadFile(path);
        {
            GmActionListFile file(filetest::P(path), false);
            EXPECT_EQ(file.GetActionList() != nullptr, row.hasList);
            EXPECT_EQ(file.GetProperties().IsValid(), row.listValid);
            EXPECT_EQ(file.IsValid(), row.fileValid);
            EXPECT_EQ(Ascii(Text(file.GetProperties(), &GfmFileProperties::GetName)), row.listName);
            if (GmActionList* list = file.GetActionList()) {
                int32_t major = 0;
                int32_t minor = 0;
                list->GetVersion(major, minor);
                EXPECT_EQ(major, row.major);
                EXPECT_EQ(minor, row.minor);
                EXPECT_FALSE(list->IsModified());
            }
            // Nothing to save before a change.
            EXPECT_TRUE(file.Save());
            EXPECT_EQ(filetest::ReadFile(path), before);
            file.GetProperties().SetName(GString("Changed"));
            // True means written; a list that cannot be written says so.
            EXPECT_EQ(file.Save(), row.fileValid || !row.editable);
            if (!row.fileValid) {
                EXPECT_EQ(filetest::ReadFile(path), before);
            }
        }
        if (row.fileValid) {
            GmActionListFile reopened(filetest::P(path), false);
            EXPECT_EQ(Ascii(Text(reopened.GetProperties(), &GfmFileProperties::GetName)), "Changed");
        }
    };
    for (size_t i = 0; i < rows.size(); ++i)
        check(rows[i], folder.Native("row" + std::to_string(i) + ".wxn"));

    if (tooltest::RequireTool("qpdf")) {
        const std::string damaged = folder.Native("damaged.wxn");
        EXPECT_NE(Qpdf("--check '" + damaged + "'").find("damaged"), std::string::npos);
    }
    check({"damaged", "", true, true, false, "A list", 1, 0}, folder.Native("damaged.wxn"));
}

TEST_F(GmActionListFileTest, VersionsAsTheyAreWritten) {
    // A list read as 3.5 whose actions need only version 1 is saved as 1.005.
    if (!Python("action_list_file('" + folder.Native("v35.wxn") + "', version=b'3.005')\n")) return;
    {
        GmActionListFile file(filetest::P(folder.Native("v35.wxn")), false);
        ASSERT_TRUE(file.IsValid());
        file.GetProperties().SetName(GString("Lowered"));
        ASSERT_TRUE(file.Save());
        int32_t major = 0;
        int32_t minor = 0;
        file.GetActionList()->GetVersion(major, minor);
        EXPECT_EQ(major, 1);
        EXPECT_EQ(minor, 5);
        EXPECT_DOUBLE_EQ(file.GetActionList()->GetDict().GetNumber("Version").GetValue(), 1.005);
    }
    if (!tooltest::RequireTool("qpdf")) return;
    // Files of PDF 1.5 to 1.9 in object streams come out as 1.4 without
    // them; 1.3 and 2.0 stay.
    struct Case {
        const char* version;
        const char* written;
        bool objectStreams;
    } cases[] = {{"1.5", "1.4", true}, {"1.6", "1.4", true},  {"1.7", "1.4", true},
                 {"1.9", "1.4", true}, {"1.3", "1.3", false}, {"2.0", "2.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string raw = folder.Native(std::string("raw") + c.version + ".pdf");
        const std::string path = folder.Native(std::string("v") + c.version + ".wxn");
        if (!Python("action_list_file('" + raw + "', pdf_version='" + c.version + "')\n")) return;
        const std::string out = Qpdf(std::string(c.objectStreams ? "--object-streams=generate " : "") +
                                     "--min-version=" + c.version + " '" + raw + "' '" + path + "'");
        ASSERT_NE(out.find("exit 0"), std::string::npos) << out;
        GmActionListFile file(filetest::P(path), false);
        ASSERT_TRUE(file.IsValid());
        file.GetProperties().SetName(GString("Saved"));
        ASSERT_TRUE(file.Save());
        EXPECT_EQ(filetest::ReadFile(path).substr(0, 8), std::string("%PDF-") + c.written);
        EXPECT_TRUE(QpdfChecks(path)) << Qpdf("--check '" + path + "'");
        const std::string xref = Qpdf("--show-xref '" + path + "'");
        if (std::string(c.written) == "1.4" || std::string(c.written) == "1.3") {
            EXPECT_EQ(xref.find("compressed; stream"), std::string::npos) << xref;
            // The last section is a table, not a stream.
            const std::string bytes = filetest::ReadFile(path);
            const size_t start = bytes.rfind("startxref");
            ASSERT_NE(start, std::string::npos);
            const size_t offset = std::stoul(bytes.substr(start + 10));
            EXPECT_EQ(bytes.substr(offset, 4), "xref");
        }
    }
}

TEST_F(GmActionListFileTest, PropertiesReachTheDatabaseInTheirOrder) {
    GmActionListFile file(filetest::P(folder.Native("props.wxn")), true);
    GmActionList& list = *file.GetActionList();
    list.SetName(GString("Name"));
    list.SetAuthor(GString("Author"));
    list.SetCompany(GString("Company"));
    list.SetDescription(GString::FromUTF8("Caf\xC3\xA9"));
    ASSERT_TRUE(file.Save());
    GmActionListFile reopened(filetest::P(folder.Native("props.wxn")), false);
    const GfmFile& asFile = reopened;
    const GfmFileProperties& p = asFile.GetProperties();
    EXPECT_EQ(p.GetFileType(), GfmInfoRecord::FileTypeFromText(GString("ActionList")));
    EXPECT_EQ(Ascii(Text(p, &GfmFileProperties::GetName)), "Name");
    EXPECT_EQ(Ascii(Text(p, &GfmFileProperties::GetAuthor)), "Author");
    EXPECT_EQ(Ascii(Text(p, &GfmFileProperties::GetCompany)), "Company");
    EXPECT_EQ(Ascii(Text(p, &GfmFileProperties::GetDescription)), "Caf\xC3\xA9");
    GDateValue date;
    p.GetLastChanged(date);
    EXPECT_NE(date, GDateValue());
    // The summary lives in the object, not in the file.
    GfmInfoDict fresh;
    p.GetExtraInfo(fresh);
    GString value;
    EXPECT_TRUE(fresh.Find(GName("HasAdd"), value));
    EXPECT_EQ(value, GString("false"));
    reopened.GetActionList()->SetSummary(true, false, true, false, false, true, false, false, true, -2);
    GfmInfoDict extra;
    p.GetExtraInfo(extra);
    EXPECT_TRUE(extra.Find(GName("HasAdd"), value));
    EXPECT_EQ(value, GString("true"));
    EXPECT_TRUE(extra.Find(GName("HasChange"), value));
    EXPECT_EQ(value, GString("false"));
    EXPECT_TRUE(extra.Find(GName("HasSettings"), value));
    EXPECT_EQ(value, GString("true"));
    EXPECT_TRUE(extra.Find(GName("SelectionLevelDelta"), value));
    EXPECT_EQ(value, GString("-2"));
}

// The file type decides whether a current GlobalChangeInfo makes the file
// not valid; a stale one is dropped by the check without a change.
TEST_F(GmActionListFileTest, FileTypeChoosesTheValidityRule) {
    const std::string current =
        "info=b'/Name (A) /LastChanged (D:20240101120000Z) /GlobalChangeInfo << /LastChanged "
        "(D:20240101120000Z) "
        ">>'";
    const std::string stale =
        "info=b'/Name (A) /LastChanged (D:20240101120000Z) /GlobalChangeInfo << /LastChanged "
        "(D:20230101120000Z) "
        ">>'";
    struct Case {
        const char* name;
        const std::string* info;
        bool valid;
    } cases[] = {{"current.wxn", &current, true},
                 {"current.tmp", &current, true},
                 {"current.pdf", &current, false},
                 {"stale.pdf", &stale, true}};
    std::string script;
    for (const Case& c : cases)
        script += "action_list_file('" + folder.Native(c.name) + "', " + *c.info + ")\n";
    if (!Python(script)) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GmActionListFile file(filetest::P(folder.Native(c.name)), false);
        EXPECT_EQ(file.IsValid(), c.valid);
        GmActionList& list = *file.GetActionList();
        EXPECT_FALSE(list.IsModified());
        EXPECT_FALSE(file.GetDocument()->GetGADoc().IsModified());
        if (c.info == &stale) {
            EXPECT_FALSE(list.GetDict().GetDict("Info").Has("GlobalChangeInfo"));
        }
    }
}

TEST_F(GmActionListFileTest, WorkingCopiesArePrivateAndGoWithTheirHolder) {
    const std::string source = folder.Native("source.wxn");
    {
        GmActionListFile file(filetest::P(source), true);
        file.GetProperties().SetName(GString("Source"));
        ASSERT_TRUE(file.Save());
    }
    const std::string sourceBytes = filetest::ReadFile(source);
    {
        GmAcquiredActionList acquired(filetest::P(source));
        ASSERT_TRUE(acquired.IsValid());
        const std::string working = Native(acquired.GetWorkingPath());
        EXPECT_EQ(filetest::ModeOf(working), 0600u);
        EXPECT_EQ(TempFiles("tmpAcquiredFile_").size(), 1u);
        acquired.GetActionList()->SetName(GString("Edited"));
        EXPECT_EQ(filetest::ReadFile(source), sourceBytes);
        ASSERT_TRUE(acquired.Commit());
        EXPECT_EQ(filetest::ModeOf(working), 0600u);
    }
    EXPECT_TRUE(TempFiles("tmpAcquiredFile_").empty());
    {
        GmActionListFile edited(filetest::P(source), false);
        EXPECT_EQ(Ascii(Text(edited.GetProperties(), &GfmFileProperties::GetName)), "Edited");
    }
    // A new list, and a holder that ends by an exception.
    try {
        GmAcquiredActionList fresh;
        ASSERT_TRUE(fresh.IsValid());
        EXPECT_EQ(filetest::ModeOf(Native(fresh.GetWorkingPath())), 0600u);
        throw GSimpleException(2450);
    } catch (const GException&) {
    }
    EXPECT_TRUE(TempFiles("tmpAcquiredFile_").empty());

    // A cached list over a stream of the file's bytes.
    GODocument carrier;
    GBuffer bytes;
    {
        GFileInStream in(filetest::P(source));
        GStreamUtils::ReadAll(in, bytes);
    }
    const GADoc& doc = carrier.GetGADoc();
    GArray<GAFilter> none;
    const GAStream good(doc, GADict(doc, kGADirect), bytes, none, false);
    const GAStream bad(doc, GADict(doc, kGADirect), GBuffer("no pdf"), none, false);
    try {
        GmCachedActionList cached(good);
        ASSERT_NE(cached.GetFile().GetActionList(), nullptr);
        EXPECT_TRUE(cached.GetFile().IsValid());
        EXPECT_EQ(Ascii(Text(cached.GetFile().GetProperties(), &GfmFileProperties::GetName)), "Edited");
        const std::vector<std::string> files = TempFiles("tmpCachedActionList_");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].size(), std::string("tmpCachedActionList_12345678.tmp").size());
        EXPECT_EQ(filetest::ModeOf(Native(cached.GetPath())), 0600u);
        throw GSimpleException(2450);
    } catch (const GException&) {
    }
    EXPECT_TRUE(TempFiles("tmpCachedActionList_").empty());
    {
        GmCachedActionList cached(bad);
        EXPECT_EQ(cached.GetFile().GetActionList(), nullptr);
        EXPECT_FALSE(cached.GetFile().IsValid());
        EXPECT_TRUE(cached.GetPath().IsEmpty());
        EXPECT_TRUE(TempFiles("tmpCachedActionList_").empty());
    }
}

TEST_F(GmActionListFileTest, ListsCopyDeeplyAndTouchOnEverySetter) {
    GmActionListFile a(filetest::P(folder.Native("a.wxn")), true);
    GmActionListFile b(filetest::P(folder.Native("b.wxn")), true);
    GmActionList& source = *a.GetActionList();
    source.SetName(GString("Source"));
    source.AddAction();
    TypedDictAccessors action(false, false);
    source.GetAction(0, action);
    action.Set(7, int32_t{1});
    GmActionList& target = *b.GetActionList();
    ASSERT_TRUE(target.CopyFrom(source));
    TypedDictAccessors copied(false, false);
    target.GetAction(0, copied);
    copied.Set(7, int32_t{2});
    int32_t value = 0;
    EXPECT_TRUE(action.Get(7, value));
    EXPECT_EQ(value, 1);
    GString name;
    target.GetName(name);
    EXPECT_EQ(name, GString("Source"));
    EXPECT_TRUE(target.IsModified());

    // A setter touches even when the value stays: all three dates move.
    target.SetModificationDate(GDateValue(1, 1, 2001, 0, 0, 0, 1, 0, 0));
    target.ClearModified();
    target.SetName(GString("Source"));
    EXPECT_TRUE(target.IsModified());
    TypedDictAccessors info(target.GetDict().GetDict("Info"), false, false);
    for (const char* key : {"LastChanged", "LastChanged2", "LastChanged3"}) {
        GDateValue date;
        EXPECT_TRUE(info.Get(key, date)) << key;
        EXPECT_NE(date, GDateValue(1, 1, 2001, 0, 0, 0, 1, 0, 0)) << key;
    }
    // A list that is not valid is refused as either side.
    GmActionList none;
    EXPECT_FALSE(target.CopyFrom(none));
    EXPECT_FALSE(none.CopyFrom(target));
}

TEST_F(GmActionListFileTest, CanonicalTextSortsKeysAndSeparatesNothing) {
    GODocument doc;
    const GADoc& pdf = doc.GetGADoc();
    GADict dict(pdf, kGADirect);
    dict.Put("B", GANumber(pdf, kGADirect, 1.9));
    GAArray array(pdf, kGADirect);
    array.Append(GABool(pdf, true, kGADirect));
    array.Append(GANull());
    dict.Put("A", array);
    dict.Put("AB", GAString(pdf, GBuffer("s"), kGADirect));
    // A cycle adds nothing below the repeated object.
    GADict loop(pdf, kGAIndirect);
    loop.Put("Self", loop);
    loop.Put("N", GAName(pdf, GBuffer("x"), kGADirect));
    dict.Put("C", loop);
    GBuffer text("pre:");
    GmAppendCanonicalText(dict, text);
    EXPECT_EQ(text, GBuffer("pre:AtruenullABsB1CNxSelf"));
}

TEST(GmLibTest, CountedStartRegistersTheTexts) {
    const int32_t before = GmLib::GetStartCount();
    ASSERT_TRUE(GmLib::Initialize());
    ASSERT_TRUE(GmLib::Initialize());
    GmLib::Terminate();
    EXPECT_EQ(GmLib::GetStartCount(), before + 1);
    EXPECT_EQ(GStringFileManager::GetString(17000), GString("Bad variable data file format"));
    EXPECT_EQ(GStringFileManager::GetString(17001), GString("Bad variable data file format: %1"));
    int32_t major = 0;
    int32_t minor = 9;
    GmLib::GetCurrentVersion(major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
    GmLib::Terminate();
    EXPECT_EQ(GmLib::GetStartCount(), before);
}

}  // namespace
