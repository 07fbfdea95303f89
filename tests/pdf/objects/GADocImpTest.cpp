#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GADocImp.h"
#include "pdf/objects/GAException.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

struct HeaderCase {
    std::string bytes;
    bool found;
    int32_t offset;
    int32_t width;
    int32_t major;
    int32_t minor;
};

TEST(GADocImpTest, HeaderDetection) {
    const std::string filler(1100, 'x');
    const HeaderCase cases[] = {
        {"%PDF-1.7\r", true, 5, 3, 1, 7},
        {"%PDF-10.12\r", true, 5, 5, 10, 12},
        {"%PDF-x.y\r%PDF-1.5\r", true, 14, 3, 1, 5},
        {"junk%PDF-2.0", true, 9, 3, 2, 0},
        {"%!PS-Adobe-3.0 PDF-1.4\r", true, 19, 3, 1, 4},
        {"%!PS-Adobe-3.0\r" + filler + " PDF-1.4", false, 0, 0, 0, 0},
        {"%!PS-Adobe-x.0 PDF-1.4", false, 0, 0, 0, 0},
        {"%PDF-", false, 0, 0, 0, 0},
        {filler + "%PDF-1.4", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        GBuffer bytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
        GMemoryInStream stream(bytes);
        GAHeaderVersion version;
        ASSERT_EQ(GADocImp::ReadHeaderVersion(stream, version), c.found) << c.bytes.substr(0, 30);
        if (!c.found) continue;
        EXPECT_EQ(version.offset, c.offset) << c.bytes;
        EXPECT_EQ(version.width, c.width) << c.bytes;
        EXPECT_EQ(version.major, c.major) << c.bytes;
        EXPECT_EQ(version.minor, c.minor) << c.bytes;
    }
}

TEST(GADocImpTest, FormatHeaderVersion) {
    GBuffer out;
    GADocImp::FormatHeaderVersion(1, 7, 3, out);
    EXPECT_EQ(pdftest::Bytes(out), "1.7");
    GADocImp::FormatHeaderVersion(1, 7, 4, out);
    EXPECT_EQ(pdftest::Bytes(out), "1.7 ");
    EXPECT_EQ(testsupport::CodeOf([&] { GADocImp::FormatHeaderVersion(1, 10, 3, out); }), 1000200);
    EXPECT_THROW(GADocImp::FormatHeaderVersion(1, 10, 3, out), GASimpleException);
}

TEST(GADocImpTest, MapPermissions) {
    using A = GADocImp::Allowed;
    struct Case {
        int32_t revision;
        A allowed;
        int32_t bits;
    };
    const Case cases[] = {
        {0, A{.modify = true}, -1},
        {0, A{.modify = true, .full = true}, -1},
        {0, A{}, ~0x024},
        {2, A{.print = true}, 0x003},
        {2, A{.modify = true, .copy = true}, 0x024 | 0x0C0},
        {2, A{.annotate = true, .fill = true, .full = true}, 0x018 | 0x100},
        {3, A{.print = true, .printHigh = true}, 0x003},
        {3, A{.copy = true, .accessibility = true}, 0x0C0},
        {4, A{.fill = true, .assemble = true}, 0x030},
        {4, A{.annotate = true}, 0x018},
        {1, A{.print = true, .modify = true}, 0},
        {-1, A{.print = true, .full = true}, 0x100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GADocImp::MapPermissions(c.revision, c.allowed), c.bits) << c.revision;
}

class InfoPolicyTest : public testing::Test {
protected:
    void Prepare(int32_t policy, bool pieceInfo, bool modDate) {
        doc->GetSettings().SetInfoPolicy(policy);
        if (pieceInfo) doc->GetRoot().Put("PieceInfo", GADict(*doc, kGADirect));
        GADict info = doc->GetOrCreateInfo();
        info.Put("Title", GAString(*doc, GBuffer("T"), kGADirect));
        info.Put("CreationDate", GAString(*doc, GBuffer("D:2001"), kGADirect));
        if (modDate) info.Put("ModDate", GAString(*doc, GBuffer("D:2002"), kGADirect));
    }
    // The Info keys present, as "C M T" letters.
    std::string Keys() {
        if (!doc->HasInfo()) return "none";
        GADict info(doc->GetInfo());
        std::string out;
        if (info.Has("CreationDate")) out += 'C';
        if (info.Has("ModDate")) out += 'M';
        if (info.Has("Title")) out += 'T';
        return out;
    }
    gatest::ScopedDoc doc;
};

TEST_F(InfoPolicyTest, Table) {
    struct Case {
        int32_t policy;
        bool pieceInfo;
        bool modDate;
        int32_t major;
        bool answer;
        const char* keys;
    };
    const Case cases[] = {
        {0, false, false, 1, false, "CT"}, {0, true, false, 1, true, "CMT"},
        {0, true, true, 1, false, "CMT"},  {1, false, true, 1, true, "CM"},
        {1, true, false, 1, true, "CMT"},  {1, true, true, 1, true, "CM"},
        {2, false, true, 1, true, "none"}, {2, true, false, 1, true, "CMT"},
        {2, true, true, 1, true, "M"},     {3, true, false, 1, true, "CMT"},
        {3, false, true, 1, false, "CMT"}, {3, false, true, 2, true, "CM"},
        {9, true, false, 1, false, "CT"},
    };
    for (const Case& c : cases) {
        gatest::ScopedDoc fresh;
        std::swap(*doc, *fresh);
        Prepare(c.policy, c.pieceInfo, c.modDate);
        doc->SetVersion(c.major, 0);
        EXPECT_EQ(doc->PrepareInfoForSave(), c.answer) << c.policy << c.pieceInfo << c.modDate << c.major;
        EXPECT_EQ(Keys(), c.keys) << c.policy << c.pieceInfo << c.modDate << c.major;
        std::swap(*doc, *fresh);
    }
}

TEST_F(InfoPolicyTest, PolicyOneAddsThenStrips) {
    Prepare(1, true, false);
    EXPECT_TRUE(doc->PrepareInfoForSave());
    EXPECT_EQ(Keys(), "CMT");
    EXPECT_TRUE(doc->PrepareInfoForSave());
    EXPECT_EQ(Keys(), "CM");
}

}  // namespace
