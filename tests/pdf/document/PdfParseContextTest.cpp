// The parse through a context, with the document layer started: an object
// behind its header is numbered, a dictionary before "stream" is a stream
// over the data that follows.

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"
#include "pdf/document/GALib.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/file/PdfParseContext.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectNativeImp.h"
#include "pdf/objects/GAStream.h"

namespace {

class PdfParseContextTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GALib::Initialize()); }
    void TearDown() override { GALib::Terminate(); }
};

GAObject ParseText(PdfParseContext& context, const std::string& text) {
    GBuffer bytes(text.data(), static_cast<int32_t>(text.size()));
    GMemoryInStream input(bytes);
    return PdfObjectParser::Parse(context, &input);
}

// The object as the file writer puts it down.
std::string Written(const GAObject& object) {
    GBuffer out;
    GMemoryOutStream stream(out);
    GAObjectNativeImp::From(object.GetImp())->WriteObject(stream, nullptr, nullptr);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

std::string RawData(const GAObject& object) {
    std::unique_ptr<GInStream> data = GAStream(object).GetInStream(false);
    GBuffer all;
    GBuffer piece;
    while (data->Read(piece, 4096) > 0) all += piece;
    return std::string(all.GetData(), static_cast<size_t>(all.GetLength()));
}

}  // namespace

TEST_F(PdfParseContextTest, AnObjectBehindItsHeaderIsNumbered) {
    PdfParseContext context;
    const GAObject page = ParseText(context, "12 0 obj << /Type /Page /Parent 3 0 R >> endobj");
    ASSERT_EQ(page.GetType(), kGADictType);
    EXPECT_TRUE(page.IsIndirect());
    EXPECT_EQ(page.GetObjectNumber(), 12);
    EXPECT_EQ(page.GetGenerationNumber(), 0);
    EXPECT_EQ(Written(page), "\r12 0 obj\r<< /Type /Page /Parent 3 0 R\r>>\rendobj");
    const GAObject second = ParseText(context, "7 2 obj 42");
    EXPECT_EQ(second.GetObjectNumber(), 7);
    EXPECT_EQ(second.GetGenerationNumber(), 2);
    // Without a header, and for a null one, nothing is numbered.
    EXPECT_FALSE(ParseText(context, "<< /A 1 >>").IsIndirect());
    EXPECT_EQ(ParseText(context, "5 0 obj null endobj").GetType(), kGANullType);
}

TEST_F(PdfParseContextTest, ADictionaryBeforeStreamIsAStreamOverTheFollowingBytes) {
    PdfParseContext context;
    const GAObject direct = ParseText(context, "<< /Length 5 >> stream\r\nhello\r\nendstream");
    ASSERT_EQ(direct.GetType(), kGAStreamType);
    EXPECT_EQ(GAStream(direct).GetDict().GetCount(), 1);
    EXPECT_EQ(RawData(direct), "hello");
    // The window outlives the input it was cut from.
    const GAObject numbered = ParseText(context, "3 0 obj << /Length 2 >> stream\nab\nendstream endobj");
    ASSERT_EQ(numbered.GetType(), kGAStreamType);
    EXPECT_EQ(numbered.GetObjectNumber(), 3);
    EXPECT_EQ(RawData(numbered), "ab");
    EXPECT_EQ(Written(numbered), "\r3 0 obj\r<< /Length 2\r>>\rstream\nab\rendstream\rendobj");
    EXPECT_EQ(context.input, nullptr);
}

TEST_F(PdfParseContextTest, ConcurrentParsesMakeStreamsOfTheirOwnInput) {
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::string> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            PdfParseContext context;
            const std::string data = "thread" + std::to_string(t);
            const std::string text = std::to_string(t + 1) + " 0 obj << /Length " +
                                     std::to_string(data.size()) + " >> stream\n" + data +
                                     "\nendstream endobj";
            start.arrive_and_wait();
            for (int i = 0; i < 200; ++i) {
                const GAObject stream = ParseText(context, text);
                if (stream.GetType() != kGAStreamType || stream.GetObjectNumber() != t + 1) return;
                got[t] = RawData(stream);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], "thread" + std::to_string(t));
}
