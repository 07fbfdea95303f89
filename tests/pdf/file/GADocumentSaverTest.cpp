// Saving PDF files: the writer's bytes, full saves (renumbered, checked and
// compared by qpdf) and incremental updates appended to the file.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GSafeSave.h"
#include "base/io/GTempFileGuard.h"
#include "base/platform/PUNIXSafeSave.h"
#include "base/platform/PUNIXSystemException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAFileSaveSource.h"
#include "pdf/file/GASecuritySettings.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeMergeStrategies.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/FileTestSupport.h"
#include "support/SmallVolume.h"
#include "support/ThreadTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// The length is passed along, so zero bytes inside the buffer survive and do not end the string
// early. The comparisons below rely on this, since headers and stream data are binary.
std::string Bytes(const GBuffer& buffer) { return std::string(buffer.GetData(), buffer.GetLength()); }

// What a failed call threw: its code and, from a system call, the error
// number and the system's text; all empty when it did not fail.
struct Failure {
    // Zero stands for success: the disk-full test compares this field with 0 in the case where the
    // save must go through, so a test cannot use 0 as the code of an expected failure.
    int32_t code = 0;
    int errorNumber = 0;
    std::string text;
};

// Runs the call and turns what it throws into plain values that can be compared field by field.
// Just GException and its subclasses are caught here; any other exception travels on and fails the
// test that made the call.
Failure FailureOf(const std::function<void()>& f) {
    Failure failure;
    try {
        f();
    } catch (const GException& e) {
        failure.code = e.GetCode();
        // A library error that came from no system call leaves the number 0 and the text empty.
        // The read-only case of the disk test depends on that: it expects kSaveReadOnly together
        // with 0 and an empty text.
        if (const auto* system = dynamic_cast<const PUNIXSystemException*>(&e)) {
            failure.errorNumber = system->GetErrorNumber();
            // The text is optional in the exception, so the pointer is tested before its bytes are
            // copied. The copy is needed because the exception ends with this handler while the
            // result lives on.
            if (system->GetCustomText()) failure.text = Bytes(system->GetCustomText()->GetBuffer());
        }
    }
    return failure;
}

// A classic file whose objects carry the given numbers (bodies in order).
std::string MakeNumberedPdf(const std::vector<std::pair<int, std::string>>& objects, int root,
                            const std::string& version = "1.4") {
    // The header line takes 9 bytes and the binary comment 6 with version 1.4, so the first object
    // lands at offset 15. Both lines end in a line feed, while the saver ends its header in a
    // carriage return; tests use that difference to see that a header was rewritten.
    std::string out = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, size_t> offsets;
    int max = 0;
    for (const auto& [number, body] : objects) {
        // The offset is taken before the object is appended, so it points at the first digit of
        // the object's number, which is where a cross-reference row must point. If a number came
        // twice, the later body's offset would win.
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
        max = std::max(max, number);
    }
    const size_t xref = out.size();
    // One section covers every number from 0 to the greatest, so the count is the greatest plus
    // one. With objects 5, 9, 12 and 14 it reads "0 15", and Size in the trailer is 15 as well.
    out += "xref\n0 " + std::to_string(max + 1) + "\n";
    char entry[32];
    for (int k = 0; k <= max; ++k) {
        auto it = offsets.find(k);
        // A number without a body becomes a free row: generation 65535 for number 0, generation 1
        // for any other gap. Both formats give 20 bytes for offsets of up to ten digits, ending in
        // a space and a line feed, because readers find a row by multiplying its index by 20.
        if (it == offsets.end())
            std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, k == 0 ? 65535 : 1);
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", it->second);
        out += entry;
    }
    // The table's own offset goes behind startxref. The table's keyword also comes before the word
    // startxref, so tests that search such a file for "xref" from the front find the table and can
    // use the position as the expected Prev value.
    out += "trailer\n<< /Size " + std::to_string(max + 1) + " /Root " + std::to_string(root) +
           " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Length counts the data alone, not the line break put before endstream. For the data "0 0 m 100
// 100 l S" it is 17. An empty dict is allowed and leaves a dictionary that holds nothing but
// Length.
std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The 42 bytes add up from 9 for the version line with its carriage return, 1 for the percent
// sign, 30 for the bytes from 0x80 to 0xF4 in steps of 4, and 2 for the closing pair.
TEST(GADocumentSaverSyntax, HeaderIsFortyTwoBytesWithTheBinaryComment) {
    GBuffer out;
    EXPECT_EQ(DocumentSaver::WriteHeader(out, 1, 7), 42);
    std::string expected = "%PDF-1.7\r%";
    for (int b = 0x80; b <= 0xF4; b += 4) expected += static_cast<char>(b);
    expected += "\x98\x83";
    EXPECT_EQ(Bytes(out), expected);
    GBuffer two;
    // Major and minor number go in separately. Just the first nine bytes are compared here, as the
    // binary comment was checked in full above.
    DocumentSaver::WriteHeader(two, 2, 0);
    EXPECT_EQ(Bytes(two).substr(0, 9), "%PDF-2.0\r");
}

// A row is 10 digits of offset, a space, 5 digits of generation, a space, the kind and a two-byte
// line end, 20 bytes together. The count handed back is the greatest number plus one, here 3 + 1.
TEST(GADocumentSaverSyntax, ClassicTableRowsAreTwentyBytes) {
    GASaveInfo info;
    bool added = false;
    const int64_t offsets[] = {16, 1234, 99};
    for (uint32_t n = 1; n <= 3; ++n) {
        GASaveRecord& record = info.Add(GAObjectID(n, 0), added);
        record.offset = offsets[n - 1];
        // The record keeps the number an object had apart from the one it is written under. Its id
        // stays 2 0 while out says 2 2, and the expected row carries generation 2, so the table
        // must take the generation from out.
        if (n == 2) record.out = GAObjectID(2, 2);
    }
    GBuffer out;
    int32_t count = 0;
    DocumentSaver::WriteXRefTable(out, nullptr, info, false, false, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Bytes(out),
              "xref\r0 4\r0000000000 65535 f\r\n0000000016 00000 n\r\n0000001234 00002 n\r\n"
              "0000000099 00000 n\r\n");
}

// Numbers 1 to 6 and 8 to 11 have no record, so the table has three sections, starting at 0, 7 and
// 12, with one row in each. The count is still 13, from the greatest number 12, and not 3 for the
// rows written.
TEST(GADocumentSaverSyntax, UnwrittenNumbersSplitTheTable) {
    GASaveInfo info;
    bool added = false;
    info.Add(GAObjectID(7, 0), added).offset = 100;
    info.Add(GAObjectID(12, 0), added).offset = 200;
    GBuffer out;
    int32_t count = 0;
    DocumentSaver::WriteXRefTable(out, nullptr, info, false, false, count);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(Bytes(out),
              "xref\r0 1\r0000000000 65535 f\r\n7 1\r0000000100 00000 n\r\n12 1\r0000000200 00000 n\r\n");
}

// The save set by identity: numbers past the flat part, several generations
// of one number and the greatest numbers a key holds are told apart, and a
// lone great number costs no array of its size.
TEST(GASaveInfo, RecordsAreFoundByNumberAndGeneration) {
    GASaveInfo info;
    // The pairs 2 0 and 2 1 differ in the generation alone, and 3 7 comes without any 3 0, so a
    // lookup that ignored the generation would give a wrong answer in the checks that follow.
    const std::vector<GAObjectID> ids = {
        {1, 0}, {2, 0}, {2, 1}, {70000, 0}, {GAObjectID::kNumberMask, 65535}, {3, 7}, {500000, 2}, {4, 0},
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        bool added = false;
        GASaveRecord& record = info.Add(ids[i], added);
        EXPECT_TRUE(added) << i;
        EXPECT_EQ(record.id, ids[i]);
        // Adding the same identity again must report it as known and make no second record. Were a
        // duplicate stored, the indexes checked in the next loop would shift.
        info.Add(ids[i], added);
        EXPECT_FALSE(added) << i;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // The index is the place in the order of adding, not in the order of numbers: 3 7 was
        // added sixth and has index 5, behind the far greater 70000.
        EXPECT_EQ(info.IndexOf(ids[i]), static_cast<int64_t>(i)) << i;
        ASSERT_NE(info.Find(ids[i]), nullptr) << i;
        EXPECT_EQ(info.Find(ids[i])->id, ids[i]) << i;
    }
    // Near misses: a known number with another generation (1 1, 3 0, 70000 1 and the greatest
    // number with 0), a small number that was not added (5 0), and 0 0. Each must give null from
    // Find and -1 from IndexOf.
    for (const GAObjectID& absent :
         {GAObjectID(1, 1), GAObjectID(3, 0), GAObjectID(70000, 1), GAObjectID(5, 0),
          GAObjectID(GAObjectID::kNumberMask, 0), GAObjectID(0, 0)}) {
        EXPECT_EQ(info.Find(absent), nullptr) << absent.GetNumber() << " " << absent.generation;
        EXPECT_EQ(info.IndexOf(absent), -1);
    }
    // Many records in a row stay in the flat part as it grows.
    for (uint32_t n = 100; n < 200000; ++n) {
        bool added = false;
        info.Add(GAObjectID(n, 0), added);
        // Of this range, 70000 alone was added before, so it is the one number for which added
        // must come back false.
        ASSERT_EQ(added, n != 70000) << n;
    }
    // Eight records came first, then the 149900 numbers from 100 to 149999, less 70000, which made
    // no new record. That puts 150000 at index 8 + 149900 - 1 = 149907.
    EXPECT_EQ(info.IndexOf(GAObjectID(150000, 0)), static_cast<int64_t>(ids.size() + 150000 - 100 - 1));
    EXPECT_EQ(info.Find(GAObjectID(2, 1))->id, GAObjectID(2, 1));
}

// IsIncremental is worked out from the flag and the security settings together. Default settings
// change nothing and leave it true; removing encryption or setting a password makes it false
// although the flag was given. Where the incremental and linearized flags come together,
// incremental wins.
TEST(GADocSaveParams, IncrementalOnlyWithoutNewSecurity) {
    GADocSaveParams plain(GADocSaveParams::kIncremental);
    EXPECT_TRUE(plain.IsIncremental());
    GADocSaveParams zero(GADocSaveParams::kIncremental);
    zero.SetEncryptionSettings(GASecuritySettings());
    EXPECT_TRUE(zero.IsIncremental());
    GADocSaveParams removing(GADocSaveParams::kIncremental);
    removing.SetRemoveEncryption(true);
    EXPECT_FALSE(removing.IsIncremental());
    GADocSaveParams both(GADocSaveParams::kIncremental | GADocSaveParams::kLinearized);
    EXPECT_TRUE(both.IsIncremental());
    EXPECT_FALSE(both.IsLinearized());

    GADocSaveParams first(GADocSaveParams::kIncremental);
    // The copy is made before the password is set, so it must stay incremental and without a
    // password: a later change to one object may not show in the other.
    GADocSaveParams copy(first);
    first.SetUserPassword(GBuffer("secret"));
    EXPECT_FALSE(first.IsIncremental());
    EXPECT_TRUE(copy.IsIncremental());
    EXPECT_EQ(copy.GetUserPassword(), nullptr);
    {
        // This copy is made after the password was set, so it must hold a buffer of its own at
        // another address. It ends with the inner block, and the password of first is read
        // afterwards, which would go wrong if the two shared and freed one buffer.
        GADocSaveParams second(first);
        ASSERT_NE(second.GetUserPassword(), nullptr);
        EXPECT_NE(second.GetUserPassword(), first.GetUserPassword());
    }
    ASSERT_NE(first.GetUserPassword(), nullptr);
    EXPECT_EQ(Bytes(*first.GetUserPassword()), "secret");
}

// Common ground for the tests that save real files. SaveAs makes the file, ExpectChecks asks
// whether qpdf accepts it, Normalized makes two files comparable, and Leftovers shows what a save
// left in the folder.
class GADocumentSaverTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to write into
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(folder.IsValid()); }

    // Used in two ways: tests that can check bytes by themselves do so first and return here,
    // while those that need qpdf for their input or their main check skip at the start.
    bool HaveQpdf() { return tooltest::RequireTool("qpdf"); }

    // A full save of source into target.
    static void SaveAs(const std::string& source, const std::string& target, int32_t compression) {
        // The source is opened and closed inside this call, so callers may read or replace both
        // files as soon as it returns. An exception is not caught and fails the calling test.
        GAFileSaveSource doc(filetest::P(source));
        GADocSaveParams params(0, filetest::P(target), 0, 0);
        // The tests below pin the modes down: 0 keeps the arrangement of the source, 1 and 2 write
        // a classic table without object streams, and 3 packs objects into object streams.
        params.SetCompression(compression);
        DocumentSaver::Save(doc, params);
    }

    // qpdf --check passes without warnings.
    void ExpectChecks(const std::string& path) {
        // The error output is joined to the normal one, so that qpdf's warnings are part of the
        // text searched and printed on failure. The path stands in single quotes and so must not
        // hold one itself.
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out)) << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }

    // The file as qpdf rewrites it in its own order and numbering: equal for
    // files with the same objects and stream data.
    std::string Normalized(const std::string& path) {
        // The result goes beside the input with .qdf added, so it would show up in Leftovers if
        // that were asked later. The fixed file ID, the dropped comments on original numbers and
        // the disabled object streams take out what may differ between two files that hold the
        // same objects.
        const std::string target = path + ".qdf";
        std::string out;
        EXPECT_TRUE(
            tooltest::RunTool("qpdf --qdf --static-id --no-original-object-ids --object-streams=disable '" +
                                  path + "' '" + target + "' 2>&1",
                              out))
            << out;
        return filetest::ReadFile(target);
    }

    // Names in the folder other than those given.
    std::vector<std::string> Leftovers(const std::vector<std::string>& known) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.Native().c_str());
        // The name is copied at once because the next readdir may overwrite the entry. Names come
        // in whatever order the folder gives, so a caller that expects more than one has to sort
        // them. A folder that cannot be opened gives an empty list.
        while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
        }
        if (dir) ::closedir(dir);
        return names;
    }

    // The tests reuse names such as in.pdf, and Leftovers lists the whole folder, so they must not
    // share one. The test framework builds a new fixture object for each test, and with it this
    // member.
    TempFolder folder{"/tmp", "docsave"};
};

// The source numbers 5, 9 and 12 are reached from the root in that order and must come out as 1, 2
// and 3. Number 14 is reached by nothing and is dropped, so the new table has four entries, number
// 0 included.
TEST_F(GADocumentSaverTest, FullSaveRenumbersFromOneInOrder) {
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source,
                        MakeNumberedPdf({{5, "<< /Type /Catalog /Pages 9 0 R >>"},
                                         {9, "<< /Type /Pages /Count 1 /Kids [12 0 R] >>"},
                                         {12, "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] >>"},
                                         {14, "(nothing refers to me)"}},
                                        5));
    const std::string target = folder.Native("out.pdf");
    SaveAs(source, target, 0);
    const std::string bytes = filetest::ReadFile(target);
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.4\r");
    // The leading carriage return ties the match to the start of an object, so "1 0 obj" is not
    // found inside "11 0 obj". The assertion after it is fatal because the position is used to cut
    // the catalog out.
    const size_t one = bytes.find("\r1 0 obj\r<<");
    ASSERT_NE(one, std::string::npos) << bytes;
    const std::string catalog = bytes.substr(one, bytes.find("endobj", one) - one);
    EXPECT_NE(catalog.find(" /Type /Catalog"), std::string::npos) << catalog;
    // The reference must be rewritten along with the object: the page tree was 9 and is now 2. An
    // old number left in a dictionary would point at nothing.
    EXPECT_NE(catalog.find(" /Pages 2 0 R"), std::string::npos) << catalog;
    EXPECT_NE(bytes.find("\r2 0 obj"), std::string::npos);
    EXPECT_NE(bytes.find("\r3 0 obj"), std::string::npos);
    EXPECT_EQ(bytes.find("\r4 0 obj"), std::string::npos);
    EXPECT_EQ(bytes.find("nothing refers"), std::string::npos);
    EXPECT_NE(bytes.find("xref\r0 4\r0000000000 65535 f\r\n"), std::string::npos);
    // The last eight bytes are a carriage return, the five of the end mark, and a carriage return
    // with a line feed. Nothing may follow them.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "\r%%EOF\r\n");
    // A save that stages its output under another name must have removed or renamed it by now, so
    // the source and the target are all the folder holds.
    EXPECT_EQ(Leftovers({"in.pdf", "out.pdf"}), std::vector<std::string>{});
    if (!HaveQpdf()) return;
    ExpectChecks(target);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"), "1");
}

// The gathering visitor keeps apart the direct value of Annots or Fields
// and an empty dictionary, not what such an array holds.
TEST_F(GADocumentSaverTest, GatheringKeepsAnnotsFieldsAndEmptyDictionariesApart) {
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(
        source, MakeNumberedPdf({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields 6 0 R >> >>"},
                                 {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
                                 {3, "<< /Type /Page /Parent 2 0 R /Annots 4 0 R /Resources 7 0 R >>"},
                                 {4, "[5 0 R]"},
                                 {5, "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] >>"},
                                 {6, "[5 0 R]"},
                                 {7, "<< >>"}},
                                1));
    // GatherSaveSet is called by itself, so the flags can be read from the records without writing
    // a file.
    GAFileSaveSource doc(filetest::P(source));
    GASaveInfo info;
    DocumentSaver::GatherSaveSet(doc, info);
    // Collected by number, so the comparison does not depend on the order of the walk. Object 5 is
    // the telling one: it stands in both the Annots and the Fields array and yet must not be kept
    // apart, while the arrays 4 and 6 and the empty dictionary 7 must be.
    std::map<uint32_t, bool> kept;
    for (const GASaveRecord& record : info.Records()) kept[record.id.GetNumber()] = record.keep;
    EXPECT_EQ(kept, (std::map<uint32_t, bool>{
                        {1, false}, {2, false}, {3, false}, {4, true}, {5, false}, {6, true}, {7, true}}));
}

TEST_F(GADocumentSaverTest, FullSaveKeepsObjectsAndStreamsAsQpdfSeesThem) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string base = folder.Native("base.pdf");
    filetest::WriteFile(base, vandrelfuzz::MakeTestPdf(5));
    // Compressed streams and object streams in the source.
    for (const char* options : {"--object-streams=disable", "--object-streams=generate"}) {
        // Both rounds write the same names, and each replaces the files of the round before. The
        // comparison at the end is made against this round's source, so it covers reading object
        // streams in the second round.
        const std::string source = folder.Native("in.pdf");
        std::string out;
        ASSERT_TRUE(tooltest::RunTool(
            "qpdf --compress-streams=y " + std::string(options) + " '" + base + "' '" + source + "' 2>&1",
            out))
            << out;
        const std::string target = folder.Native("out.pdf");
        SaveAs(source, target, 0);
        ExpectChecks(target);
        EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"), "5");
        EXPECT_EQ(Normalized(target), Normalized(source)) << options;
        // A second, independent reader, used when it is installed. Its messages are searched as
        // well, since it may report a warning and still print the file's information.
        if (tooltest::RequireTool("mutool")) {
            std::string info;
            EXPECT_TRUE(tooltest::RunTool("mutool info '" + target + "' 2>&1", info)) << info;
            EXPECT_EQ(info.find("warning"), std::string::npos) << info;
        }
    }
}

TEST_F(GADocumentSaverTest, CompressionPacksAtMostOneHundredObjectsPerStream) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    // 600 pages: the 600 resources go into object streams (six of 100); the
    // catalog, the page tree, the pages and the contents stay out.
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source, vandrelfuzz::MakeTestPdf(600));
    const std::string target = folder.Native("out.pdf");
    SaveAs(source, target, 3);
    const std::string bytes = filetest::ReadFile(target);
    size_t streams = 0;
    std::vector<std::string> counts;
    // The pattern is 17 characters long, so the number of packed objects starts at 17 past the
    // match and runs to the next space. The search goes on from one character after the last
    // match, which finds each stream once.
    for (size_t at = bytes.find("/Type /ObjStm /N "); at != std::string::npos;
         at = bytes.find("/Type /ObjStm /N ", at + 1)) {
        ++streams;
        counts.push_back(bytes.substr(at + 17, bytes.find(' ', at + 17) - at - 17));
    }
    // Six times 100 accounts for the 600 resource objects exactly, with no part-filled stream at
    // the end. A limit of another size, or a catalog or page put among them, would change the
    // list.
    std::vector<std::string> expected(6, "100");
    EXPECT_EQ(streams, 6u);
    EXPECT_EQ(counts, expected);
    ExpectChecks(target);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"), "600");
    EXPECT_EQ(Normalized(target), Normalized(source));
    // The file is longer than 65,535 bytes: three-byte offsets.
    ASSERT_GT(bytes.size(), 65536u);
    EXPECT_NE(tooltest::RunCommand("qpdf --show-object=trailer '" + target + "'").find("/W [ 1 3 2 ]"),
              std::string::npos);
}

TEST_F(GADocumentSaverTest, SmallFileCrossReferenceStreamUsesOneByteOffsets) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string source = folder.Native("in.pdf");
    // The catalog and the page tree stay at top level; the number goes into
    // an object stream.
    filetest::WriteFile(
        source,
        MakeNumberedPdf(
            {{1, "<< /Type /Catalog /Pages 2 0 R /E 3 0 R >>"}, {2, "<< /Type /Pages >>"}, {3, "1"}}, 1));
    const std::string target = folder.Native("out.pdf");
    SaveAs(source, target, 3);
    // Every offset, the cross-reference stream's own included, is below 256.
    const std::string bytes = filetest::ReadFile(target);
    // The last startxref counts, and its keyword with the carriage return is 10 characters long;
    // stoi then stops at the next line end. This guards the check that follows: a larger file
    // would rightly need two bytes for an offset.
    ASSERT_LT(std::stoi(bytes.substr(bytes.rfind("startxref\r") + 10)), 256) << bytes;
    ExpectChecks(target);
    EXPECT_NE(tooltest::RunCommand("qpdf --show-object=trailer '" + target + "'").find("/W [ 1 1 2 ]"),
              std::string::npos)
        << tooltest::RunCommand("qpdf --show-object=trailer '" + target + "'");
}

TEST_F(GADocumentSaverTest, CrossReferenceStreamOffsetsWidenAtEachByte) {
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source, vandrelfuzz::MakeTestPdf(1));
    GAFileSaveSource doc(filetest::P(source));
    // The width grows when the offset no longer fits: 255 takes one byte, 256 to 65535 two, 65536
    // three, and 16777216, which is 256 to the third power, four. The first and last fields of W
    // stay at 1 and 2.
    const std::vector<std::pair<int64_t, std::string>> cases = {{255, "/W\r[ 1 1 2\r]"},
                                                                {256, "/W\r[ 1 2 2\r]"},
                                                                {65535, "/W\r[ 1 2 2\r]"},
                                                                {65536, "/W\r[ 1 3 2\r]"},
                                                                {16777216, "/W\r[ 1 4 2\r]"}};
    for (const auto& [offset, widths] : cases) {
        GASaveInfo info;
        bool added = false;
        // The single record has a small offset, 11, so the offset handed to WriteXRefStream is the
        // one that decides the width. This way the four-byte case needs no file of 16 megabytes.
        info.Add(GAObjectID(1, 0), added).offset = 11;
        GBuffer out;
        DocumentSaver::WriteXRefStream(out, nullptr, doc.GetTrailer(), offset, GAObjectID(2, 0), info, false,
                                       0);
        EXPECT_NE(Bytes(out).find(widths), std::string::npos) << offset << Bytes(out);
    }
}

TEST_F(GADocumentSaverTest, MergingJoinsIdenticalImagesButNeverCyclesOrPages) {
    // Two pixels of eight bits in gray need exactly the two data bytes, so the image is well
    // formed. Objects 5 and 6 are made from this same string and are equal in dictionary and data.
    const std::string image = Stream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        "\x10\x20");
    // The text is left open and finished with the image's number and three closing brackets, for
    // the XObject, the Resources and the page itself. Once the images are joined the two pages
    // read the same, which makes them a temptation for the merge; they must stay two.
    const std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /Im ";
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source, MakeNumberedPdf({{1, "<< /Type /Catalog /Pages 2 0 R /A 7 0 R /B 9 0 R >>"},
                                                 {2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>"},
                                                 {3, page + "5 0 R >> >> >>"},
                                                 {4, page + "6 0 R >> >> >>"},
                                                 {5, image},
                                                 {6, image},
                                                 {7, "<< /Next 8 0 R >>"},
                                                 {8, "<< /Next 7 0 R >>"},
                                                 {9, "<< /Next 10 0 R >>"},
                                                 {10, "<< /Next 9 0 R >>"}},
                                                1));
    const std::string target = folder.Native("out.pdf");
    {
        GAFileSaveSource doc(filetest::P(source));
        DocumentSaver::Save(doc,
                            GADocSaveParams(GADocSaveParams::kMergeIdentical, filetest::P(target), 0, 0));
    }
    const std::string bytes = filetest::ReadFile(target);
    size_t objects = 0;
    // The space in the pattern keeps endobj from being counted. Of the ten source objects one
    // image goes, leaving nine, and the table then has ten entries because of number 0.
    for (size_t at = bytes.find(" obj"); at != std::string::npos; at = bytes.find(" obj", at + 1)) ++objects;
    // One image fewer; both pages and all four objects of the two cycles stay.
    EXPECT_EQ(objects, 9u);
    EXPECT_NE(bytes.find("xref\r0 10\r"), std::string::npos);
    if (!HaveQpdf()) return;
    ExpectChecks(target);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"), "2");
    std::string pages;
    ASSERT_TRUE(tooltest::RunTool("qpdf --show-pages --with-images '" + target + "'", pages));
    // Each page's listing names its image with the object number behind "/Im: ". The two lines
    // being equal shows that both pages now refer to the one image that was kept, and that neither
    // reference was lost.
    const size_t first = pages.find("/Im: ");
    ASSERT_NE(first, std::string::npos) << pages;
    const size_t second = pages.find("/Im: ", first + 1);
    ASSERT_NE(second, std::string::npos) << pages;
    EXPECT_EQ(pages.substr(first, pages.find('\n', first) - first),
              pages.substr(second, pages.find('\n', second) - second))
        << pages;
}

// Objects are ruled out by the name in Type and, for annotations, by Subtype alone, as the Link
// and Widget rows have no Type. The last row has the string (Page) where a name belongs, and so
// remains a candidate.
TEST_F(GADocumentSaverTest, PagesAnnotationsAndLayersAreNeverCandidates) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<< /Type /Page >>", false},
        {"<< /Type /Pages >>", false},
        {"<< /Type /Annot >>", false},
        {"<< /Subtype /Link >>", false},
        {"<< /Subtype /Widget >>", false},
        {"<< /Type /OCG /Name (a) >>", false},
        {"<< /Type /Font >>", true},
        {"<< /Subtype /Image >>", true},
        {"[1 2 3]", true},
        {"<< /Type (Page) >>", true},
    };
    std::vector<std::pair<int, std::string>> objects = {{1, "<< /Type /Catalog >>"}};
    // Number 1 is the catalog, so case i becomes object i + 2. The loading loop below uses the
    // same shift, and the two must change together.
    for (size_t i = 0; i < cases.size(); ++i) objects.push_back({static_cast<int>(i) + 2, cases[i].first});
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source, MakeNumberedPdf(objects, 1));
    GAFileSaveSource doc(filetest::P(source));
    // The strategy is asked directly about each loaded value. No save takes place, so this tests
    // who may be merged and not whether two objects are found equal.
    GANativeOptiMergeStrategy candidates;
    for (size_t i = 0; i < cases.size(); ++i) {
        GASaveObject object = doc.Load(GAObjectID(static_cast<uint32_t>(i) + 2, 0), true);
        EXPECT_EQ(candidates.IsMergeable(object.value), cases[i].second) << cases[i].first;
    }
}

// Where qpdf finds each object: "u" at top level, "c" in an object stream.
std::map<int, std::string> XRefKinds(const std::string& path) {
    std::map<int, std::string> kinds;
    const std::string listing = tooltest::RunCommand("qpdf --show-xref '" + path + "'");
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        // The last line may have no line break; then it ends with the text, and the next start
        // lies past the end and stops the loop.
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t slash = line.find('/');
        // A line about an object looks like "6/0: compressed; ...", so lines without both the
        // slash and the colon with a space are passed over. atoi then reads up to the slash, which
        // leaves the generation out.
        if (slash == std::string::npos || line.find(": ") == std::string::npos) continue;
        const int number = std::atoi(line.c_str());
        // The colon and space belong to the pattern: without them "compressed" would also be found
        // in "uncompressed", and every top-level object would be turned into a packed one by the
        // next line.
        if (line.find(": uncompressed") != std::string::npos) kinds[number] = "u";
        if (line.find(": compressed") != std::string::npos) kinds[number] = "c";
    }
    return kinds;
}

// The number an entry of an object refers to, through the save source.
GAObjectID Follow(GAFileSaveSource& doc, const GAObjectID& id, const char* key) {
    // The entry must hold a reference, because number and generation are read from the value as it
    // stands in the dictionary and the object it names is not loaded. Going along several keys
    // therefore takes one call for each, as with root, page tree and page.
    GAObject value = GADict(doc.Load(id, true).value).Get(key);
    return GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                      static_cast<uint16_t>(value.GetGenerationNumber()));
}

size_t CountObjects(const std::string& bytes) {
    // Counts the object headers in the plain bytes. An endobj has no space before its obj and is
    // not counted, and neither are objects packed in an object stream, since they have no header
    // of their own.
    size_t objects = 0;
    for (size_t at = bytes.find(" obj"); at != std::string::npos; at = bytes.find(" obj", at + 1)) ++objects;
    return objects;
}

TEST_F(GADocumentSaverTest, MergingSparesPagesLayersAndAnnotationsAndTellsNumbersApart) {
    // The type is given by reference to object 9, which is the name Page. Only by following it can
    // the merge see that objects 3 and 4 are pages, and their texts are identical.
    const std::string page = "<< /Type 9 0 R /Parent 2 0 R /MediaBox [0 0 10 10] >>";
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(
        source,
        MakeNumberedPdf({{1,
                          "<< /Type /Catalog /Pages 2 0 R /OC [5 0 R 6 0 R] /An [7 0 R 8 0 R] "
                          "/N [10 0 R 11 0 R 12 0 R 13 0 R] /F [14 0 R 15 0 R] /R [16 0 R 17 0 R] >>"},
                         {2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>"},
                         {3, page},
                         {4, page},
                         {5, "<< /Type /OCG /Name (L) >>"},
                         {6, "<< /Type /OCG /Name (L) >>"},
                         {7, "<< /Subtype /Link /Rect [0 0 1 1] >>"},
                         {8, "<< /Subtype /Link /Rect [0 0 1 1] >>"},
                         {9, "/Page"},
                         {10, "<< /V 2 >>"},
                         {11, "<< /V 2.0 >>"},
                         {12, "<< /V 1 >>"},
                         {13, "<< /V 1.00001 >>"},
                         {14, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                         {15, "<< /BaseFont /Helvetica /Subtype /Type1 /Type /Font >>"},
                         {16, "<< /Font << /F 18 0 R >> >>"},
                         {17, "<< /Font << /F 19 0 R >> >>"},
                         {18, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
                         {19, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
                        1));
    const std::string target = folder.Native("out.pdf");
    {
        GAFileSaveSource doc(filetest::P(source));
        DocumentSaver::Save(doc,
                            GADocSaveParams(GADocSaveParams::kMergeIdentical, filetest::P(target), 0, 0));
    }
    const std::string bytes = filetest::ReadFile(target);
    // 2.0 is written as 2 and joins it, the fonts join whatever their key
    // order, and so do two resources whose fonts joined; pages (by an
    // indirect Type), layers and links all stay.
    EXPECT_EQ(CountObjects(bytes), 15u) << bytes;
    // The value must not be rounded on the way out. If it were written as 1, objects 12 and 13
    // would look the same and one of two different numbers would be lost.
    EXPECT_NE(bytes.find("1.00001"), std::string::npos);
    if (!HaveQpdf()) return;
    ExpectChecks(target);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + target + "'"), "2");
}

TEST_F(GADocumentSaverTest, ObjectStreamsLeaveTheTreeNumberTreesAndInfoAtTopLevel) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string source = folder.Native("in.pdf");
    std::string pdf = MakeNumberedPdf(
        {{1, "<< /Type /Catalog /Pages 2 0 R /PageLabels 7 0 R >>"},
         {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
         {3,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources 5 0 R "
          "/Annots [6 0 R] >>"},
         {4, Stream("", "0 0 m 100 100 l S")},
         {5, "<< /Font << /F1 10 0 R >> >>"},
         {6, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>"},
         {7, "<< /Nums [0 << /S /D >>] >>"},
         {8, "<< /Producer (test) /Extra 9 0 R >>"},
         {9, "<< /Note (only under Info) >>"},
         {10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
        1);
    // The trailer stands behind the table and all objects, so making it longer moves no offset,
    // and startxref stays right as well. The replaced text "/Root 1 0 R" is 11 characters long and
    // occurs first in the trailer.
    pdf.replace(pdf.find("/Root 1 0 R"), 11, "/Root 1 0 R /Info 8 0 R");
    filetest::WriteFile(source, pdf);
    const std::string target = folder.Native("out.pdf");
    SaveAs(source, target, 3);
    ExpectChecks(target);
    // Renumbered in walk order: catalog, tree, page, content, resources,
    // font, annotation, page labels, Info, its entry, then the object stream.
    std::map<int, std::string> kinds = XRefKinds(target);
    // The packed ones are 5, 6 and 7, that is the resources, the font and the annotation. Page
    // labels, Info and the entry under it stay outside as 8, 9 and 10; 11 is the object stream,
    // and 12 the cross-reference stream that is needed to point into it.
    const std::map<int, std::string> expected = {{1, "u"}, {2, "u"},  {3, "u"},  {4, "u"},
                                                 {5, "c"}, {6, "c"},  {7, "c"},  {8, "u"},
                                                 {9, "u"}, {10, "u"}, {11, "u"}, {12, "u"}};
    EXPECT_EQ(kinds, expected) << tooltest::RunCommand("qpdf --show-xref '" + target + "'");
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=8 '" + target + "'"), "<< /Nums [ 0 << /S /D >> ] >>");
    EXPECT_EQ(Normalized(target), Normalized(source));
}

TEST_F(GADocumentSaverTest, ModesOneAndTwoUnpackAndModeZeroKeepsTheFilesChoice) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string base = folder.Native("base.pdf");
    filetest::WriteFile(base, vandrelfuzz::MakeTestPdf(3));
    const std::string source = folder.Native("in.pdf");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("qpdf --object-streams=generate '" + base + "' '" + source + "' 2>&1", out))
        << out;
    // The source was made with object streams, so mode 0 has to write them again, while 1 and 2
    // must unpack the same file into a classic table. The content has to be the same in all three,
    // which Normalized shows.
    for (const int mode : {0, 1, 2}) {
        const std::string target = folder.Native("out" + std::to_string(mode) + ".pdf");
        SaveAs(source, target, mode);
        const std::string bytes = filetest::ReadFile(target);
        ExpectChecks(target);
        EXPECT_EQ(Normalized(target), Normalized(source)) << mode;
        if (mode == 0) {
            EXPECT_NE(bytes.find("/Type /ObjStm"), std::string::npos);
            EXPECT_EQ(XRefKinds(target)[1], "u") << "the catalog stays at top level";
        } else {
            EXPECT_EQ(bytes.find("/Type /ObjStm"), std::string::npos) << mode;
            // The carriage return before the keyword matters: startxref also contains xref, but
            // with a letter in front of it. Without this the check would pass on a file that has
            // no classic table.
            EXPECT_NE(bytes.find("\rxref\r0 "), std::string::npos) << mode;
        }
    }
}

// Adds what the updates with object streams need: a small file with two fonts to swap, a check by
// several readers, and qpdf's view of the objects under their own numbers.
class IncrementalCompressionTest : public GADocumentSaverTest {
protected:
    // qpdf, mutool and pdfinfo read the file without a word of complaint.
    void ExpectAllTools(const std::string& path) {
        // qpdf goes first and is taken to be there, so callers must have asked HaveQpdf. The other
        // two are checked if installed and passed over if not.
        ExpectChecks(path);
        std::string text;
        if (tooltest::RequireTool("mutool")) {
            EXPECT_TRUE(tooltest::RunTool("mutool info '" + path + "' 2>&1", text)) << text;
            EXPECT_EQ(text.find("warning"), std::string::npos) << text;
            EXPECT_EQ(text.find("error"), std::string::npos) << text;
        }
        if (tooltest::RequireTool("pdfinfo")) {
            EXPECT_TRUE(tooltest::RunTool("pdfinfo '" + path + "' 2>&1", text)) << text;
            // pdfinfo can report a damaged file and still print its information, so its messages,
            // which begin with Syntax Error or Syntax Warning, are looked for in the text.
            EXPECT_EQ(text.find("Syntax"), std::string::npos) << text;
        }
    }
    std::string Json(const std::string& path) {
        // Unlike Normalized, this keeps the file's own numbering, so a test can tell under which
        // number a changed object is now found.
        return tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "'");
    }
    // One page with a font; with two, the second one used as well.
    static std::string Fonts(bool two = false) {
        // Object 7 is in the file either way, so a test can load it as ready-made new content for
        // object 6. The page refers to it when two is set; that is needed before a rewrite by
        // qpdf, which would otherwise leave an unreferenced object out.
        return MakeNumberedPdf(
            {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
             {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
             {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources 4 0 R >>"},
             {4, two ? "<< /Font << /F1 6 0 R /F2 7 0 R >> >>" : "<< /Font << /F1 6 0 R >> >>"},
             {5, Stream("", "BT /F1 12 Tf 20 20 Td (Hi) Tj ET")},
             {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
             {7, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
            1);
    }
};

TEST_F(IncrementalCompressionTest, AChangedObjectGoesIntoAnObjectStreamOfTheUpdate) {
    const std::string path = folder.Native("inc.pdf");
    filetest::WriteFile(path, Fonts());
    {
        GAFileSaveSource doc(filetest::P(path));
        // The font's number stays 6 while its content becomes that of 7, so nothing that refers to
        // it has to change, and the update needs this one object.
        doc.Put(GAObjectID(6, 0), doc.Load(GAObjectID(7, 0), true));
        // No target path is given, so the save goes into the file the document was opened from.
        GADocSaveParams params(GADocSaveParams::kIncremental);
        params.SetCompression(3);
        DocumentSaver::Save(doc, params);
    }
    const std::string bytes = filetest::ReadFile(path);
    // Every old byte must still be there in front, which is what makes the save incremental. Fonts
    // builds the same text on each call, so it can serve as the record of the original.
    ASSERT_EQ(bytes.compare(0, Fonts().size(), Fonts()), 0);
    const std::string update = bytes.substr(Fonts().size());
    EXPECT_NE(update.find("/Type /ObjStm"), std::string::npos) << update;
    EXPECT_NE(update.find("/Type /XRef"), std::string::npos);
    // The new section must point back to the old table, or the objects that were not rewritten
    // could not be found. The old table's offset is the first place where xref occurs in the
    // original.
    EXPECT_NE(update.find("/Prev " + std::to_string(Fonts().find("xref"))), std::string::npos);
    EXPECT_EQ(update.find("\rxref\r"), std::string::npos);
    if (!HaveQpdf()) return;
    ExpectAllTools(path);
    EXPECT_EQ(XRefKinds(path)[6], "c");
    const std::string json = Json(path);
    // The expected text follows qpdf's layout with its indents and its sorted keys. BaseFont comes
    // first in that order, so this short piece is enough to show that number 6 is now the Courier
    // font.
    EXPECT_NE(json.find("\"obj:6 0 R\": {\n        \"value\": {\n          \"/BaseFont\": \"/Courier\""),
              std::string::npos)
        << json;
    // These objects are not in the update. Finding them in the list shows that the chain from the
    // new section to the old table holds.
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(json.find("\"obj:" + std::to_string(n) + " 0 R\""), std::string::npos);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=5 --filtered-stream-data '" + path + "'"),
              "BT /F1 12 Tf 20 20 Td (Hi) Tj ET");
}

TEST_F(IncrementalCompressionTest, AFileOfCrossReferenceStreamsIsUpdatedWithOne) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string base = folder.Native("base.pdf");
    filetest::WriteFile(base, Fonts(true));
    const std::string path = folder.Native("inc.pdf");
    std::string out;
    // The streams are left uncompressed so that later checks can search the bytes. qpdf also gives
    // out new numbers here, which is why the test finds its objects by walking from the root and
    // not by the numbers in Fonts.
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --compress-streams=n --object-streams=generate '" + base + "' '" + path + "' 2>&1", out))
        << out;
    const std::string original = filetest::ReadFile(path);
    // Kept outside the block because the numbers are still needed once the document is closed and
    // the saved file is looked at.
    GAObjectID content, font;
    {
        GAFileSaveSource doc(filetest::P(path));
        const GAObjectID root(static_cast<uint32_t>(doc.GetTrailer().Get("Root").GetObjectNumber()), 0);
        const GAObjectID pages = Follow(doc, root, "Pages");
        const GAObject kid = GAArray(GADict(doc.Load(pages, true).value).Get("Kids")).Get(0);
        const GAObjectID page(static_cast<uint32_t>(kid.GetObjectNumber()), 0);
        content = Follow(doc, page, "Contents");
        const GADict fonts(GADict(doc.Load(Follow(doc, page, "Resources"), true).value).Get("Font"));
        font = GAObjectID(static_cast<uint32_t>(fonts.Get("F1").GetObjectNumber()), 0);
        const GAObjectID other(static_cast<uint32_t>(fonts.Get("F2").GetObjectNumber()), 0);
        // Makes sure that the test starts where it means to: if qpdf had left the font at top
        // level, finding it packed after the save would show something else.
        ASSERT_EQ(XRefKinds(path)[static_cast<int>(font.GetNumber())], "c");
        // The font was kept in an object stream and goes into one again.
        GASaveObject changedFont = doc.Load(font, true);
        GADict(changedFont.value).Put("BaseFont", GADict(doc.Load(other, true).value).Get("BaseFont"));
        doc.Put(font, changedFont);
        GASaveObject changed = doc.Load(content, true);
        changed.data = GBuffer("BT /F1 10 Tf 30 30 Td (Ho) Tj ET");
        doc.Put(content, changed);
        // No compression mode is set, so the form of the update must come from the file itself: a
        // cross-reference stream, with the font packed and the page content outside as a stream.
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string update = filetest::ReadFile(path).substr(original.size());
    EXPECT_NE(update.find("/Type /XRef"), std::string::npos) << update;
    EXPECT_NE(update.find("/Type /ObjStm"), std::string::npos) << update;
    EXPECT_EQ(update.find("\rxref\r"), std::string::npos);
    ExpectAllTools(path);
    EXPECT_EQ(XRefKinds(path)[static_cast<int>(font.GetNumber())], "c");
    EXPECT_EQ(
        tooltest::RunCommand("qpdf --show-object=" + std::to_string(font.GetNumber()) + " '" + path + "'"),
        "<< /BaseFont /Courier /Subtype /Type1 /Type /Font >>");
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=" + std::to_string(content.GetNumber()) +
                                   " --filtered-stream-data '" + path + "'"),
              "BT /F1 10 Tf 30 30 Td (Ho) Tj ET");
}

// Offsets count from the header: bytes before it move nothing.
TEST_F(IncrementalCompressionTest, AnUpdateBehindBytesBeforeTheHeaderKeepsItsOffsets) {
    const std::string path = folder.Native("junk.pdf");
    // Five bytes go in front and the table is left alone. An object listed at offset 15 now lies
    // at 20 in the file, and both the reader and the update have to count from the header to
    // agree.
    const std::string original = "junk\n" + Fonts();
    filetest::WriteFile(path, original);
    // The two updates go onto the same file one after the other: a classic section first, then one
    // with streams whose chain leads back through the first. The file is opened anew each time, so
    // the second save also tests reading the first.
    for (const int32_t mode : {0, 3}) {
        GAFileSaveSource doc(filetest::P(path));
        doc.Put(GAObjectID(6, 0), doc.Load(GAObjectID(7, 0), true));
        GADocSaveParams params(GADocSaveParams::kIncremental);
        params.SetCompression(mode);
        DocumentSaver::Save(doc, params);
    }
    GAFileSaveSource reread(filetest::P(path));
    // The reader can repair a file by searching it for objects, and wrong offsets would then go
    // unnoticed. So it is checked that no such rebuilding was needed.
    EXPECT_FALSE(reread.IsRebuilt());
    EXPECT_TRUE(GADict(reread.Load(GAObjectID(6, 0), true).value).Get("BaseFont").IsValid());
    if (!HaveQpdf()) return;
    std::string out;
    // The result of the command is not looked at here. What counts is that qpdf, too, found the
    // tables through their offsets and did not have to reconstruct them.
    tooltest::RunTool("qpdf --check '" + path + "' 2>&1", out);
    EXPECT_EQ(out.find("reconstruct"), std::string::npos) << out;
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=6 '" + path + "'"),
              "<< /BaseFont /Courier /Subtype /Type1 /Type /Font >>");
}

// An update without changes of such a file is a cross-reference stream alone.
TEST_F(IncrementalCompressionTest, AnUnchangedFileOfStreamsGetsAStreamSection) {
    if (!HaveQpdf()) GTEST_SKIP() << "no qpdf";
    const std::string base = folder.Native("base.pdf");
    filetest::WriteFile(base, Fonts());
    const std::string path = folder.Native("inc.pdf");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --compress-streams=n --object-streams=generate '" + base + "' '" + path + "' 2>&1", out))
        << out;
    const std::string original = filetest::ReadFile(path);
    // The update goes into the file itself, so its earlier state is kept under another name to
    // have something to compare with.
    const std::string copy = folder.Native("copy.pdf");
    filetest::WriteFile(copy, original);
    {
        GAFileSaveSource doc(filetest::P(path));
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string update = filetest::ReadFile(path).substr(original.size());
    // The cross-reference stream is the one object.
    EXPECT_EQ(CountObjects(update), 1u) << update;
    // The one object's dictionary starts with Root, so it serves as the trailer at the same time;
    // no separate trailer follows a cross-reference stream.
    EXPECT_NE(update.find(" 0 obj\r<< /Root"), std::string::npos) << update;
    EXPECT_NE(update.find("/Type /XRef"), std::string::npos);
    ExpectAllTools(path);
    EXPECT_EQ(Normalized(path), Normalized(copy));
}

TEST_F(GADocumentSaverTest, FullSaveOverTheOwnFileReplacesItWhole) {
    const std::string path = folder.Native("own.pdf");
    filetest::WriteFile(path, vandrelfuzz::MakeTestPdf(3));
    {
        GAFileSaveSource doc(filetest::P(path));
        DocumentSaver::Save(doc, GADocSaveParams(0));
    }
    // The carriage return after the version is the saver's own, so the file was written from its
    // first byte and not merely added to. The source stayed open while its file was being
    // replaced.
    EXPECT_EQ(filetest::ReadFile(path).substr(0, 9), "%PDF-1.4\r");
    EXPECT_EQ(Leftovers({"own.pdf"}), std::vector<std::string>{});
    if (!HaveQpdf()) return;
    ExpectChecks(path);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-npages '" + path + "'"), "3");
}

TEST_F(GADocumentSaverTest, IncrementalSaveWithoutChangesWritesOnlyTableAndTrailer) {
    const std::string path = folder.Native("inc.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(2);
    filetest::WriteFile(path, original);
    {
        GAFileSaveSource doc(filetest::P(path));
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string bytes = filetest::ReadFile(path);
    ASSERT_EQ(bytes.compare(0, original.size(), original), 0);
    const std::string update = bytes.substr(original.size());
    const std::string prev = std::to_string(original.find("xref"));
    // The update starts with a carriage return, so the table lies one byte past the old end, and
    // startxref says original size plus 1. Size is 9 although the section lists number 0 alone: it
    // counts the entries of the whole file and not those of the section.
    EXPECT_EQ(update, "\rxref\r0 1\r0000000000 65535 f\r\ntrailer\r\r<< /Root 1 0 R /Size 9 /Prev " + prev +
                          "\r>>\rstartxref\r" + std::to_string(original.size() + 1) + "\r%%EOF\r\n");
    if (!HaveQpdf()) return;
    ExpectChecks(path);
}

TEST_F(GADocumentSaverTest, IncrementalSaveAppendsTheNewMetadataLast) {
    const std::string xmp = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'/><?xpacket end='w'?>";
    const std::string path = folder.Native("meta.pdf");
    const std::string original =
        MakeNumberedPdf({{1, "<< /Type /Catalog /Pages 3 0 R /Metadata 2 0 R >>"},
                         {2, Stream("/Type /Metadata /Subtype /XML", xmp)},
                         {3, "<< /Type /Pages /Count 1 /Kids [4 0 R] >>"},
                         {4, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>"},
                         {5, Stream("", "0 0 m 100 100 l S")}},
                        1);
    filetest::WriteFile(path, original);
    const std::string replaced = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'>new</x:xmpmeta>";
    {
        GAFileSaveSource doc(filetest::P(path));
        // A new page content and new metadata: both written, metadata last.
        GASaveObject content = doc.Load(GAObjectID(5, 0), true);
        // Just the data is replaced, and with a text of another length. The dictionary was loaded
        // with the old Length, so the save has to write the new one; the qpdf check at the end
        // would complain if it did not.
        content.data = GBuffer("0 0 m 50 50 l S");
        doc.Put(GAObjectID(5, 0), content);
        GASaveObject metadata = doc.Load(GAObjectID(2, 0), true);
        ASSERT_TRUE(metadata.isStream);
        metadata.data = GBuffer(replaced.c_str());
        doc.Put(GAObjectID(2, 0), metadata);
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string bytes = filetest::ReadFile(path);
    ASSERT_EQ(bytes.compare(0, original.size(), original), 0);
    const std::string update = bytes.substr(original.size());
    // Metadata has the smaller number and comes second, so the order in the update cannot be that
    // of the numbers.
    const size_t five = update.find("\r5 0 obj");
    const size_t two = update.find("\r2 0 obj");
    ASSERT_NE(five, std::string::npos) << update;
    ASSERT_NE(two, std::string::npos) << update;
    EXPECT_LT(five, two);
    // The search starts 8 characters on, which is the length of the found "\r2 0 obj", so the
    // header of the metadata is not found again.
    EXPECT_EQ(update.find(" obj", two + 8), std::string::npos) << "metadata is the last object";
    EXPECT_EQ(update.find("\r1 0 obj"), std::string::npos) << "the unchanged catalog is not written again";
    // The table goes by number even though the objects were written in another order: after number
    // 0 comes the section for 2, and 5 follows later.
    EXPECT_NE(update.find("xref\r0 1\r0000000000 65535 f\r\n2 1\r"), std::string::npos) << update;
    if (!HaveQpdf()) return;
    ExpectChecks(path);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=2 --filtered-stream-data '" + path + "'"), replaced);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=5 --filtered-stream-data '" + path + "'"),
              "0 0 m 50 50 l S");
}

TEST_F(GADocumentSaverTest, NewObjectsOfAnIncrementalSaveTakeFreeNumbers) {
    const std::string path = folder.Native("grow.pdf");
    // Number 2 is free (generation 1 for its next use).
    const std::string original = MakeNumberedPdf(
        {{1, "<< /Type /Catalog /Pages 3 0 R >>"}, {3, "<< /Type /Pages /Count 0 /Kids [] >>"}}, 1);
    filetest::WriteFile(path, original);
    {
        GAFileSaveSource doc(filetest::P(path));
        GASaveObject extra;
        extra.value = doc.Load(GAObjectID(3, 0), true).value;
        const GAObjectID id = doc.Put(GAObjectID(), extra);
        // The number given by Put lies past the greatest one in the file, 3, and passes over the
        // free 2. It serves the document while it is open; the number in the file is settled by
        // the save, as the next test shows.
        EXPECT_EQ(id.GetNumber(), 4u);
        // Nothing refers to the new object: it is not written.
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string update = filetest::ReadFile(path).substr(original.size());
    EXPECT_EQ(update.find(" obj"), std::string::npos) << update;
    if (!HaveQpdf()) return;
    ExpectChecks(path);
}

// New objects of an update take, in the order the walk meets them, the
// numbers the file does not use: a free one with the generation its entry
// gives, one its table never lists, then numbers past its end; never the
// number of an object the file holds, whether anything refers to it or not.
// The update holds only the changed catalog and the new objects.
TEST_F(GADocumentSaverTest, NewObjectsOfAnUpdateTakeTheNumbersTheFileDoesNotUse) {
    // 1 catalog, 2 page tree, 3 an object nothing refers to, 4 free (next
    // generation 3), 5 never listed, 6 a font; the catalog names 7 to 9,
    // which the file lacks.
    std::string bytes = "%PDF-1.4\n";
    std::map<int, size_t> at;
    // Notes the offset before appending, as the table is made by hand here. MakeNumberedPdf cannot
    // be used, because it lists every gap as free with generation 1, and this file needs one gap
    // that is not listed and another with generation 3.
    auto object = [&](int number, const std::string& body) {
        at[number] = bytes.size();
        bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R /Extra [7 0 R 8 0 R 9 0 R] >>");
    object(2, "<< /Type /Pages /Count 0 /Kids [] >>");
    object(3, "(orphan)");
    object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    char row[32];
    auto entry = [&](size_t offset, int generation, char kind) {
        std::snprintf(row, sizeof row, "%010zu %05d %c \n", offset, generation, kind);
        bytes += row;
    };
    const size_t xref = bytes.size();
    // The first section lists 0 to 4 and the second only 6, which leaves 5 without any row. Size
    // is 7, so the numbers past the end begin with 7.
    bytes += "xref\n0 5\n";
    entry(0, 65535, 'f');
    for (int n = 1; n <= 3; ++n) entry(at[n], 0, 'n');
    entry(0, 3, 'f');
    bytes += "6 1\n";
    entry(at[6], 0, 'n');
    bytes += "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const std::string path = folder.Native("gaps.pdf");
    filetest::WriteFile(path, bytes);
    {
        GAFileSaveSource doc(filetest::P(path));
        // Putting back the same value marks the catalog as changed. It has to be written again,
        // because its references to 7, 8 and 9 receive the final numbers in the save.
        doc.Put(GAObjectID(1, 0), doc.Load(GAObjectID(1, 0), true));
        for (int n = 7; n <= 9; ++n) {
            GASaveObject copy;
            copy.value = doc.Load(GAObjectID(6, 0), true).value;
            // These are the numbers that the catalog already names, so from here on its three
            // references lead to the new objects.
            EXPECT_EQ(doc.Put(GAObjectID(), copy), GAObjectID(static_cast<uint32_t>(n), 0));
        }
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    }
    const std::string update = filetest::ReadFile(path).substr(bytes.size());
    // The catalog and three fonts. In walk order 7 becomes 4 with generation 3, 8 becomes 5 with
    // generation 0, and 9 becomes 7, so the number 7 is used in the file for a different object
    // than it was while open.
    EXPECT_EQ(CountObjects(update), 4u) << update;
    for (const char* written : {"\r1 0 obj", "\r4 3 obj", "\r5 0 obj", "\r7 0 obj"})
        EXPECT_NE(update.find(written), std::string::npos) << written << update;
    for (const char* kept : {"\r2 0 obj", "\r3 0 obj", "\r6 0 obj"})
        EXPECT_EQ(update.find(kept), std::string::npos) << kept << update;
    if (!HaveQpdf()) return;
    ExpectChecks(path);
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=1 '" + path + "'"),
              "<< /Extra [ 4 3 R 5 0 R 7 0 R ] /Pages 2 0 R /Type /Catalog >>");
    // Nothing refers to object 3, yet its number was not given away: the older object can still be
    // read after the update.
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=3 '" + path + "'"), "(orphan)");
    EXPECT_EQ(tooltest::RunCommand("qpdf --show-object=5 '" + path + "'"),
              "<< /BaseFont /Helvetica /Subtype /Type1 /Type /Font >>");
}

TEST_F(GADocumentSaverTest, NewPasswordsEncryptButSettingsAloneAreRefused) {
    const std::string path = folder.Native("keep.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(1);
    filetest::WriteFile(path, original);
    GAFileSaveSource doc(filetest::P(path));
    // Settings without a password would write the file in the clear.
    GADocSaveParams settings(0);
    settings.SetEncryptionSettings(GASecuritySettings(4, 0, 0, 0, 0));
    // The refusal has to come before the target is touched, which here is the document's own file;
    // it is compared with the original right after. The same document is then used for a save that
    // is allowed.
    EXPECT_EQ(testsupport::CodeOf([&] { DocumentSaver::Save(doc, settings); }),
              GAExceptionCode::kEncryptionChange);
    EXPECT_EQ(filetest::ReadFile(path), original);
    // A new password on an incremental request gives a full, encrypted file.
    const std::string target = folder.Native("locked.pdf");
    // The incremental flag gives way to the new password. Appending would leave the old bytes
    // readable in front, so the whole file is written again, to the other path, and the source
    // stays as it was.
    GADocSaveParams params(GADocSaveParams::kIncremental, filetest::P(target), 0, 0);
    params.SetUserPassword(GBuffer("user"));
    params.SetEncryptionSettings(GASecuritySettings(3, 0, 0, 0, 0));
    DocumentSaver::Save(doc, params);
    EXPECT_EQ(filetest::ReadFile(path), original);
    EXPECT_EQ(filetest::ReadFile(target).substr(0, 9), "%PDF-1.4\r");
    // Its objects come as stored: this source cannot rewrite it.
    GAFileSaveSource encrypted(filetest::P(target));
    EXPECT_EQ(testsupport::CodeOf([&] { DocumentSaver::Save(encrypted, GADocSaveParams(0)); }),
              GAExceptionCode::kEncryptionChange);
    if (!HaveQpdf()) return;
    std::string out;
    // The first check has to fail, as it gives no password and the user password is not empty.
    // With the password the same command must succeed, so the failure comes from the locking and
    // not from a damaged file.
    EXPECT_FALSE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", out));
    EXPECT_TRUE(tooltest::RunTool("qpdf --check --password=user '" + target + "' 2>&1", out)) << out;
    EXPECT_NE(tooltest::RunCommand("qpdf --show-encryption --password=user '" + target + "'").find("AESv2"),
              std::string::npos);
}

TEST_F(GADocumentSaverTest, FailedSaveLeavesTargetAndNoTemporaryFile) {
    const std::string source = folder.Native("in.pdf");
    filetest::WriteFile(source, vandrelfuzz::MakeTestPdf(1));
    // The target's folder is a file: nothing is written anywhere.
    GAFileSaveSource doc(filetest::P(source));
    // A regular file stands where the path needs a folder, so no file can be made there. Which
    // exception comes is left open; the check after it is that nothing new lies beside the source.
    EXPECT_ANY_THROW(
        DocumentSaver::Save(doc, GADocSaveParams(0, filetest::P(folder.Native("in.pdf/out.pdf")), 0, 0)));
    EXPECT_EQ(Leftovers({"in.pdf"}), std::vector<std::string>{});
    // A read-only own file refuses the incremental append and stays as it was.
    const std::string ro = folder.Native("ro.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(1);
    filetest::WriteFile(ro, original);
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    // A process with full rights may write in spite of the file mode. The refusal cannot be
    // brought about then, so this part is passed over.
    if (::access(ro.c_str(), W_OK) != 0) {
        GAFileSaveSource rodoc(filetest::P(ro));
        EXPECT_EQ(testsupport::CodeOf(
                      [&] { DocumentSaver::Save(rodoc, GADocSaveParams(GADocSaveParams::kIncremental)); }),
                  GAExceptionCode::kSaveReadOnly);
        EXPECT_EQ(filetest::ReadFile(ro), original);
    }
    // A file that cannot grow by the update is cut back to what it was, and
    // the save fails with the system's reason.
    const std::string full = folder.Native("full.pdf");
    filetest::WriteFile(full, original);
    {
        GAFileSaveSource fulldoc(filetest::P(full));
        // Eight more bytes are fewer than any update needs, as its keyword and first section line
        // already take more. The append therefore begins and breaks off, and the file has to be
        // cut back. The limit ends with the block.
        const filetest::FileSizeLimit limit(original.size() + 8);
        const Failure failure =
            FailureOf([&] { DocumentSaver::Save(fulldoc, GADocSaveParams(GADocSaveParams::kIncremental)); });
        EXPECT_EQ(failure.code, GExceptionCode::kUNIXSystemError);
        EXPECT_EQ(failure.errorNumber, EFBIG);
    }
    EXPECT_EQ(filetest::ReadFile(full), original);
    EXPECT_EQ(Leftovers({"in.pdf", "ro.pdf", "full.pdf"}), std::vector<std::string>{});
}

// Bytes that do not compress, made as they are read. Once pauseAt of them
// have gone, the stream tells so through told and then waits until wait
// ends: whoever reads it stays in the middle of its work.
class PausingData final : public GInStream {
public:
    // The two descriptors are ends of pipes that belong to the caller; this class writes to one
    // and reads from the other but closes neither.
    PausingData(int64_t length, int64_t pauseAt, int told, int wait)
        : length(length), pauseAt(pauseAt), told(told), wait(wait) {}

    // Position, pause and pipes belong to one reader, so no second stream is offered.
    std::unique_ptr<GInStream> Clone() const override { return nullptr; }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        // The end is reported with -1 and is tested first, so it is told even to a caller that
        // asks for no bytes. A request for less than one byte before the end gives 0, which does
        // not mean the end.
        if (given >= length || max < 1) return given >= length ? -1 : 0;
        // Tested before new bytes are made, so the pause comes with the first call after at least
        // pauseAt bytes were handed out. Setting told to -1 afterwards makes it happen once.
        if (given >= pauseAt && told >= 0) {
            char byte = 1;
            if (::write(told, &byte, 1) != 1) return -1;
            told = -1;
            // The loop ends when every writing end of the pipe is closed or the read fails. The
            // child must therefore close its own copy of that end, or it would keep itself waiting
            // even after the parent was gone.
            while (::read(wait, &byte, 1) > 0) {
            }
        }
        // The smaller value is taken in 64 bits and narrowed afterwards. It cannot exceed max, so
        // it fits, even where the bytes still to come are more than 32 bits can count.
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(max, length - given));
        out.SetLength(count);
        char* bytes = out.GetWritableData();
        for (int32_t k = 0; k < count; ++k) {
            // A xorshift generator gives the same sequence on every run, so the test can be
            // repeated, and bytes without a pattern that compression could shorten. The highest
            // eight bits are taken for each byte.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            bytes[k] = static_cast<char>(state >> 56);
        }
        given += count;
        return count;
    }
    void Reset() override { given = 0; }

private:
    const int64_t length;
    const int64_t pauseAt;
    int told;
    const int wait;
    int64_t given = 0;
    // Must not be zero: shifting and xoring zero gives zero again, and the stream would consist of
    // equal bytes that pack to almost nothing.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
};

// A process killed in the middle of an incremental save into its own file
// leaves the file as it was: the update is made elsewhere and only copied in
// once whole.
TEST_F(GADocumentSaverTest, AKilledIncrementalSaveInPlaceLeavesTheFileAsItWas) {
    const std::string path = folder.Native("killed.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(1);
    filetest::WriteFile(path, original);
    // The page's content becomes 48 MB of noise; the save is stopped half-way
    // through writing it.
    constexpr int64_t kLength = 48 << 20;
    int told[2];
    int wait[2];
    // The pipes carry the child's message and the order to wait on. They are closed on exec, so a
    // program started from here cannot hold an end open and so hide the end of the pipe from the
    // other side.
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(wait, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors and no exit handlers. Otherwise
    // its copy of the fixture would clean up the folder that the parent still needs, and the test
    // framework would report twice.
    if (child == 0) {
        ::close(told[0]);
        ::close(wait[1]);
        int status = 0;
        try {
            GAFileSaveSource doc(filetest::P(path));
            GASaveObject content = doc.Load(GAObjectID(4, 0), true);
            content.data = GBuffer();
            // The content comes from the stream in place of the data buffer, which is emptied
            // above. The length has to be given beside it, because a stream cannot tell how much
            // it will deliver.
            content.pieces = std::make_shared<PausingData>(kLength, kLength / 2, told[1], wait[0]);
            content.piecesLength = kLength;
            doc.Put(GAObjectID(4, 0), content);
            DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    ::close(told[1]);
    ::close(wait[0]);
    // The child tells once half the data has gone to the save, or ends
    // without telling.
    pollfd waiting{told[0], POLLIN, 0};
    const int guard = static_cast<int>(std::chrono::milliseconds(threadtest::kHangGuard).count());
    // The wait has an upper bound, so a child that hangs fails the test and does not block it. A
    // closed pipe also ends the poll.
    const bool heard = ::poll(&waiting, 1, guard) == 1;
    char byte = 0;
    // A byte means that the child is paused half-way; a closed pipe gives 0 and means that it
    // ended early. This works because the parent closed its own copy of the writing end above.
    const bool paused = heard && ::read(told[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(told[0]);
    ::close(wait[1]);
    // Tested after the child was killed and waited for and the pipes were closed, so a failure
    // here leaves no process behind.
    ASSERT_TRUE(paused) << "the save never got half-way";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::string after = filetest::ReadFile(path);
    EXPECT_EQ(after.size(), original.size());
    // Compared as a truth value, so a difference does not print two whole files into the log.
    EXPECT_TRUE(after == original);
    // Only what the killed save had staged is left, hidden.
    for (const std::string& name : Leftovers({"killed.pdf"})) EXPECT_EQ(name[0], '.') << name;
}

namespace killpoint {

// Plain globals, as the step trace is a bare function with no room for a state of its own. After a
// fork the child has its own copies, and what it sets there does not reach the parent.
int gAt = 0;
int gSeen = 0;

// Counts the append's disk steps; the process dies at the chosen one.
void Step(const char*) {
    // The count is raised before it is compared, so the first step is 1 and a gAt of 0 matches no
    // step: that is the run that merely counts. The signal cannot be caught, so no clean-up code
    // of the save gets to run.
    if (++gSeen == gAt) ::raise(SIGKILL);
}

}  // namespace killpoint

// An incremental save into the own file killed at any step of copying the
// update in (its journal written, then put in place, each piece of the
// append, the bytes on the disk, the journal gone) leaves the file, once it is opened again, as it was
// or with the whole update; the next save into the folder removes what the
// killed saves staged there and nothing else.
TEST_F(GADocumentSaverTest, AnIncrementalSaveKilledAnywhereInItsAppendLeavesTheFileOldOrWhole) {
    const std::string path = folder.Native("killed.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(1);
    std::string drawing;
    // The lines are numbered so that they differ from one another; a piece left out, doubled or
    // moved would then show in the comparison with the whole file.
    for (int i = 0; drawing.size() < (3 << 20); ++i) drawing += std::to_string(i) + " 0 m 100 100 l S\n";
    auto save = [&] {
        GAFileSaveSource doc(filetest::P(path));
        GASaveObject content = doc.Load(GAObjectID(4, 0), true);
        content.data = GBuffer(drawing.data(), static_cast<int>(drawing.size()));
        doc.Put(GAObjectID(4, 0), content);
        DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental));
    };
    // The update saved without a kill, and the steps it takes in pieces of
    // an odd size, so that kills fall at many byte offsets.
    filetest::WriteFile(path, original);
    killpoint::gAt = 0;
    killpoint::gSeen = 0;
    PUNIXSafeSave::SetStepTrace(killpoint::Step);
    // 3145728 / 11 + 4097 is 290072 bytes, so the drawing needs 11 pieces. The same size must be
    // set in the child later, or its steps would not match those counted here.
    const size_t piece = (3 << 20) / 11 + 4097;
    PUNIXSafeSave::SetAppendPiece(piece);
    save();
    PUNIXSafeSave::SetStepTrace(nullptr);
    PUNIXSafeSave::SetAppendPiece(0);
    const std::string whole = filetest::ReadFile(path);
    const int steps = killpoint::gSeen;
    // Guards for the loop below: the update has to be large enough to go in by many pieces, and
    // the steps many enough, or the kills would miss the middle of the append.
    ASSERT_GT(whole.size(), original.size() + (2 << 20));
    ASSERT_GE(steps, 12);
    if (HaveQpdf()) ExpectChecks(path);
    // A staged file of this live process, and names that only look like the
    // library's: all stay.
    const GTempFileGuard live = GTempFileGuard::CreateStaged(filetest::P(folder.Native()), ".Orv_Update_");
    const std::string livePath = Bytes(live.GetPath().GetNativeBytes());
    const std::string liveName = livePath.substr(livePath.rfind('/') + 1);
    const std::vector<std::string> others = {".Orv_Update_notes", "Orv_NewDoc_1-2_x.pdf", ".gsabcdef"};
    // Each file holds its own name as content, so the last check can see that they were neither
    // removed nor rewritten.
    for (const std::string& name : others) filetest::WriteFile(folder.Native(name), name);
    int partial = 0;
    int old = 0;
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
        filetest::WriteFile(path, original);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killpoint::gAt = at;
            killpoint::gSeen = 0;
            PUNIXSafeSave::SetAppendPiece(piece);
            PUNIXSafeSave::SetStepTrace(killpoint::Step);
            try {
                save();
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the chosen step was reached. A child that got through all its steps would end
        // by itself, and the round would have tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::string killed = filetest::ReadFile(path);
        // Read before the file is opened again, since opening is what undoes or keeps the append.
        // This is the state that the kill itself left.
        if (killed != original && killed != whole) ++partial;
        { GAFileSaveSource reopened(filetest::P(path)); }
        const std::string after = filetest::ReadFile(path);
        ASSERT_TRUE(after == original || after == whole) << after.size();
        if (after == original) {
            ++old;
        } else if (HaveQpdf()) {
            ExpectChecks(path);
        }
    }
    // Every kill inside the append found the file part-way, and was undone;
    // only one after the journal went leaves the update.
    EXPECT_EQ(partial, steps - 5);
    EXPECT_EQ(old, steps - 1);
    std::vector<std::string> staged = Leftovers({"killed.pdf", liveName});
    // The three look-alike names and at least one file staged by a killed save. Without that one
    // the clean-up below would have nothing to do and would pass for no reason.
    EXPECT_GE(staged.size(), others.size() + 1);
    filetest::WriteFile(path, original);
    // An ordinary save of an unrelated file is enough to start the clean-up of the folder; the PDF
    // itself is not saved again.
    GSafeSave::WriteFile(folder.Path("next.txt"), GBuffer("next", 4));
    std::vector<std::string> kept = Leftovers({"killed.pdf", liveName, "next.txt"});
    // Both lists are sorted because a folder gives its names in no fixed order.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = others;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    for (const std::string& name : others) EXPECT_EQ(filetest::ReadFile(folder.Native(name)), name);
}

// A disk that fills up under an incremental save into the own file fails it
// with the system's reason and leaves the file as it was, whether the update
// finds no room while it is made or while it is copied in; a read-only disk
// refuses the save. With room for both the update lands as it is made in
// memory.
TEST_F(GADocumentSaverTest, AnIncrementalSaveOnAFullOrReadOnlyDiskTellsWhyAndKeepsTheFile) {
    filetest::SmallVolume volume(4 << 20);
    if (!volume.Ok()) GTEST_SKIP() << "this process may not mount a small file system";
    const std::string path = volume.Native("own.pdf");
    const std::string original = vandrelfuzz::MakeTestPdf(1);
    std::string drawing;
    while (drawing.size() < (256 << 10)) drawing += "0 0 m 100 100 l S\n";
    // The last line has no line break, because the text is later compared with the output of a
    // command, and RunCommand hands that back without the break at its end, as the page counts
    // above show.
    drawing += "0 0 m 1 1 l S";
    // The page's content replaced by a quarter megabyte of drawing.
    auto edit = [&](GAFileSaveSource& doc) {
        GASaveObject content = doc.Load(GAObjectID(4, 0), true);
        content.data = GBuffer(drawing.data(), static_cast<int>(drawing.size()));
        doc.Put(GAObjectID(4, 0), content);
    };
    filetest::WriteFile(path, original);
    GBuffer update;
    {
        GAFileSaveSource doc(filetest::P(path));
        edit(doc);
        // The same edit saved into memory gives the bytes that the update should have. Their
        // length measures the room in the cases below, and the bytes themselves are what the
        // successful save must have appended.
        DocumentSaver::SaveToBuffer(doc, true, update);
    }
    const uint64_t size = static_cast<uint64_t>(update.GetLength());
    struct Case {
        const char* what;
        uint64_t free;  // in updates' sizes, times two
        bool readOnly;
        int32_t code;
        int errorNumber;
        const char* text;
    };
    const char* const kFull = "No space left on device";
    // An update is first made beside the file and then copied in, so it needs its size twice. Half
    // of it fails at once, one and a half fails in the copying, two and a half is enough. The
    // read-only disk has room for four, so room cannot be the reason there.
    const Case cases[] = {
        {"no room for the update", 1, false, GExceptionCode::kUNIXSystemError, ENOSPC, kFull},
        {"room to make it, not to copy it in", 3, false, GExceptionCode::kUNIXSystemError, ENOSPC, kFull},
        {"a read-only disk", 8, true, GAExceptionCode::kSaveReadOnly, 0, ""},
        {"room for both", 5, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(volume.Native("filler").c_str());
        // The filler of the last round was removed just before this, as the original could
        // otherwise find no room. It is made anew below, when the file has its proper size again.
        filetest::WriteFile(path, original);
        // Multiplied first and halved after, so that 3 gives one and a half times the size;
        // halving the 3 first would cut it down to 1.
        ASSERT_TRUE(volume.LeaveFree("filler", c.free * size / 2));
        GAFileSaveSource doc(filetest::P(path));
        edit(doc);
        // The document is opened and edited while the disk can still be written, so the refusal
        // comes from the save. The disk is made writable again before any check, as the next round
        // has to write to it.
        ASSERT_TRUE(!c.readOnly || volume.SetReadOnly(true));
        const Failure failure =
            FailureOf([&] { DocumentSaver::Save(doc, GADocSaveParams(GADocSaveParams::kIncremental)); });
        ASSERT_TRUE(!c.readOnly || volume.SetReadOnly(false));
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.errorNumber, c.errorNumber);
        EXPECT_EQ(failure.text, c.text);
        // Holds for success and failure alike: no staged file and no journal may be left, just the
        // filler and the document.
        EXPECT_EQ(filetest::Names(volume.Native()), (std::vector<std::string>{"filler", "own.pdf"}));
        const std::string after = filetest::ReadFile(path);
        if (c.code != 0) {
            EXPECT_TRUE(after == original);
            continue;
        }
        // The save through the disk must give byte for byte what the save into memory gave, added
        // behind the untouched original.
        EXPECT_TRUE(after == original + Bytes(update));
        if (!HaveQpdf()) continue;
        ExpectChecks(path);
        EXPECT_TRUE(tooltest::RunCommand("qpdf --show-object=4 --filtered-stream-data '" + path + "'") ==
                    drawing);
    }
}

}  // namespace

namespace {

// The save notes where a signature dictionary's ByteRange and Contents land,
// in every form of a full save; an enciphered file cannot hold one.
TEST_F(GADocumentSaverTest, ASignaturePlaceholderIsNotedWhereItLands) {
    const std::string source = folder.Native("sig.pdf");
    filetest::WriteFile(
        source, MakeNumberedPdf({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>"},
                                 {2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"},
                                 {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"},
                                 {4, "<< /FT /Sig /T (Sig1) /V 5 0 R >>"},
                                 {5,
                                  "<< /Type /Sig /Contents <000000000000> /ByteRange [0 "
                                  "281474976710655 281474976710655 281474976710655] /M (D:2026) >>"},
                                 {6, "(same as nothing)"}},
                                1));
    struct Case {
        const char* what;
        int32_t compression;
        bool merge;
        bool encrypt;
    };
    // The signature dictionary has to be found in the plain bytes of the file, so it must stay
    // outside the object streams in the second case as well, and keep its place when merging is
    // on.
    for (const Case& c : {Case{"plain", 0, false, false}, Case{"object streams", 3, false, false},
                          Case{"merged", 0, true, false}, Case{"enciphered", 0, false, true}}) {
        SCOPED_TRACE(c.what);
        const std::string target = folder.Native("out.pdf");
        GAFileSaveSource doc(filetest::P(source));
        GADocSaveParams params(c.merge ? GADocSaveParams::kMergeIdentical : 0, filetest::P(target), 0, 0);
        params.SetCompression(c.compression);
        if (c.encrypt) params.SetOwnerPassword(GBuffer("owner"));
        auto placeholder = std::make_shared<GASignaturePlaceholder>();
        // The number is the one in the source. A full save gives out new numbers, so the saver has
        // to recognise the object before it is renumbered.
        placeholder->id = GAObjectID(5, 0);
        // The placeholder is shared: the parameters take it along into the save, and the test
        // reads what the saver noted in it through its own pointer.
        params.SetSignaturePlaceholder(placeholder);
        DocumentSaver::Save(doc, params);
        const std::string bytes = filetest::ReadFile(target);
        if (c.encrypt) {
            // The save itself goes through; only the note is missing. The offsets mean nothing
            // then, so the rest of the round is passed over.
            EXPECT_FALSE(placeholder->written);
            continue;
        }
        ASSERT_TRUE(placeholder->written);
        // Offset and length take in the angle brackets, 14 bytes for 12 digits. A signer leaves
        // exactly this stretch out of the signed range, so being off by one byte would spoil the
        // signature.
        EXPECT_EQ(bytes.substr(static_cast<size_t>(placeholder->contentsOffset),
                               static_cast<size_t>(placeholder->contentsLength)),
                  "<000000000000>");
        std::string range = bytes.substr(static_cast<size_t>(placeholder->byteRangeOffset),
                                         static_cast<size_t>(placeholder->byteRangeLength));
        ASSERT_GE(range.size(), 2u);
        EXPECT_EQ(range.front(), '[');
        EXPECT_EQ(range.back(), ']');
        // The writer's own separators between the numbers.
        for (char& ch : range)
            if (ch == '\r' || ch == '\n') ch = ' ';
        // The breaks have become spaces, and this makes one of each run of spaces. The check is
        // thus on the numbers and their order and not on where the writer breaks its lines.
        range.erase(
            std::unique(range.begin(), range.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
            range.end());
        // The three large numbers need more than 32 bits and must come out with all 15 digits.
        // They hold the room in which the real offsets are later written, so a shortened form
        // would leave too little.
        EXPECT_EQ(range, "[ 0 281474976710655 281474976710655 281474976710655 ]");
    }
}

}  // namespace
