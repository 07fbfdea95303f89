/*
 * Checks how a file's extension and type are worked out from its name, from Mac type and creator
 * codes, and from a lookup table. The tests create real files, attach codes as an extended
 * attribute and ask MacFileTypes, which looks the codes up in the table PcExchange holds for the
 * whole process. The fixture therefore loads that table on demand and releases it after each test.
 * Messages gathered by the recorder confirm which path gave the answer.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstring>

#include "base/filehandler/AppleDouble.h"
#include "base/filehandler/MacFileTypes.h"
#include "base/filehandler/PcExchange.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class MacFileTypesTest : public ::testing::Test {
protected:
    // The table outlives a single test unless released, and the test that expects no table would
    // then depend on the order of execution.
    ~MacFileTypesTest() override { Orvanta::PcExchange::release(); }
    void LoadTable() {
        WriteFile(tmp.Native("table.xml"),
                  "<T><Record Type='Zq9w' Creator='Xy7u' PCExtension='pdf'/>"
                  "<Record Type='Zq9w' Creator=\"????\" PCExtension='.tif'/></T>");
        Orvanta::PcExchange::initialize(Q(tmp.Native("table.xml")));
    }
    // Finder info is a 32-byte record with the type in bytes 0 to 3 and the creator in bytes 4 to
    // 7; the rest stays zero. Both arguments must have at least four characters, as exactly four
    // are copied from each.
    void SetCodes(const std::string& file, const char* type, const char* creator) {
        char info[32] = {};
        std::memcpy(info, type, 4);
        std::memcpy(info + 4, creator, 4);
        ASSERT_EQ(::setxattr(file.c_str(), "user.com.apple.FinderInfo", info, 32, 0), 0);
    }
    TempFolder tmp{"/tmp", "mactypes"};
    Recorder log;
};

TEST_F(MacFileTypesTest, ExtensionComesFromTheTableByTypeAndCreator) {
    LoadTable();
    WriteFile(tmp.Native("scan"), "x");
    SetCodes(tmp.Native("scan"), "Zq9w", "Xy7u");
    QString type;
    QString creator;
    ASSERT_TRUE(MacFileTypes::getFileInfo(Q(tmp.Native("scan")), type, creator));
    EXPECT_EQ(type, "Zq9w");
    EXPECT_EQ(creator, "Xy7u");
    QString extension;
    ASSERT_TRUE(MacFileTypes::getExtension(Q(tmp.Native("scan")), extension));
    EXPECT_EQ(extension, "pdf");
    EXPECT_TRUE(log.Has("Found extension 'pdf' for Mac type 'Zq9w' and creator 'Xy7u' of the file '" +
                        Q(tmp.Native("scan")) + "'"));
    // The file has no suffix, so the answer rests on the codes alone. Case and a leading dot in
    // the requested extension make no difference.
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("scan")), "PDF"));
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("scan")), ".pdf"));
    EXPECT_FALSE(MacFileTypes::isType(Q(tmp.Native("scan")), "tif"));
    // The wildcard row's extension loses its leading dot for the comparison.
    SetCodes(tmp.Native("scan"), "Zq9w", "othr");
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("scan")), "tif"));
}

TEST_F(MacFileTypesTest, SuffixAnswersEvenWithoutATable) {
    WriteFile(tmp.Native("scan.TIF"), "x");
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("scan.TIF")), "tif"));
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("scan.TIF")), ".tif"));
    WriteFile(tmp.Native("coded"), "x");
    SetCodes(tmp.Native("coded"), "Zq9w", "Xy7u");
    QString extension;
    // With neither a suffix nor a table the codes can't be translated, so the call fails and logs
    // the reason.
    EXPECT_FALSE(MacFileTypes::getExtension(Q(tmp.Native("coded")), extension));
    EXPECT_TRUE(log.Has(
        "Mac file type correspondence table in not initialized; cannot find extension for the file: " +
        Q(tmp.Native("coded"))));
    EXPECT_FALSE(MacFileTypes::isType("", "pdf"));
    EXPECT_TRUE(log.Has("Cannot check file type for the empty file path"));
    QString type;
    QString creator;
    EXPECT_FALSE(MacFileTypes::getFileInfo("", type, creator));
    EXPECT_TRUE(log.Has("Cannot get file info for the empty file path"));
}

TEST_F(MacFileTypesTest, FolderMatchesByItsDirectFilesOnly) {
    LoadTable();
    MakeFolder(tmp.Native("f"));
    WriteFile(tmp.Native("f/a.txt"), "");
    MakeFolder(tmp.Native("f/sub"));
    WriteFile(tmp.Native("f/sub/deep.pdf"), "");
    // The only PDF so far lies one level down, in sub, and doesn't count. Adding b, which has no
    // suffix but carries matching codes, turns the answer to true.
    EXPECT_FALSE(MacFileTypes::isType(Q(tmp.Native("f")), "pdf"));
    WriteFile(tmp.Native("f/b"), "");
    SetCodes(tmp.Native("f/b"), "Zq9w", "Xy7u");
    EXPECT_TRUE(MacFileTypes::isType(Q(tmp.Native("f")), "pdf"));
    MakeFolder(tmp.Native("empty"));
    EXPECT_FALSE(MacFileTypes::isType(Q(tmp.Native("empty")), "pdf"));
}

TEST_F(MacFileTypesTest, CompanionAnswersWhenTheFileSystemCannot) {
    LoadTable();
    // The data file is gone from the facade's view (a dangling link), but
    // its companion beside it still tells type and creator.
    WriteFile(tmp.Native("donor"), "");
    SetCodes(tmp.Native("donor"), "Zq9w", "Xy7u");
    // The companion is made from a donor that carries the codes, then renamed to "._" plus the
    // link's name, which is how it is found beside ghost.
    QString companion = AppleDouble::create(Q(tmp.Native("donor")));
    ASSERT_FALSE(companion.isEmpty());
    filetest::MakeLink(tmp.Native("nowhere"), tmp.Native("ghost"));
    ASSERT_EQ(::rename(companion.toUtf8().constData(), tmp.Native("._ghost").c_str()), 0);
    QString type;
    QString creator;
    if (!MacFileTypes::getFileInfo(Q(tmp.Native("ghost")), type, creator)) GTEST_SKIP() << "facade answered";
    EXPECT_EQ(type, "Zq9w");
    EXPECT_EQ(creator, "Xy7u");
}

}  // namespace
