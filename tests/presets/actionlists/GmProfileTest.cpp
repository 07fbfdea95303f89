// Profiles and profile files: the layout of a new file, the order of the
// profile keys, the versions, the descriptive entries, data entries, copies
// and the fingerprint beside python3's hashlib.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionListTestSupport.h"
#include "base/core/GDateValue.h"
#include "base/core/GPageRangeList.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileType.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"

namespace {

using actiontest::ActionListTest;

class GmProfileTest : public ActionListTest {
protected:
    GmProfileTest() : ActionListTest("profile") {}

    static std::string Utf8(const GString& text) {
        const GBuffer b = text.ToBuffer(GEncoding::GetUTF8());
        return std::string(b.GetData(), b.GetLength());
    }
};

TEST_F(GmProfileTest, ANewFileHasOnePageAndTheVersionThreeKey) {
    const std::string path = folder.Native("new.wkf");
    {
        GmProfileFile file(filetest::P(path), true);
        ASSERT_NE(file.GetProfile(), nullptr);
        EXPECT_TRUE(file.IsValid());
        EXPECT_TRUE(file.GetProfile()->IsModified());
        EXPECT_EQ(file.GetProfile()->GetMajorVersion(), 3);
        file.GetProfile()->SetName(GString("Profile"));
        ASSERT_TRUE(file.Save());
        EXPECT_FALSE(file.GetProfile()->IsModified());
        EXPECT_EQ(file.GetProperties().GetFileType()->GetKindID(), 2);
    }
    GODocument doc(filetest::P(path));
    const GADict orvanta = doc.GetGADoc().GetRoot().GetDict("VQTR:Orvanta");
    EXPECT_EQ(orvanta.GetCount(), 1);
    EXPECT_TRUE(orvanta.Has("JobProfile3"));
    doc.UpdatePageCount();
    EXPECT_EQ(doc.Pages().GetCachedCount(), 1);
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdfinfo")) return;
    EXPECT_TRUE(QpdfChecks(path)) << Qpdf("--check '" + path + "'");
    const std::string boxes =
        actiontest::Squeezed(tooltest::RunCommand("pdfinfo -box -f 1 -l 1 '" + path + "'"));
    EXPECT_NE(boxes.find("Page 1 MediaBox: 0.00 0.00 500.00 500.00"), std::string::npos) << boxes;
}

TEST_F(GmProfileTest, ReadingTakesTheHighestKeyAndSavingMovesTheProfile) {
    const std::string path = folder.Native("keys.wkf");
    if (!Python("profile_file('" + path +
                "', {b'JobProfile': profile_body(version=b'1.00004', info=b'/Name (one) /LastChanged "
                "(D:20240101120000Z)'), b'JobProfile2': profile_body(version=b'2.00004', info=b'/Name (two) "
                "/Creator (old description) /LastChanged (D:20240101120000Z)')})\n"))
        return;
    {
        GmProfileFile file(filetest::P(path), false);
        ASSERT_TRUE(file.IsValid());
        GmProfile& profile = *file.GetProfile();
        GString text;
        profile.GetName(text);
        EXPECT_EQ(Utf8(text), "two");
        // Below major 3 the description stands under Creator.
        profile.GetDescription(text);
        EXPECT_EQ(Utf8(text), "old description");
        profile.SetVersion(3, 0);
        profile.GetDescription(text);
        EXPECT_TRUE(text.IsEmpty());
        ASSERT_TRUE(file.Save());
    }
    GODocument doc(filetest::P(path));
    const GADict orvanta = doc.GetGADoc().GetRoot().GetDict("VQTR:Orvanta");
    EXPECT_TRUE(orvanta.Has("JobProfile3"));
    EXPECT_FALSE(orvanta.Has("JobProfile2"));
    EXPECT_FALSE(orvanta.Has("JobProfile"));
}

TEST_F(GmProfileTest, EveryVersionRoundTrips) {
    GODocument doc;
    GmProfile profile(doc.GetGADoc());
    for (int32_t major = 1; major <= 5; ++major) {
        for (int32_t minor = 0; minor <= 999; ++minor) {
            profile.SetVersion(major, minor);
            int32_t readMajor = -1;
            int32_t readMinor = -1;
            // Read again from the stored number by a profile of its own.
            GmProfile(profile.GetDict()).GetVersion(readMajor, readMinor);
            ASSERT_EQ(readMajor, major) << major << "." << minor;
            ASSERT_EQ(readMinor, minor) << major << "." << minor;
        }
    }
    profile.SetVersion(3, 1);
    EXPECT_NEAR(profile.GetDict().GetNumber("Version").GetValue(), 3.00104, 1e-12);
    profile.SetVersion(3, 100);
    EXPECT_NEAR(profile.GetDict().GetNumber("Version").GetValue(), 3.10004, 1e-12);
}

TEST_F(GmProfileTest, ReadingRulesAndEntries) {
    GODocument doc;
    const GADoc& pdf = doc.GetGADoc();
    auto make = [&](const char* type, bool info, bool version, const GAObject& data) {
        GADict d(pdf, kGAIndirect);
        d.Put("Type", GAName(pdf, GBuffer(type), kGADirect));
        d.Put("Creator", GAName(pdf, GBuffer("Quenlor"), kGADirect));
        if (version) d.Put("Version", GANumber(pdf, kGADirect, 3.00004));
        if (info) {
            GADict i(pdf, kGADirect);
            i.Put("LastChanged", GAString(pdf, GBuffer("D:20240101120000Z"), kGADirect));
            d.Put("Info", i);
        }
        if (data.IsValid()) d.Put("Data", data);
        return d;
    };
    EXPECT_FALSE(GmProfile(make("Other", true, true, GAObject())).IsValid());
    EXPECT_FALSE(GmProfile(make("JobProfile", false, true, GAObject())).IsValid());
    EXPECT_FALSE(GmProfile(make("JobProfile", true, false, GAObject())).IsValid());
    // A Data that is no dictionary is replaced; reading marks nothing.
    const GADict odd = make("JobProfile", true, true, GANumber(pdf, kGADirect, 7));
    GmProfile profile(odd);
    ASSERT_TRUE(profile.IsValid());
    EXPECT_FALSE(profile.IsModified());
    EXPECT_EQ(odd.Get("Data").GetType(), kGADictType);

    // Unchanged values change nothing, not even the date.
    profile.SetName(GString("Same"));
    profile.ClearModified();
    GDateValue before;
    ASSERT_TRUE(profile.GetModificationDate(before));
    profile.SetModificationDate(GDateValue(1, 1, 2001, 0, 0, 0, 1, 0, 0));
    profile.ClearModified();
    profile.SetName(GString("Same"));
    EXPECT_FALSE(profile.IsModified());
    EXPECT_TRUE(profile.SetLockMode(0));
    EXPECT_TRUE(profile.IsModified());
    EXPECT_FALSE(profile.SetLockMode(-1));

    profile.SetDataText(1, GString("text"));
    profile.SetDataBytes(2, GBuffer("bytes"));
    GADict entry(pdf, kGADirect);
    profile.SetData(113, entry);
    profile.SetData(5, GANumber(pdf, kGADirect, 1));
    EXPECT_EQ(profile.GetDataCount(), 4);
    EXPECT_EQ(profile.GetDataText(1), GString("text"));
    EXPECT_EQ(profile.GetDataBytes(2), GBuffer("bytes"));
    GString text;
    EXPECT_FALSE(profile.GetDataText(113, text));
    EXPECT_TRUE(text.IsEmpty());
    GSet<GName> ids;
    profile.GetDataIDs(ids);
    EXPECT_TRUE(ids.Find(GName("113")));
    EXPECT_FALSE(ids.Find(GName("3")));
    profile.ClearModified();
    GPageRangeList oneToFive;
    oneToFive.Parse(GBuffer("1-5"));
    profile.RemoveDataIn(oneToFive);
    EXPECT_FALSE(profile.IsModified());
    EXPECT_FALSE(profile.HasData(1));
    EXPECT_FALSE(profile.HasData(5));
    EXPECT_TRUE(profile.HasData(113));
    profile.SetData(7, GANumber(pdf, kGADirect, 1));
    profile.KeepDataIn(oneToFive);
    EXPECT_TRUE(profile.HasData(7) == false && profile.HasData(113) == false);
    profile.RemoveAllData();
    EXPECT_EQ(profile.GetDataCount(), 0);

    // A copy shares nothing with its source and takes its lock.
    GmProfile copy(pdf);
    ASSERT_TRUE(profile.SetPassword(GBuffer("pw")));
    ASSERT_TRUE(profile.SetLockMode(2));
    profile.SetDataText(9, GString("source"));
    ASSERT_TRUE(copy.CopyFrom(profile));
    copy.SetDataText(9, GString("copy"));
    EXPECT_EQ(profile.GetDataText(9), GString("source"));
    EXPECT_EQ(copy.GetLockMode(), 2);
    EXPECT_TRUE(copy.CheckPassword(GBuffer("pw")));
    GmProfile none;
    EXPECT_FALSE(copy.CopyFrom(none));
    EXPECT_FALSE(none.CopyFrom(copy));
}

// The fingerprint beside hashlib over the canonical text python3 builds by
// the rules: names, lock, version, then Data with its keys sorted, numbers
// as integers, strings and names as bytes, nothing between.
TEST_F(GmProfileTest, FingerprintIsTheMD5OfTheCanonicalText) {
    GODocument doc;
    const GADoc& pdf = doc.GetGADoc();
    GmProfile profile(pdf);
    profile.SetName(GString::FromUTF8("N\xC3\xA4me"));
    profile.SetAuthor(GString("Au"));
    profile.SetCompany(GString("Co"));
    profile.SetDescription(GString("De"));
    profile.SetVersion(3, 7);
    GADict check(pdf, kGADirect);
    check.Put("On", GAString(pdf, GBuffer("1"), kGADirect));
    check.Put("Limit", GANumber(pdf, kGADirect, 0.9));
    GAArray items(pdf, kGADirect);
    items.Append(GAName(pdf, GBuffer("A"), kGADirect));
    items.Append(GABool(pdf, false, kGADirect));
    items.Append(GANull());
    check.Put("Items", items);
    profile.SetData(21, check);
    profile.SetDataText(3, GString("three"));
    profile.SetData(100, GANumber(pdf, kGADirect, -12.7));
    GBuffer fingerprint;
    profile.GetFingerprint(fingerprint);
    ASSERT_EQ(fingerprint.GetLength(), 32);
    for (int32_t i = 0; i < 32; ++i) {
        const char c = fingerprint.GetData()[i];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    }
    std::string out;
    if (!Python("import hashlib\n"
                "data = b'100' + b'-12' + b'21' + b'Items' + b'A' + b'false' + b'null' + b'Limit' + b'0' + "
                "b'On' + b'1' + b'3' + b'three'\n"
                "text = 'N\\u00e4me'.encode() + b'Au' + b'Co' + b'De' + b'0' + b'' + b'3' + b'7' + data\n"
                "print(hashlib.md5(text).hexdigest(), end='')\n",
                out))
        return;
    EXPECT_EQ(std::string(fingerprint.GetData(), fingerprint.GetLength()), out);
}

}  // namespace
