#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/regex.hpp>
#include <string>

#include "base/core/GDateValue.h"
#include "base/core/GflFlavorData.h"
#include "base/core/GflSupportInfo.h"
#include "base/io/GEncoding.h"
#include "support/FileTestSupport.h"

namespace {

std::string Ascii(const GString& s) {
    GBuffer out;
    s.ConvertTo(out, GEncoding::GetASCII());
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

class Custom : public GflSupportInfo {
public:
    void AppendCustomInfo(GString& out) override { out += GString("Custom:\tyes\n"); }
};

class GflSupportInfoTest : public testing::Test {
protected:
    void SetUp() override {
        GflFlavorData::SetInstance(new GflFlavorData(GBuffer("Marlox"), GBuffer("p"), GBuffer("t3"),
                                                     GBuffer("t4"), GBuffer("MXS"), 5, 100, 0, 0, 77, 1,
                                                     GString()));
    }
    void TearDown() override {
        GflSupportInfo::SetInstance(nullptr);
        GflFlavorData::SetInstance(nullptr);
    }
};

// A folder tree: top/a.txt (5 bytes), top/Resources/{x,y}, top/sub/Resources/z, top/sub/b.log.
struct Tree {
    filetest::TempFolder folder{"/tmp", "support"};
    Tree() {
        std::string top = folder.Native();
        ::mkdir((top + "/Resources").c_str(), 0755);
        ::mkdir((top + "/sub").c_str(), 0755);
        ::mkdir((top + "/sub/Resources").c_str(), 0755);
        filetest::WriteFile(top + "/a.txt", "12345");
        filetest::WriteFile(top + "/Resources/x", "abc");
        filetest::WriteFile(top + "/Resources/y", "defg");
        filetest::WriteFile(top + "/sub/Resources/z", "z");
        filetest::WriteFile(top + "/sub/b.log", "log");
        ::chmod((top + "/a.txt").c_str(), 0644);
    }
};

}  // namespace

TEST_F(GflSupportInfoTest, BriefReportHoldsTheProductLinesOnly) {
    Custom info;
    GString report;
    info.GetReport(report, 0, true);
    std::string text = Ascii(report);
    EXPECT_TRUE(boost::regex_match(
        text, boost::regex("Application:\tMarlox\nBuildDate:\t[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} "
                           "[0-9:]{8}\nVersion:\t05.01 Build 77\n\nCustom:\tyes\n")))
        << text;
}

TEST_F(GflSupportInfoTest, DatesRightsAndFileLines) {
    EXPECT_EQ(Ascii(GflSupportInfo::FormatShortDate(GDateValue(7, 11, 2025, 10, 0, 0, 1, 0, 0))), "07/11/25");
    Tree tree;
    EXPECT_EQ(Ascii(GflSupportInfo::GetPermissionText(tree.folder.Path("a.txt"))), "rw_r__r__");
    GString line;
    GflSupportInfo::AppendFileLine(tree.folder.Path("a.txt"), 2, line);
    EXPECT_TRUE(boost::regex_match(Ascii(line),
                                   boost::regex("  [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                                "rw_r__r__          5 a.txt\n")))
        << Ascii(line);
    GString missing = GflSupportInfo::GetPermissionText(tree.folder.Path("none"));
    EXPECT_EQ(Ascii(missing), "?????????");
}

TEST_F(GflSupportInfoTest, ListingsSummariseExcludedFolders) {
    Tree tree;
    GString top;
    GflSupportInfo::AppendFolderListing(tree.folder.Path("Resources"), 0, 3, top);
    EXPECT_NE(Ascii(top).find(" contains 2 files, size = 7\n"), std::string::npos) << Ascii(top);

    auto* info = new GflSupportInfo();
    info->AddSkippedExtension(GString("log"));
    GflSupportInfo::SetInstance(info);
    GString listing;
    GflSupportInfo::AppendFolderListing(tree.folder.Path(), 0, 3, listing);
    std::string text = Ascii(listing);
    EXPECT_EQ(text.rfind(tree.folder.Native() + "\t", 0), 0u) << text;
    EXPECT_NE(text.find(" a.txt\n"), std::string::npos);
    EXPECT_EQ(text.find("b.log"), std::string::npos);  // skipped extension
    // Below the top an excluded folder gets its line and nothing more.
    EXPECT_NE(text.find("-Resources\t"), std::string::npos);
    EXPECT_EQ(text.find(" x\n"), std::string::npos);
    EXPECT_NE(text.find("--Resources\t"), std::string::npos);
    EXPECT_EQ(text.find(" z\n"), std::string::npos);
    EXPECT_EQ(text.find("contains"), std::string::npos) << text;
}

TEST_F(GflSupportInfoTest, FullReportFramesEveryListing) {
    GflSupportInfo::SetInstance(new GflSupportInfo());
    GString report;
    GflSupportInfo::GetInstance()->GetReport(report, 0, false);
    std::string text = Ascii(report);
    for (const char* part : {"Language:\tenUS\n", "Encoding:\t", "Installed Languages:", "DllPath:\t",
                             "*** Start Installed Module Files\n", "*** End Installed Module Files\n",
                             "*** Start User Crashlogs Files\n*** End User Crashlog Files\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}
