/*
 * Checks how objects are loaded from a PDF through a cross-reference table, both from their own
 * offsets and out of object streams. The tests build file texts in memory, fill the table by hand,
 * often with wrong entries, and hand it to a loader. Offsets in the table must match the texts
 * byte for byte, except where a mismatch is the point of the test. Failures show up either as an
 * exception code from a single load or as an entry in the list that LoadAll fills.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/GANativeComprObjStream.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANumber.h"
#include "support/ExceptionTestSupport.h"

namespace {

using testsupport::CodeOf;
using vandrelfuzz::MemoryPDFFile;

// The wrapper lets a parser read a run of objects as one array: "1 2" becomes 2 bytes in front, 3
// of data, 2 behind and a closing NUL, 8 in all. Reading byte by byte crosses each of those
// borders.
TEST(GANativeComprObjStreamTest, WrapsTheObjectsInAnArray) {
    GBuffer data("1 2");
    GANativeComprObjStream stream(std::make_unique<GMemoryInStream>(data));
    std::string seen;
    GBuffer out;
    while (stream.Read(out, 1) > 0) seen.append(out.GetData(), static_cast<size_t>(out.GetLength()));
    // The explicit length keeps the closing NUL in the expected string, which would otherwise end
    // before it.
    EXPECT_EQ(seen, std::string("[ 1 2 ]\0", 8));
    // The end is reported as -1, and Reset starts again from the opening bracket.
    EXPECT_EQ(stream.Read(out, 1), -1);
    stream.Reset();
    EXPECT_EQ(stream.Read(out, 100), 8);
    EXPECT_EQ(std::string(out.GetData(), 8), std::string("[ 1 2 ]\0", 8));
}

// Object 9 is an uncompressed object stream holding objects 1, 2 and 3
// (numbers, 11 to 13); the table is filled by hand.
struct Fixture {
    // Header and objects are joined into one stream body. A first below zero stands for the
    // header's own length, so "1 0 2 3 3 6 " gives /First 12. /N is fixed at 3 whatever the header
    // holds.
    explicit Fixture(const std::string& header, const std::string& objects, int32_t first = -1) {
        std::string data = header + objects;
        int32_t f = first >= 0 ? first : static_cast<int32_t>(header.size());
        content = "%PDF-1.5\n9 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(f) + " /Length " +
                  std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        file = std::make_unique<MemoryPDFFile>(content);
        xref = std::make_unique<GAXRefOriginal>(file.get());
        // The version line is 9 bytes long, so object 9 begins at offset 9.
        xref->AddEntry(9, 0, 9, true, false, false);
        for (uint32_t n : {1u, 2u, 3u}) xref->AddEntry(n, 0, 9, true, true, true);
        xref->BuildFreeList();
        loader = std::make_unique<GAObjectLoader>(*xref, nullptr);
    }
    int64_t Value(uint32_t n) { return GANumber(loader->Load(GAObjectID(n, 0))).GetInt64(); }

    // Members are destroyed in reverse order: loader goes before the table it was given, and the
    // table before the file it points to.
    std::string content;
    std::unique_ptr<MemoryPDFFile> file;
    std::unique_ptr<GAXRefOriginal> xref;
    std::unique_ptr<GAObjectLoader> loader;
};

TEST(GAObjectLoaderTest, LoadsAWholeObjectStream) {
    // The header pairs read: object 1 at 0, object 2 at 3, object 3 at 6, counted from /First.
    Fixture f("1 0 2 3 3 6 ", "11 12 13");
    EXPECT_EQ(f.Value(2), 12);
    // The neighbours came with it.
    EXPECT_EQ(f.loader->GetLoadedCount(), 3 + 1);
    // Four loaded objects are the three numbers and the stream object 9 itself.
    EXPECT_EQ(f.Value(1), 11);
    EXPECT_EQ(f.Value(3), 13);
}

TEST(GAObjectLoaderTest, PositionsCountNotTheHeaderOffsets) {
    // The offsets 97 to 99 lie far outside the 8 bytes of data, yet object 3 is found, because it
    // is the third pair and so the third value in the sequence.
    Fixture f("1 99 2 98 3 97 ", "11 12 13");
    EXPECT_EQ(f.Value(3), 13);
}

TEST(GAObjectLoaderTest, ObjectsRedefinedLaterAreDropped) {
    Fixture f("1 0 2 3 3 6 ", "11 12 13");
    // A newer revision moved object 2 out of the stream, to a bad place.
    GAXRefOriginal newer(f.file.get());
    // Offset 0 holds the version line and not an object, so a direct load of object 2 can only
    // fail.
    newer.AddEntry(2, 0, 0, true, false, false);
    newer.AddEntry(9, 0, 9, true, false, false);
    for (uint32_t n : {1u, 3u}) newer.AddEntry(n, 0, 9, true, true, true);
    GAObjectLoader loader(newer, nullptr);
    // Loading the stream first matters: if its copy of object 2 were kept, the load at the end
    // would return 12 instead of failing. The count of 3 is objects 1, 3 and 9.
    loader.LoadObjectStream(GAObjectID(9, 0));
    EXPECT_EQ(GANumber(loader.Load(GAObjectID(3, 0))).GetInt64(), 13);
    EXPECT_EQ(loader.GetLoadedCount(), 3);
    EXPECT_EQ(CodeOf([&] { loader.Load(GAObjectID(2, 0)); }), GAExceptionCode::kParserError);
}

TEST(GAObjectLoaderTest, FallsBackToTheHeaderOffset) {
    // The data does not parse as one sequence, the wanted object does.
    Fixture f("1 0 2 3 3 7 ", "11 12 ) 13");
    // The stray parenthesis breaks the array parse for the stream as a whole. Object 3 is then
    // read on its own from offset 7, the blank in front of 13.
    EXPECT_EQ(CodeOf([&] { f.loader->LoadObjectStream(GAObjectID(9, 0)); }), GAExceptionCode::kParserError);
    EXPECT_EQ(f.Value(3), 13);
    // An offset of -1 leaves the fallback nowhere to read from, so object 2 fails though its value
    // is there.
    Fixture minus("1 0 2 -1 3 7 ", "11 12 ) 13");
    EXPECT_EQ(CodeOf([&] { minus.Value(2); }), GAExceptionCode::kParserError);
    // A header shorter than N.
    Fixture shortHeader("1 0", "", 3);
    EXPECT_EQ(CodeOf([&] { shortHeader.Value(1); }), GAExceptionCode::kParserError);
}

// The number found at an offset must be the one asked for. Object 2 is listed at 9, where object 1
// stands, so it is refused and not loaded with the value 5.
TEST(GAObjectLoaderTest, ObjectsMustBeWhereTheTableSays) {
    std::string content = "%PDF-1.4\n1 0 obj 5 endobj 2 0 obj 6 endobj";
    MemoryPDFFile file(content);
    GAXRefOriginal xref(&file);
    xref.AddEntry(1, 0, 9, true, false, false);
    xref.AddEntry(2, 0, 9, true, false, false);
    xref.AddEntry(3, 0, 9, false, false, false);
    GAObjectLoader loader(xref, nullptr);
    EXPECT_EQ(GANumber(loader.Load(GAObjectID(1, 0))).GetInt64(), 5);
    EXPECT_EQ(CodeOf([&] { loader.Load(GAObjectID(2, 0)); }), GAExceptionCode::kParserError);
    // An entry not in use gives an invalid object without an exception, and LoadAll does not list
    // it as failed.
    EXPECT_FALSE(loader.Load(GAObjectID(3, 0)).IsValid());
    GArray<GAObjectID> failed;
    // The result counts object 1 although it was loaded before.
    EXPECT_EQ(loader.LoadAll(failed), 1);
    ASSERT_EQ(failed.GetCount(), 1);
    EXPECT_EQ(failed[0], GAObjectID(2, 0));
}

// A null that stands in the file is a valid object of null type, which a caller must be able to
// tell from the invalid object a free entry gives.
TEST(GAObjectLoaderTest, AnIndirectNullLoads) {
    std::string content = "%PDF-1.4\n1 0 obj null endobj 2 0 obj\nnull\nendobj 3 0 obj null endobj";
    MemoryPDFFile file(content);
    GAXRefOriginal xref(&file);
    xref.AddEntry(1, 0, 9, true, false, false);
    // Object 1 takes 20 bytes from 9 to 29, and object 2 another 20 up to 49.
    xref.AddEntry(2, 0, 29, true, false, false);
    // The table names object 4 where object 3 stands.
    xref.AddEntry(4, 0, 49, true, false, false);
    GAObjectLoader loader(xref, nullptr);
    for (uint32_t n : {1u, 2u}) {
        GAObject object = loader.Load(GAObjectID(n, 0));
        ASSERT_TRUE(object.IsValid()) << n;
        EXPECT_EQ(object.GetType(), kGANullType) << n;
    }
    EXPECT_EQ(CodeOf([&] { loader.Load(GAObjectID(4, 0)); }), GAExceptionCode::kParserError);
    GArray<GAObjectID> failed;
    EXPECT_EQ(loader.LoadAll(failed), 2);
    EXPECT_EQ(failed.GetCount(), 1);
}

// Object 9 is an object stream under Flate twice holding object 1, the
// string (x), then spaces up to size decoded bytes; object 2 lies outside.
std::string ObjectStreamOf(int64_t size) {
    // The header "1 0 " is 4 bytes, matching /First 4. The size includes it, so size is the whole
    // decoded length.
    std::string data = "1 0 (x)";
    data.resize(static_cast<size_t>(size), ' ');
    // Each pass encodes the output of the one before; data is moved to plain first because it then
    // collects the new output. The long run of spaces shrinks again in the second pass, which
    // keeps the file small next to its decoded size.
    for (int pass = 0; pass < 2; ++pass) {
        GBuffer plain(data.data(), static_cast<int>(data.size()));
        GMemoryInStream source(plain);
        GFlateEncode encoder(source, 9);
        GBuffer chunk;
        data.clear();
        while (encoder.Read(chunk, 1 << 20) > 0)
            data.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
    }
    return "%PDF-1.5\n9 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter [/FlateDecode /FlateDecode] /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n2 0 obj 7 endobj\n";
}

TEST(GAObjectLoaderTest, ObjectStreamsHaveAMostDecodedSize) {
    // The limit itself is still allowed, and one byte more is refused.
    for (int64_t excess : {0, 1}) {
        const std::string content = ObjectStreamOf(GANativeComprObjStream::kMaxDecodedBytes + excess);
        MemoryPDFFile file(content);
        GAXRefOriginal xref(&file);
        xref.AddEntry(9, 0, 9, true, false, false);
        xref.AddEntry(1, 0, 9, true, true, true);
        // Searching from the end finds object 2, which comes last, whatever bytes the compressed
        // data contains.
        xref.AddEntry(2, 0, static_cast<int64_t>(content.rfind("2 0 obj")), true, false, false);
        xref.BuildFreeList();
        GAObjectLoader loader(xref, nullptr);
        if (excess == 0) {
            EXPECT_EQ(loader.Load(GAObjectID(1, 0)).GetType(), kGAStringType);
            continue;
        }
        // A clear error for the stream and its objects; the rest loads.
        GArray<GAObjectID> failed;
        // The two loaded objects are 2 and the stream object 9: the size counts only when the
        // contents are decoded for object 1.
        EXPECT_EQ(loader.LoadAll(failed), 2);
        ASSERT_EQ(failed.GetCount(), 1);
        EXPECT_EQ(failed[0], GAObjectID(1, 0));
        EXPECT_EQ(CodeOf([&] { loader.Load(GAObjectID(1, 0)); }), GExceptionCode::kBufferTooLong);
        EXPECT_EQ(CodeOf([&] { loader.LoadObjectStream(GAObjectID(9, 0)); }), GExceptionCode::kBufferTooLong);
        EXPECT_EQ(GANumber(loader.Load(GAObjectID(2, 0))).GetInt64(), 7);
    }
}

// Objects that stand at the offsets of their texts in content.
struct TableFile {
    // The members are set up in the order they are declared, so content and file exist before xref
    // gets the address of file.
    explicit TableFile(std::string text) : content(std::move(text)), file(content), xref(&file) {}
    // The first match counts, and "1 0 obj" would also be found inside "11 0 obj", so a text must
    // not occur earlier in the content. A failed assertion leaves only this method; the test goes
    // on.
    void Add(uint32_t number, uint16_t generation, const std::string& at) {
        const size_t offset = content.find(at);
        ASSERT_NE(offset, std::string::npos) << at;
        xref.AddEntry(number, generation, static_cast<int64_t>(offset), true, false, false);
    }

    std::string content;
    MemoryPDFFile file;
    GAXRefOriginal xref;
};

TEST(GAObjectLoaderTest, ObjectsShareOnlyScalarsThatCannotChange) {
    TableFile t(
        "%PDF-1.4\n1 0 obj << /Type /Page /N 7 /R 5 0 R /B true /S (x) /A [1] /Big 99999 >> endobj\n"
        "3 0 obj [9223372036854775807 -9223372036854775808 -65 -64 4095 4096] endobj\n"
        "2 0 obj << /Type /Page /N 7 /R 5 0 R /B true /S (x) /A [1] /Big 99999 >> endobj\n");
    t.Add(1, 0, "1 0 obj");
    t.Add(2, 0, "2 0 obj");
    t.Add(3, 0, "3 0 obj");
    GAObjectLoader loader(t.xref, nullptr);
    // Integers at and past the ends of the shared range and of 64 bits.
    GAArray ends(loader.Load(GAObjectID(3, 0)));
    // Both sides are compared as doubles, in which INT64_MAX becomes 9223372036854775808 and
    // INT64_MIN stays exact.
    const int64_t values[] = {INT64_MAX, INT64_MIN, -65, -64, 4095, 4096};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(GANumber(ends.Get(i)).GetValue(), static_cast<double>(values[i])) << i;
    GADict one(loader.Load(GAObjectID(1, 0)));
    GADict two(loader.Load(GAObjectID(2, 0)));
    // Names, small integers, references and booleans may be one object in both dictionaries.
    // Strings and arrays can be changed in place, so each dictionary needs its own.
    for (const char* key : {"Type", "N", "R", "B"}) EXPECT_TRUE(one.Get(key).IsSame(two.Get(key))) << key;
    for (const char* key : {"S", "A", "Big"}) EXPECT_FALSE(one.Get(key).IsSame(two.Get(key))) << key;
    // A change to one container leaves the other as it was.
    one.Put("N", one.Get("Big"));
    GAArray(one.Get("A")).Put(0, one.Get("Big"));
    EXPECT_EQ(GANumber(one.Get("N")).GetInt64(), 99999);
    EXPECT_EQ(GANumber(two.Get("N")).GetInt64(), 7);
    EXPECT_EQ(GANumber(GAArray(two.Get("A")).Get(0)).GetInt64(), 1);
    // A second load returns the same object, with the changes made to it, and does not parse the
    // file again.
    EXPECT_TRUE(loader.Load(GAObjectID(1, 0)).IsSame(one));
}

TEST(GAObjectLoaderTest, KeepsEveryNumberAndGeneration) {
    // Object 5000000 lies far past the table's entries, object 2 is in use
    // under two generations, objects 4 and 3 fail, reported in number order.
    TableFile t(
        "%PDF-1.4\n4 0 obj ) endobj\n5000000 0 obj 90 endobj\n2 0 obj 20 endobj\n2 1 obj 21 endobj\n"
        "3 0 obj ) endobj\n1 0 obj 10 endobj\n");
    // The objects stand in the file out of number order, 4 first and 1 last, so the order of the
    // failures below cannot come from their offsets.
    for (uint32_t n : {1u, 2u, 3u, 4u, 5000000u}) t.Add(n, 0, std::to_string(n) + " 0 obj");
    t.Add(2, 1, "2 1 obj");
    GAObjectLoader loader(t.xref, nullptr);
    GArray<GAObjectID> failed;
    EXPECT_EQ(loader.LoadAll(failed), 4);
    ASSERT_EQ(failed.GetCount(), 2);
    EXPECT_EQ(failed[0], GAObjectID(3, 0));
    EXPECT_EQ(failed[1], GAObjectID(4, 0));
    // The four are 1 0, 2 0, 2 1 and 5000000 0. The count stays at 4 after the loop, since loading
    // again adds nothing.
    EXPECT_EQ(loader.GetLoadedCount(), 4);
    const struct {
        uint32_t number;
        uint16_t generation;
        int64_t value;
    } cases[] = {{1, 0, 10}, {2, 0, 20}, {2, 1, 21}, {5000000, 0, 90}};
    for (const auto& c : cases) {
        GAObject object = loader.Load(GAObjectID(c.number, c.generation));
        EXPECT_EQ(GANumber(object).GetInt64(), c.value) << c.number << " " << c.generation;
        EXPECT_TRUE(loader.Load(GAObjectID(c.number, c.generation)).IsSame(object));
    }
    EXPECT_EQ(loader.GetLoadedCount(), 4);
}

}  // namespace
