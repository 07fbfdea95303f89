#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "support/FileTestSupport.h"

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

TEST(GANativeRecoveryScannerTest, ASectionKeepsTheFirstTrailerBehindIt) {
    // What is left behind the end of a longer file this one was written
    // over: some of its rows and its trailer, with no object between.
    const std::string own = "<< /Size 3 /Root 1 0 R >>";
    const std::string leftover = "0000000412 00000 n \ntrailer\n<< /Size 9 /Root 1 0 R /Encrypt 8 0 R >>";
    const std::string damaged = WithTable(kObjects, 9, 55, own, -1) + leftover + "\nstartxref\n4711" + kTail;
    for (const std::string& tail : {std::string(), std::string("trailer\n42\n")}) {
        // A keyword without dictionary between does not count either way.
        std::string bytes = damaged;
        bytes.insert(bytes.find("0000000412"), tail);
        MemoryPDFFile file(bytes);
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        ASSERT_TRUE(opened.IsRebuilt());
        GADict trailer = opened.xref->GetTrailer();
        EXPECT_FALSE(trailer.Has("Encrypt"));
        EXPECT_EQ(trailer.GetCount(), 2);
    }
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

// Another file's bytes, with a count of what is read of them and of the
// largest piece asked for at once: the scan's cost and the size of its window.
class CountingPDFFile : public GAPDFFile {
public:
    explicit CountingPDFFile(GAPDFFile& counted) : inner(counted) {}

    std::unique_ptr<GInStream> OpenInStream(int64_t offset) override { return inner.OpenInStream(offset); }
    int64_t GetSize() override { return inner.GetSize(); }
    int64_t GetPosition() override { return inner.GetPosition(); }
    void SetPosition(int64_t value) override { inner.SetPosition(value); }
    int32_t Read(GBuffer& out, int32_t count) override {
        largest = std::max(largest, count);
        const int32_t got = inner.Read(out, count);
        if (got > 0) read += got;
        return got;
    }
    int32_t Write(const GBuffer&) override { return -1; }
    const GPathName& GetPathName() const override { return inner.GetPathName(); }
    GSharedFileHolder* GetFile() const override { return inner.GetFile(); }

    int64_t read = 0;
    int32_t largest = 0;

private:
    GAPDFFile& inner;
};

// The scan reads every byte about once, in pieces of about a window,
// however long the runs it passes.
void ExpectReadOnce(const CountingPDFFile& file, int64_t size) {
    EXPECT_LE(file.read, 2 * size);
    EXPECT_LE(file.largest, 2 * GAScanWindow::kWindowSize);
}

struct RunCase {
    const char* name;
    std::string before;  // after the header
    char fill;           // the run, eight windows long
    std::string after;   // before object 1, or its end when before holds its header
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class LongRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(LongRunTest, IsReadOnceAndPassedOver) {
    const RunCase& c = GetParam();
    const std::string one = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    std::string content =
        "%PDF-1.4\n" + c.before + std::string(8 * GAScanWindow::kWindowSize, c.fill) + c.after;
    if (c.before.find("1 0 obj") == std::string::npos) content += one;
    content += kTail;
    MemoryPDFFile memory(content);
    CountingPDFFile file(memory);
    GANativeRecoveryScanner scanner(file);
    EXPECT_FALSE(scanner.IsDamaged());
    EXPECT_EQ(scanner.GetObjectOffset(GAObjectID(1, 0)), static_cast<int64_t>(content.find("1 0 obj")));
    ExpectReadOnce(file, static_cast<int64_t>(content.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LongRunTest,
    ::testing::Values(RunCase{"BlanksAfterANumber", "7", ' ', "\n"},
                      RunCase{"ZerosAfterANumber", "7", '\0', "\n"},
                      RunCase{"LineEndsAfterANumber", "7 0", '\n', ""}, RunCase{"Digits", "", '7', "\n"},
                      RunCase{"Name", "/", 'a', "\n"},
                      RunCase{"BlanksAfterStartXRef", "startxref", ' ', "42\n"},
                      RunCase{"BlanksAfterXRef", "xref", ' ', "\n"},
                      RunCase{"BlanksInATrailer", "trailer\n<<", ' ', ">>\nstartxref\n0\n"},
                      RunCase{"BlanksInADictionary", "1 0 obj\n<< /A 1 /B", ' ', "/C >>\nendobj\n"},
                      RunCase{"ZerosAfterAValue", "1 0 obj\n<< /A 1 >>", '\0', "endobj\n"},
                      RunCase{"BlanksAfterAValueNumber", "1 0 obj\n<< /A 2", ' ', ">>\nendobj\n"},
                      RunCase{"Comment", "1 0 obj\n% ", 'x', "\nnull\nendobj\n"},
                      RunCase{"String", "1 0 obj\n(", 'x', ")\nendobj\n"},
                      RunCase{"HexString", "1 0 obj\n<", 'a', ">\nendobj\n"},
                      RunCase{"NameInADictionary", "1 0 obj\n<< /", 'a', " 1 >>\nendobj\n"},
                      RunCase{"DigitsInAnArray", "1 0 obj\n[", '9', "]\nendobj\n"}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A sparse file of size bytes (zeros but for the texts at their offsets),
// made with ftruncate.
void MakeSparseFile(const std::string& path, int64_t size,
                    const std::vector<std::pair<int64_t, std::string>>& texts) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto& [offset, text] : texts) {
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(text.size()));
    }
    ASSERT_EQ(::close(fd), 0);
}

TEST(GANativeRecoveryScannerTest, AGigabyteOfZerosIsReadOnce) {
    filetest::TempFolder folder("/tmp", "zero-tail");
    ASSERT_TRUE(folder.IsValid());
    const int64_t size = int64_t{1} << 30;
    MakeSparseFile(folder.Native("zeros.pdf"), size, {{0, "%PDF-1.4"}});
    GANativePDFFile native(folder.Path("zeros.pdf"));
    CountingPDFFile file(native);
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    EXPECT_TRUE(opened.IsRebuilt());
    EXPECT_EQ(opened.xref->GetMaxObjectNumber(), 0);
    ExpectReadOnce(file, size);
}

TEST(GANativeRecoveryScannerTest, ObjectsBeyondTwoAndFourGigabytesAreRecovered) {
    filetest::TempFolder folder("/tmp", "zero-tail");
    ASSERT_TRUE(folder.IsValid());
    const int64_t two = (int64_t{2} << 30) + 100;
    const int64_t four = (int64_t{4} << 30) + 100;
    const int64_t size = int64_t{5} << 30;
    MakeSparseFile(folder.Native("far.pdf"), size,
                   {{0, "%PDF-1.4\n"},
                    {two, "3 0 obj\n(far)\nendobj\n"},
                    {four,
                     "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                     "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"}});
    GANativePDFFile native(folder.Path("far.pdf"));
    CountingPDFFile file(native);
    GAOpenedCrossReference opened = GAOpenCrossReference(file);
    ASSERT_TRUE(opened.IsRebuilt());
    EXPECT_TRUE(opened.catalogRecovered);
    EXPECT_EQ(opened.xref->GetOffset(GAObjectID(1, 0)), four);
    EXPECT_EQ(opened.xref->GetOffset(GAObjectID(3, 0)), two);
    GAObjectLoader loader(*opened.xref, opened.scanner.get());
    GAObject catalog = loader.Load(GAObjectID(1, 0));
    ASSERT_EQ(catalog.GetType(), kGADictType);
    EXPECT_TRUE(GAName(GADict(catalog).Get("Type")) == "Catalog");
    EXPECT_EQ(loader.Load(GAObjectID(3, 0)).GetType(), kGAStringType);
    ExpectReadOnce(file, size);
}

}  // namespace
