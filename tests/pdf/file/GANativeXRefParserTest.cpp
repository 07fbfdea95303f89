#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"
#include "support/ExceptionTestSupport.h"

namespace {

using testsupport::CodeOf;
using vandrelfuzz::MemoryPDFFile;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// A file with one uncompressed cross-reference stream (object 9) at offset 9.
std::string StreamFile(const std::string& dict, const std::string& data) {
    std::string body = "%PDF-1.5\n9 0 obj\n<< /Type /XRef " + dict + " /Length " +
                       std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    return body + "startxref\n9\n%%EOF\n";
}

// The in-use entries, "n/g@offset" or "n/g#stream", in number order.
std::string List(GAXRefOriginal& table) {
    GArray<GAObjectID> ids;
    table.GetInUseObjectIds(ids);
    std::vector<std::pair<uint32_t, std::string>> lines;
    for (const GAObjectID& id : ids) {
        std::string line = std::to_string(id.GetNumber()) + "/" + std::to_string(id.generation);
        line += table.IsCompressed(id) ? "#" + std::to_string(table.GetObjectStreamId(id).GetNumber())
                                       : "@" + std::to_string(table.GetOffset(id));
        lines.push_back({id.GetNumber(), line});
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (auto& l : lines) all += (all.empty() ? "" : " ") + l.second;
    return all;
}

int32_t ReadCode(const std::string& content) {
    MemoryPDFFile file(content);
    GAXRefOriginal table(&file);
    GANativeXRefParser parser(table);
    return CodeOf([&] { parser.Read(); });
}

TEST(GANativeXRefParserTest, DecodesStreamEntries) {
    std::string data = Bytes({0, 0, 0, 0xFF, 1, 0, 0x10, 0, 2, 0, 5, 3});
    MemoryPDFFile file(StreamFile("/Size 3 /W [1 2 1] /Index [0 3]", data));
    GAXRefOriginal table(&file);
    GANativeXRefParser parser(table);
    parser.Read();
    EXPECT_FALSE(table.IsListedInUse(GAObjectID(0, 255)));
    EXPECT_EQ(table.GetMaxGeneration(0), 255);
    EXPECT_EQ(table.GetOffset(GAObjectID(1, 0)), 16);
    EXPECT_TRUE(table.IsCompressed(GAObjectID(2, 0)));
    EXPECT_EQ(table.GetObjectStreamId(GAObjectID(2, 0)), GAObjectID(5, 0));
    // The stream object itself.
    EXPECT_EQ(table.GetOffset(GAObjectID(9, 0)), 9);
    GArray<GAObjectID> streams;
    table.GetXRefStreamIds(streams);
    ASSERT_EQ(streams.GetCount(), 1);
    EXPECT_EQ(streams[0], GAObjectID(9, 0));
    ASSERT_TRUE(table.GetTrailer().IsValid());
    EXPECT_EQ(table.GetTrailer().GetNumber("Size").GetInt(), 3);
    EXPECT_FALSE(table.HasXRefTable());
}

TEST(GANativeXRefParserTest, WidthsAndIndex) {
    {
        MemoryPDFFile file(StreamFile("/Size 2 /W [0 2 0]", Bytes({0, 20, 0, 30})));
        GAXRefOriginal table(&file);
        GANativeXRefParser(table).Read();
        EXPECT_EQ(List(table), "0/0@20 1/0@30 9/0@9");
    }
    {
        std::string data = Bytes({1, 0, 11, 0, 1, 0, 12, 0, 1, 0, 13, 0});
        MemoryPDFFile file(StreamFile("/Size 11 /W [1 2 1] /Index [5 2 10 1 20]", data));
        GAXRefOriginal table(&file);
        GANativeXRefParser(table).Read();
        EXPECT_EQ(List(table), "5/0@11 6/0@12 9/0@9 10/0@13");
    }
    {
        // Data shorter than announced: what came stays.
        MemoryPDFFile file(StreamFile("/Size 5 /W [1 2 1]", Bytes({1, 0, 11, 0, 1, 0})));
        GAXRefOriginal table(&file);
        GANativeXRefParser(table).Read();
        EXPECT_EQ(List(table), "0/0@11 9/0@9");
    }
}

struct BadStream {
    const char* name;
    std::string dict;
    std::string data;
    int32_t code;
};

class GANativeXRefParserBadTest : public ::testing::TestWithParam<BadStream> {};

TEST_P(GANativeXRefParserBadTest, Fails) {
    EXPECT_EQ(ReadCode(StreamFile(GetParam().dict, GetParam().data)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GANativeXRefParserBadTest,
    ::testing::Values(
        BadStream{"TypeThree", "/Size 1 /W [1 2 1]", Bytes({3, 0, 0, 0}), GAExceptionCode::kCorruptXRef},
        BadStream{"NegativeWidth", "/Size 1 /W [1 -2 1]", Bytes({1, 0, 0, 0}), GAExceptionCode::kCorruptXRef},
        BadStream{"WideField", "/Size 1 /W [1 9 1]", std::string(11, '\0'), GAExceptionCode::kCorruptXRef},
        BadStream{"EmptyEntries", "/Size 1 /W [0 0 0] /Index [0 2000000000]", "",
                  GAExceptionCode::kCorruptXRef},
        BadStream{"NegativeCount", "/Size 1 /W [1 1 1] /Index [0 -1]", "", GAExceptionCode::kCorruptXRef},
        BadStream{"HugeNumber", "/Size 1 /W [1 1 1] /Index [100000000 1]", Bytes({1, 5, 0}),
                  GAExceptionCode::kCorruptXRef},
        BadStream{"NoSize", "/W [1 1 1]", Bytes({1, 5, 0}), GAExceptionCode::kWrongObjectType},
        BadStream{"ShortW", "/Size 1 /W [1 1]", Bytes({1, 5, 0}), GAExceptionCode::kWrongObjectType},
        BadStream{"WideGeneration", "/Size 1 /W [1 1 3]", Bytes({1, 5, 1, 0, 0}),
                  GAExceptionCode::kCorruptXRef},
        BadStream{"UndecodableFilter", "/Size 1 /W [1 1 1] /Filter /NoSuchDecode", Bytes({1, 5, 0}),
                  GAExceptionCode::kUnknownFilter}),
    [](const ::testing::TestParamInfo<BadStream>& info) { return std::string(info.param.name); });

TEST(GANativeXRefParserTest, DictionaryInsteadOfStream) {
    EXPECT_EQ(ReadCode("%PDF-1.5\n9 0 obj << /Size 1 >> endobj\nstartxref\n9\n%%EOF\n"),
              GAExceptionCode::kNoXRefKeyword);
}

TEST(GANativeXRefParserTest, ReadsTrailers) {
    std::string content = "%PDF-1.4\n<< /Size 10 /Prev 1234 /XRefStm 5678 >> << /Prev 3 0 R >>";
    MemoryPDFFile file(content);
    GAXRefOriginal table(&file);
    GANativeXRefParser parser(table);
    int64_t xrefStm = -1;
    int64_t prev = -1;
    EXPECT_TRUE(parser.ReadTrailer(0, xrefStm, prev));
    EXPECT_EQ(prev, 1234);
    EXPECT_EQ(xrefStm, 5678);
    // A Prev that is no offset leaves the chain unreadable: the table is
    // then rebuilt by the scan, never cut short.
    EXPECT_EQ(testsupport::CodeOf(
                  [&] { parser.ReadTrailer(static_cast<int64_t>(content.rfind("<<")), xrefStm, prev); }),
              GAExceptionCode::kCorruptXRef);
    EXPECT_EQ(table.GetTrailer().GetNumber("Size").GetInt(), 10);
    EXPECT_TRUE(table.GetSecondTrailer().IsValid());
    // A number is no trailer.
    EXPECT_FALSE(parser.ReadTrailer(static_cast<int64_t>(content.find("1234")), xrefStm, prev));
}

// A classic file: objects 1 (at 9) and 2 (at 45), one table, and whatever
// follows "%%EOF".
const std::string kHead = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n2 0 obj\n42\nendobj\n";

std::string ClassicFile(const std::string& table, const std::string& afterEOF = "\n") {
    std::string xref = "xref\n" + table + "trailer\n<< /Size 3 /Root 1 0 R >>\n";
    return kHead + xref + "startxref\n" + std::to_string(kHead.size()) + "\n%%EOF" + afterEOF;
}

const char* kEntries = "0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000045 00000 n \n";

TEST(GAXRefParserTest, FixtureOffsets) { EXPECT_EQ(kHead.find("2 0 obj"), 45u); }

TEST(GAXRefParserTest, ReadsAClassicTable) {
    std::string content = ClassicFile(kEntries, "\r\n");
    MemoryPDFFile file(content + "garbage");
    GAXRefOriginal table(&file, static_cast<int64_t>(content.size()));
    GANativeXRefParser(table).Read();
    EXPECT_TRUE(table.HasXRefTable());
    EXPECT_EQ(List(table), "1/0@9 2/0@45");
    EXPECT_EQ(table.GetTrailer().GetCount(), 2);
    ASSERT_EQ(table.GetRevisionEnds().GetCount(), 1);
    EXPECT_EQ(table.GetRevisionEnds()[0], static_cast<int64_t>(content.size()));
}

TEST(GAXRefParserTest, RevisionEndCountsEveryWhiteSpaceByte) {
    std::string content = ClassicFile(kEntries, " \n");
    MemoryPDFFile file(content + "%tail");
    GAXRefOriginal table(&file, static_cast<int64_t>(content.size()) + 5);
    GANativeXRefParser(table).Read();
    ASSERT_EQ(table.GetRevisionEnds().GetCount(), 2);
    EXPECT_EQ(table.GetRevisionEnds()[0], static_cast<int64_t>(content.size()));
}

TEST(GAXRefParserTest, LenientEntriesAndComments) {
    std::string entries = "0 0\n0 3\n0000000000 65535 f\n% a comment\n9 0 n 45 0\nn\n";
    MemoryPDFFile file(ClassicFile(entries));
    GAXRefOriginal table(&file);
    GANativeXRefParser(table).Read();
    EXPECT_EQ(List(table), "1/0@9 2/0@45");
}

// Forms the quick reading of plain entries takes, and forms it leaves to
// the tokenizer part-way through: each gives the same table and position.
struct EntryForm {
    const char* name;
    std::string entries;
    const char* afterTrailer;
};

class GAXRefParserEntryFormTest : public ::testing::TestWithParam<EntryForm> {};

TEST_P(GAXRefParserEntryFormTest, SameTableAndPosition) {
    const std::string xref = "xref\n" + GetParam().entries + "trailer" + GetParam().afterTrailer;
    const std::string content = kHead + xref + "<< /Size 3 /Root 1 0 R >>\nstartxref\n" +
                                std::to_string(kHead.size()) + "\n%%EOF\r\n";
    MemoryPDFFile file(content + "%tail");
    GAXRefOriginal table(&file, static_cast<int64_t>(content.size()) + 5);
    GANativeXRefParser(table).Read();
    EXPECT_TRUE(table.HasXRefTable());
    EXPECT_EQ(List(table), "1/0@9 2/0@45");
    EXPECT_EQ(table.GetMaxGeneration(0), 65535);
    EXPECT_EQ(table.GetTrailer().GetCount(), 2);
    ASSERT_EQ(table.GetRevisionEnds().GetCount(), 2);
    EXPECT_EQ(table.GetRevisionEnds()[0], static_cast<int64_t>(content.size()));
    GAXRefOriginal section(&file);
    GANativeXRefParser parser(section);
    const auto start = static_cast<int64_t>(kHead.size());
    if (*GetParam().afterTrailer == 0) {
        // Alone, a section splits words at separators only.
        EXPECT_EQ(CodeOf([&] { parser.ReadSection(start); }), GAExceptionCode::kCorruptXRef);
        return;
    }
    EXPECT_EQ(parser.ReadSection(start), static_cast<int64_t>(xref.size() - strlen(GetParam().afterTrailer)));
    section.BuildFreeList();
    EXPECT_EQ(List(section), "1/0@9 2/0@45");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GAXRefParserEntryFormTest,
    ::testing::Values(
        EntryForm{"TwentyBytes", kEntries, "\n"},
        EntryForm{"CarriageReturns",
                  "0 3\r\n0000000000 65535 f\r\n0000000009 00000 n\r\n"
                  "0000000045 00000 n\r\n",
                  "\r\n"},
        EntryForm{"NineteenBytes", "0 3\n0000000000 65535 f\n0000000009 00000 n\n0000000045 00000 n\n", " "},
        EntryForm{"TwoSubsections",
                  "0 1\n0000000000 65535 f \n1 2\n0000000009 00000 n \n"
                  "0000000045 00000 n \n",
                  "\n"},
        EntryForm{"DictionaryAfterTrailer", kEntries, ""},
        EntryForm{"CommentHalfway",
                  "0 3\n0000000000 65535 f \n0000000009 00000 n \n% note\n"
                  "0000000045 00000 n \n",
                  "\n"},
        EntryForm{"SignedOffset", "0 3\n0000000000 65535 f \n+9 0 n \n0000000045 00000 n \n", "\n"},
        EntryForm{"CommentBeforeXRefEntries",
                  "% first\n0 3\n0000000000 65535 f \n"
                  "0000000009 00000 n \n0000000045 00000 n \n",
                  "\n"}),
    [](const ::testing::TestParamInfo<EntryForm>& info) { return std::string(info.param.name); });

struct BadTable {
    const char* name;
    std::string entries;
    int32_t code;
};

class GAXRefParserBadTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(GAXRefParserBadTest, Fails) { EXPECT_EQ(ReadCode(ClassicFile(GetParam().entries)), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(
    Cases, GAXRefParserBadTest,
    ::testing::Values(BadTable{"NegativeCount", "0 -1\n", GAExceptionCode::kNoXRefCount},
                      BadTable{"BadKind", "0 1\n0000000000 65535 x\n", GAExceptionCode::kNoXRefCount},
                      BadTable{"NegativeOffset", "0 1\n-5 0 n\n", GAExceptionCode::kNoXRefCount},
                      BadTable{"HeaderNotNumbers", "a 1\n", GAExceptionCode::kCorruptXRef},
                      BadTable{"HugeNumber", "99999999 1\n0000000009 00000 n \n",
                               GAExceptionCode::kCorruptXRef},
                      // Cut to 16 bits, each would alias generation 0.
                      BadTable{"GenerationOverSixteenBits",
                               "0 3\n0000000000 65535 f \n0000000009 65536 n \n0000000045 00000 n \n",
                               GAExceptionCode::kCorruptXRef},
                      BadTable{"FreeGenerationOverSixteenBits",
                               "0 3\n0000000000 131071 f \n0000000009 00000 n \n0000000045 00000 n \n",
                               GAExceptionCode::kCorruptXRef}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

TEST(GAXRefParserTest, PrevLoopsFail) {
    std::string head = "%PDF-1.4\n";
    std::string self = head + "xref\n0 0\ntrailer\n<< /Size 1 /Prev 9 >>\nstartxref\n9\n%%EOF\n";
    EXPECT_EQ(ReadCode(self), GAExceptionCode::kNoXRefKeyword);
    // Two sections pointing at each other.
    std::string first = "xref\n0 0\ntrailer\n<< /Size 1 /Prev 49 >>\n";
    std::string second = "xref\n0 0\ntrailer\n<< /Size 1 /Prev 9 >>\n";
    ASSERT_EQ(head.size() + first.size(), 49u);
    EXPECT_EQ(ReadCode(head + first + second + "startxref\n49\n%%EOF\n"), GAExceptionCode::kNoXRefKeyword);
    EXPECT_EQ(ReadCode(head + "junk\nstartxref\n9\n%%EOF\n"), GAExceptionCode::kNoXRefKeyword);
}

TEST(GAXRefParserTest, DamagedChainsFailForTheScanToRebuild) {
    const std::string head = "%PDF-1.4\n";
    struct Case {
        const char* name;
        std::string trailer;
        int32_t code;
    };
    for (const Case& c : {Case{"PrevBeyondTheFile", "<< /Size 1 /Prev 9223372036854775000 >>",
                               GAExceptionCode::kNoXRefKeyword},
                          Case{"PrevJustBeyond", "<< /Size 1 /Prev 4000 >>", GAExceptionCode::kNoXRefKeyword},
                          Case{"PrevName", "<< /Size 1 /Prev /Foo >>", GAExceptionCode::kCorruptXRef},
                          Case{"PrevReference", "<< /Size 1 /Prev 3 0 R >>", GAExceptionCode::kCorruptXRef},
                          Case{"PrevNegative", "<< /Size 1 /Prev -9 >>", GAExceptionCode::kCorruptXRef},
                          Case{"XRefStmBeyondTheFile", "<< /Size 1 /XRefStm 9223372036854775000 >>",
                               GAExceptionCode::kCorruptXRef},
                          Case{"NoDictionary", "null", GAExceptionCode::kNoTrailer},
                          Case{"NothingAfterTrailer", "", GAExceptionCode::kParserError}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadCode(head + "xref\n0 0\ntrailer\n" + c.trailer + "\nstartxref\n9\n%%EOF\n"), c.code);
    }
    EXPECT_EQ(ReadCode(head + "xref\n0 0\ntrailer\n<< /Size 1 >>\nstartxref\n999999\n%%EOF\n"),
              GAExceptionCode::kNoXRefKeyword);
}

TEST(GAXRefParserTest, HybridFileReadsTheStreamOfItsTable) {
    // Object 3 is free in the table and compressed in the XRefStm stream.
    std::string head = "%PDF-1.5\n";
    std::string stream = "7 0 obj\n<< /Type /XRef /Size 8 /W [1 1 1] /Index [3 1] /Length 3 >>\nstream\n" +
                         Bytes({2, 5, 0}) + "\nendstream\nendobj\n";
    std::string table =
        "xref\n0 4\n0000000000 65535 f \n0000000009 00000 n \n0000000009 00000 n \n"
        "0000000000 65535 f \ntrailer\n<< /Size 8 /XRefStm 9 >>\n";
    std::string content = head + stream;
    std::string offset = std::to_string(content.size());
    content += table + "startxref\n" + offset + "\n%%EOF\n";
    MemoryPDFFile file(content);
    GAXRefOriginal xref(&file);
    GANativeXRefParser(xref).Read();
    EXPECT_TRUE(xref.IsInUse(GAObjectID(3, 0)));
    EXPECT_TRUE(xref.IsCompressed(GAObjectID(3, 0)));
    EXPECT_FALSE(xref.IsListedInUse(GAObjectID(3, 65535)));
    EXPECT_EQ(xref.GetTrailer().GetCount(), 2);
    EXPECT_TRUE(xref.GetSecondTrailer().IsValid());
}

}  // namespace
