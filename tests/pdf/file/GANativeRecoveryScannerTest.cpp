#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GANumber.h"

namespace {

using vandrelfuzz::MemoryPDFFile;

const std::string kTail = "\n%%EOF\n\n\n\n";

// Objects 1 (catalog) and 2, then a table listing them at the given offsets.
std::string WithTable(const std::string& objects, int64_t one, int64_t two, const std::string& trailer,
                      int64_t startxref) {
    char entries[128];
    std::snprintf(entries, sizeof entries, "0 3\n0000000000 65535 f \n%010lld 00000 n \n%010lld 00000 n \n",
                  static_cast<long long>(one), static_cast<long long>(two));
    std::string body = objects;
    size_t xref = body.size();
    body += "xref\n" + std::string(entries) + "trailer\n" + trailer + "\nstartxref\n" +
            std::to_string(startxref < 0 ? static_cast<int64_t>(xref) : startxref) + kTail;
    return body;
}

const std::string kObjects =
    "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Count 0 "
    ">>\nendobj\n";

TEST(GANativeRecoveryScannerTest, BadStartXRefStillUsesTheTable) {
    MemoryPDFFile file(WithTable(kObjects, 9, 55, "<< /Size 3 /Root 1 0 R /Info 9 0 R >>", 99999));
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    ASSERT_TRUE(opened.IsRebuilt());
    EXPECT_FALSE(opened.xref->IsReconstructed());
    EXPECT_EQ(opened.xref->GetOffset(GAObjectID(2, 0)), static_cast<int64_t>(kObjects.find("2 0 obj")));
    EXPECT_EQ(opened.xref->GetTrailer().GetCount(), 3);
}

TEST(GANativeRecoveryScannerTest, ShiftedOffsetsTakeTheScannedOnes) {
    std::string objects = "%PDF-1.4\n\n\n\n" + kObjects.substr(9);
    MemoryPDFFile file(WithTable(objects, 9, 55, "<< /Size 3 /Root 1 0 R >>", 12345));
    GANativeRecoveryScanner scanner(file);
    std::unique_ptr<GAXRefOriginal> xref = scanner.BuildXRef();
    EXPECT_EQ(xref->GetOffset(GAObjectID(1, 0)), 12);
    EXPECT_EQ(xref->GetOffset(GAObjectID(2, 0)), static_cast<int64_t>(objects.find("2 0 obj")));
}

TEST(GANativeRecoveryScannerTest, LastDefinitionWinsAndCatalogs) {
    std::string content = "%PDF-1.4\n4 0 obj\n(first)\nendobj\n1 0 obj\n<< /Type /Catalog >>\nendobj\n" +
                          std::string(800, ' ') +
                          "\n4 0 obj\n(second)\nendobj\n5 0 obj\n<< /Type /Catalog >>\nendobj\n" + kTail;
    MemoryPDFFile file(content);
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    ASSERT_TRUE(opened.IsRebuilt());
    EXPECT_TRUE(opened.xref->IsReconstructed());
    EXPECT_EQ(opened.xref->GetOffset(GAObjectID(4, 0)), static_cast<int64_t>(content.rfind("4 0 obj")));
    // No trailer at all: an empty one whose Root is the last catalog.
    GAObject root = opened.xref->GetTrailer().Get("Root");
    ASSERT_EQ(root.GetType(), kGAReferenceType);
    EXPECT_EQ(root.GetObjectNumber(), 5);
}

TEST(GANativeRecoveryScannerTest, DamagedObjectIsPassedOver) {
    std::string content =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n2 0 obj\n<< 1 2 >>\nendobj\n"
        "3 0 obj\n[1 2 3]\nendobj\n" +
        kTail;
    MemoryPDFFile file(content);
    GANativeRecoveryScanner scanner(file);
    ASSERT_TRUE(scanner.IsDamaged());
    ASSERT_EQ(scanner.GetDamage().GetCount(), 1);
    EXPECT_EQ(scanner.GetDamage()[0].id, GAObjectID(2, 0));
    EXPECT_EQ(scanner.GetDamage()[0].offset, static_cast<int64_t>(content.find("2 0 obj")));
    std::unique_ptr<GAXRefOriginal> xref = scanner.BuildXRef();
    EXPECT_TRUE(xref->IsInUse(GAObjectID(1, 0)));
    EXPECT_TRUE(xref->IsInUse(GAObjectID(3, 0)));
    EXPECT_EQ(xref->GetOffset(GAObjectID(3, 0)), static_cast<int64_t>(content.find("3 0 obj")));
}

TEST(GANativeRecoveryScannerTest, HybridPairsTheStreamByRank) {
    std::string head = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    std::string stream = "7 0 obj\n<< /Type /XRef /Size 8 /W [1 1 1] /Index [3 1] /Length 3 >>\nstream\n";
    stream += std::string("\x02\x05\x00", 3) + "\nendstream\nendobj\n";
    std::string content = head + stream;
    int64_t seven = static_cast<int64_t>(head.size());
    int64_t xref = static_cast<int64_t>(content.size());
    content +=
        "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 8 /Root 1 0 R /XRefStm " +
        std::to_string(seven + 3) + " >>\nstartxref\n" + std::to_string(xref + 1) + kTail;
    MemoryPDFFile file(content);
    GANativeRecoveryScanner scanner(file);
    ASSERT_EQ(scanner.GetSections().GetCount(), 2);
    EXPECT_EQ(scanner.GetSections()[0], xref);
    EXPECT_EQ(scanner.GetSections()[1], seven);
    // Object 3 lies in an object stream and has no header of its own: its
    // entry keeps naming the stream.
    std::unique_ptr<GAXRefOriginal> table = scanner.BuildXRef();
    EXPECT_FALSE(table->IsReconstructed());
    EXPECT_TRUE(table->IsInUse(GAObjectID(7, 0)));
    EXPECT_TRUE(table->IsCompressed(GAObjectID(3, 0)));
    EXPECT_EQ(table->GetObjectStreamId(GAObjectID(3, 0)), GAObjectID(5, 0));
}

TEST(GANativeRecoveryScannerTest, RebuiltTablesListObjectStreamContents) {
    // No table and no cross-reference stream: object 5 lies only in the
    // object stream 4, object 1 both there and on its own.
    std::string objects = "1 0 5 2 ";
    std::string data = objects + "(old) (five)";
    std::string content = "%PDF-1.5\n1 0 obj\n(own)\nendobj\n4 0 obj\n<< /Type /ObjStm /N 2 /First " +
                          std::to_string(objects.size()) + " /Length " + std::to_string(data.size()) +
                          " >>\nstream\n" + data + "\nendstream\nendobj\n" + kTail;
    MemoryPDFFile file(content);
    GANativeRecoveryScanner scanner(file);
    std::unique_ptr<GAXRefOriginal> xref = scanner.BuildXRef();
    EXPECT_TRUE(xref->IsReconstructed());
    EXPECT_FALSE(xref->IsCompressed(GAObjectID(1, 0)));
    EXPECT_TRUE(xref->IsCompressed(GAObjectID(5, 0)));
    EXPECT_EQ(xref->GetObjectStreamId(GAObjectID(5, 0)), GAObjectID(4, 0));
}

TEST(GANativeRecoveryScannerTest, LinearizedWithOneTableIsRebuilt) {
    std::string objects =
        "%PDF-1.4\n1 0 obj\n<< /Linearized 1 /L 500 >>\nendobj\n2 0 obj\n<< /Type /Catalog >>\nendobj\n";
    MemoryPDFFile file(WithTable(objects, 9, 50, "<< /Size 3 /Root 2 0 R >>", 4));
    GANativeRecoveryScanner scanner(file);
    EXPECT_TRUE(scanner.GetSections().IsEmpty());
    std::unique_ptr<GAXRefOriginal> xref = scanner.BuildXRef();
    EXPECT_TRUE(xref->IsReconstructed());
    EXPECT_EQ(xref->GetTrailer().GetCount(), 0);
    EXPECT_EQ(xref->GetOffset(GAObjectID(2, 0)), static_cast<int64_t>(objects.find("2 0 obj")));
}

TEST(GANativeRecoveryScannerTest, StreamDataIsSteppedOver) {
    std::string content =
        "%PDF-1.4\n1 0 obj\n<< /Length 12 >>\nstream\n9 0 obj null\nendstream\nendobj\n2 0 obj\n<< /Length 3 "
        "0 R >>\n"
        "stream\n8 0 obj\nendstream\nendobj\n" +
        kTail;
    MemoryPDFFile file(content);
    GANativeRecoveryScanner scanner(file);
    EXPECT_EQ(scanner.GetObjectOffset(GAObjectID(9, 0)), 0);
    EXPECT_NE(scanner.GetObjectOffset(GAObjectID(2, 0)), 0);
    // A Length by reference ends the skim at the data, which is then scanned.
    EXPECT_NE(scanner.GetObjectOffset(GAObjectID(8, 0)), 0);
}

}  // namespace
