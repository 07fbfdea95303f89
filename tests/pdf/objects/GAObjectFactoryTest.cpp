/*
 * Checks what the object factory does over the life of a document: when it sweeps unused objects,
 * that an object keeps its document reachable, and how text is turned into string bytes. The sweep
 * test relies on exact counts, so creating one more object anywhere in it shifts the result.
 */
#include <gtest/gtest.h>

#include "PdfTestSupport.h"
#include "base/core/GString.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"
#include "support/GATestDoc.h"

namespace {

TEST(GAObjectFactoryTest, SweepFiresAtTheFiftyThousandthCreation) {
    gatest::ScopedDoc doc;
    gatest::TestObjectFactory& factory = doc.Imp().Factory();
    const int32_t base = factory.GetCreatedCount();
    GANumber kept(*doc, kGAInline, -1);
    // The first creation counted 1; make 49,998 more, held by nobody.
    for (int32_t i = 1; i < GAObjectFactory::kSweepInterval - 1; ++i) (void)GANumber(*doc, kGAInline, i);
    EXPECT_EQ(factory.GetCreationCount(), GAObjectFactory::kSweepInterval - 1);
    // The temporaries are still counted although their handles are gone; it takes the sweep to
    // drop them.
    EXPECT_EQ(factory.GetCreatedCount(), base + GAObjectFactory::kSweepInterval - 1);
    // The 50,000th creation sweeps first: only the held one survives.
    GANumber last(*doc, kGAInline, 0);
    EXPECT_EQ(factory.GetCreationCount(), 0);
    // The two are kept and last.
    EXPECT_EQ(factory.GetCreatedCount(), 2);
    EXPECT_EQ(kept.GetValue(), -1);
    EXPECT_EQ(kept.GetImp()->GetRefCount(), 2);
}

TEST(GAObjectFactoryTest, ObjectsKeepTheirDocumentAlive) {
    GANumber number;
    {
        GADoc doc = gatest::MakeDoc();
        number = GANumber(doc, kGAInline, 5);
    }
    // The handle that made the document has gone out of scope; number alone leads back to it.
    GADoc doc = number.GetDoc();
    EXPECT_EQ(doc.GetType(), kGADocType);
    doc.CloseFile();
    EXPECT_EQ(number.GetValue(), 5);
}

struct TextCase {
    int32_t mode;
    int32_t major;
    const char* utf8;
    const char* expected;
    // An explicit length lets the expected bytes be compared as binary data.
    int expectedLength;
};

TEST(GAObjectFactoryTest, TextStringsFollowPolicyAndVersion) {
    // Mode 0 uses PDFDocEncoding where the text fits and UTF-16 with a byte order mark otherwise.
    // Mode 1 marks non-ASCII text as UTF-8 even for major version 1. Mode 2 goes by the version:
    // UTF-16 for 1, UTF-8 for 2.
    const TextCase cases[] = {
        {0, 1, "Plain", "Plain", 5},
        {0, 1, "\xE2\x82\xAC", "\xA0", 1},  // the euro sign is in PDFDocEncoding
        {0, 1, "\xE4\xB8\xAD", "\xFE\xFF\x4E\x2D", 4},
        {1, 1, "Plain", "Plain", 5},
        {1, 1, "\xC3\xA9", "\xEF\xBB\xBF\xC3\xA9", 5},
        {2, 1, "Plain", "Plain", 5},
        {2, 1, "\xE4\xB8\xAD", "\xFE\xFF\x4E\x2D", 4},
        {2, 2, "Plain", "Plain", 5},
        {2, 2, "\xE4\xB8\xAD", "\xEF\xBB\xBF\xE4\xB8\xAD", 6},
    };
    for (const TextCase& c : cases) {
        gatest::ScopedDoc doc;
        // Mode and version are in place before the string is built from the text.
        doc->GetSettings().SetTextEncoding(c.mode);
        doc->SetVersion(c.major, 0);
        GAString s(*doc, GString::FromUTF8(c.utf8), kGAInline);
        EXPECT_EQ(pdftest::Bytes(s.GetBytes()), std::string(c.expected, c.expectedLength))
            << "mode " << c.mode << " major " << c.major << " " << c.utf8;
    }
}

}  // namespace
