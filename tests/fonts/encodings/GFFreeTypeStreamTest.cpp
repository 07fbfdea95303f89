#include <ft2build.h>

#include "fonts/encodings/GFFreeTypeStream.h"
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GFileInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/encodings/GFFreeTypeStreamAdapter.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "support/FontTestSupport.h"

namespace {

std::string ReadAll(GInStream& stream, int32_t piece) {
    std::string bytes;
    GBuffer out;
    for (int32_t got; (got = stream.Read(out, piece)) > 0;) bytes.append(out.GetData(), got);
    return bytes;
}

std::unique_ptr<GBuffer> Bytes(const std::string& s) {
    return std::make_unique<GBuffer>(s.data(), static_cast<int>(s.size()));
}

struct RecordKind {
    const char* name;
    std::function<GFFreeTypeStream(const std::string& path, GFMemoryInStream& memory)> make;
};

const RecordKind kRecords[] = {
    {"memory",
     [](const std::string& path, GFMemoryInStream&) {
         GFileInStream file(GPathName(path.c_str()));
         return GFFreeTypeStreams::MakeMemoryStream(file);
     }},
    {"over-memory", [](const std::string&,
                       GFMemoryInStream& memory) { return GFFreeTypeStreams::MakeStreamOverMemory(memory); }},
    {"callback",
     [](const std::string& path, GFMemoryInStream&) {
         GFileInStream file(GPathName(path.c_str()));
         return GFFreeTypeStreams::MakeCallbackStream(file);
     }},
    {"callback made memory",
     [](const std::string& path, GFMemoryInStream&) {
         GFileInStream file(GPathName(path.c_str()));
         GFFreeTypeStream record = GFFreeTypeStreams::MakeCallbackStream(file);
         EXPECT_TRUE(GFFreeTypeStreams::MakeStreamInMemory(record.get()));
         EXPECT_EQ(record->read, nullptr);
         return record;
     }},
};

// Each record opens the face, and the adapter over the opened face's record
// reads back exactly the file's bytes, in small and large pieces.
TEST(GFFreeTypeStreamTest, RecordsOpenFacesAndReadBack) {
    const std::string fonts[] = {fonttest::kDejaVuSans, fonttest::kUrwOpenType + "NimbusSans-Regular.otf",
                                 fonttest::kUrwPfb + "NimbusSans-Regular.pfb"};
    for (const std::string& path : fonts) {
        FONTTEST_REQUIRE_FONT(path);
        const std::string file = fonttest::ReadBytes(path);
        for (const RecordKind& kind : kRecords) {
            SCOPED_TRACE(path + " " + kind.name);
            GFMemoryInStream memory(Bytes(file));
            GFFreeTypeStream record = kind.make(path, memory);
            ASSERT_EQ(record->size, file.size());
            std::unique_ptr<GFFreeTypeFace> face = GFFreeTypeFace::Open(std::move(record), 0);
            ASSERT_NE(face->Get(), nullptr);
            EXPECT_GT(face->Get()->num_glyphs, 100);
            GFFreeTypeStreamAdapter adapter(face->Get()->stream, nullptr);
            EXPECT_TRUE(ReadAll(adapter, 4093) == file);
            adapter.Reset();
            std::unique_ptr<GInStream> clone = adapter.Clone();
            EXPECT_TRUE(ReadAll(*clone, 1 << 20) == file);
        }
    }
}

// A failed open frees the record (its close included) and throws FreeType's
// error.
TEST(GFFreeTypeStreamTest, FailedOpenThrowsTheFreeTypeError) {
    GFMemoryInStream memory(Bytes(std::string(4000, 'x')));
    try {
        GFFreeTypeFace::Open(GFFreeTypeStreams::MakeStreamOverMemory(memory), 0);
        FAIL() << "opened";
    } catch (const GFFreeTypeException& e) {
        EXPECT_EQ(e.GetErrorCode(), FT_Err_Unknown_File_Format);
        EXPECT_EQ(e.GetCode(), 2450);
        EXPECT_EQ(e.GetReportedCode(), 700002);
    }
}

TEST(GFFreeTypeStreamTest, ExceptionTexts) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {2, "freetype internal error 2, unknown file format"},
        {0x40, "freetype internal error 64, out of memory"},
        {0, "freetype internal error 0, no error"},
        {999, "freetype internal error 999"},
        {-1, "freetype internal error -1"},
    };
    for (const Case& c : cases) {
        GFFreeTypeException e(c.code);
        EXPECT_EQ(e.GetMessageText(), GString(c.text)) << c.code;
        EXPECT_EQ(e.GetErrorCode(), c.code);
    }
}

// The adapter over a memory record of 100 bytes.
TEST(GFFreeTypeStreamTest, AdapterReadsBoundedByTheRecord) {
    std::string bytes(100, '\0');
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<char>(i);
    GFMemoryInStream memory(Bytes(bytes));
    GFFreeTypeStreamAdapter adapter(GFFreeTypeStreams::MakeStreamOverMemory(memory));
    GBuffer out;
    EXPECT_EQ(adapter.Read(out, 0), 0);
    EXPECT_EQ(adapter.Skip(90), 90);
    EXPECT_EQ(adapter.Read(out, 50), 10);
    EXPECT_EQ(std::string(out.GetData(), 10), bytes.substr(90));
    EXPECT_EQ(adapter.Read(out, 50), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(adapter.Skip(5), 0);
    // A clone outlives the adapter it came from: the record is shared.
    adapter.Reset();
    std::unique_ptr<GInStream> clone = adapter.Clone();
    { GFFreeTypeStreamAdapter dropped(std::move(adapter)); }
    EXPECT_EQ(ReadAll(*clone, 7), bytes);
    EXPECT_THROW(GFFreeTypeStreamAdapter(nullptr, nullptr), GFException);
}

TEST(GFFreeTypeStreamTest, StreamInMemoryRefusesWhatCannotBeRead) {
    EXPECT_FALSE(GFFreeTypeStreams::MakeStreamInMemory(nullptr));
    GFMemoryInStream empty(Bytes(""));
    GFFreeTypeStream callback = GFFreeTypeStreams::MakeCallbackStream(empty);
    EXPECT_FALSE(GFFreeTypeStreams::MakeStreamInMemory(callback.get()));
    EXPECT_NE(callback->read, nullptr);
    GFMemoryInStream some(Bytes("abc"));
    GFFreeTypeStream memory = GFFreeTypeStreams::MakeStreamOverMemory(some);
    EXPECT_TRUE(GFFreeTypeStreams::MakeStreamInMemory(memory.get()));
    GFFreeTypeStream none = GFFreeTypeStreams::MakeStreamOverMemory(empty);
    EXPECT_FALSE(GFFreeTypeStreams::MakeStreamInMemory(none.get()));
}

TEST(GFMemoryInStreamTest, ReadsPutsBackAndMarks) {
    GFMemoryInStream stream(Bytes("0123456789"));
    GBuffer out;
    EXPECT_EQ(stream.Read(out, 0), -1);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(stream.PutBack(10), 4);
    stream.Skip(3);
    stream.SetMark();
    stream.Skip(4);
    EXPECT_EQ(stream.GotoMark(), 4);
    EXPECT_EQ(stream.GotoMark(), -1);
    std::unique_ptr<GInStream> clone = stream.Clone();
    EXPECT_NE(dynamic_cast<GFMemoryInStream*>(clone.get()), nullptr);
    EXPECT_EQ(ReadAll(*clone, 3), "3456789");
    EXPECT_EQ(stream.Read(out, 2), 2);
    EXPECT_EQ(std::string(out.GetData(), 2), "34");
    EXPECT_EQ(std::string(stream.GetData(), stream.GetLength()), "0123456789");
}

}  // namespace
