#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GHexDecode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GTokenizer.h"

using namespace streamtest;

namespace {

// A stream that lends nothing and delivers at most limit bytes a read.
class TrickleStream : public GInStream {
public:
    TrickleStream(std::string d, int32_t l) : data(std::move(d)), limit(l) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<TrickleStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        const auto n = static_cast<int32_t>(std::min<size_t>({size_t(max), size_t(limit), data.size() - at}));
        if (n <= 0) return -1;
        out.Assign(data.data() + at, n);
        at += static_cast<size_t>(n);
        return n;
    }
    void Reset() override { at = 0; }

private:
    std::string data;
    int32_t limit;
    size_t at = 0;
};

// Steps of a reader that mixes views, reads and steps back.
enum class Step { kView, kRead, kPutBack, kMark, kGotoMark };

// Runs the steps on the stream; each view or read asks for size bytes. The
// bytes delivered are checked against a model of the position, and every
// view is read at once (it is valid until the next call).
void RunSteps(GBufferedInStream& stream, const std::string& data,
              const std::vector<std::pair<Step, int32_t>>& steps, const std::string& label) {
    int64_t position = 0;
    int64_t mark = -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        auto [step, size] = steps[i];
        SCOPED_TRACE(label + " step " + std::to_string(i));
        switch (step) {
            case Step::kView: {
                const char* view = nullptr;
                int32_t n = stream.ReadView(view, size);
                ASSERT_GE(n, 0);
                ASSERT_LE(n, size);
                if (n == 0) {
                    // Nothing lent: a read still delivers, unless at the end.
                    GBuffer out;
                    int32_t got = stream.Read(out, size);
                    if (position == static_cast<int64_t>(data.size())) {
                        EXPECT_EQ(got, -1);
                        break;
                    }
                    ASSERT_GT(got, 0);
                    EXPECT_EQ(Str(out), data.substr(position, got));
                    position += got;
                    break;
                }
                EXPECT_EQ(std::string(view, n), data.substr(position, n));
                position += n;
                break;
            }
            case Step::kRead: {
                GBuffer out;
                int32_t got = stream.Read(out, size);
                if (got < 0) {
                    EXPECT_EQ(position, static_cast<int64_t>(data.size()));
                    break;
                }
                EXPECT_EQ(Str(out), data.substr(position, got));
                position += got;
                break;
            }
            case Step::kPutBack:
                position -= stream.PutBack(size);
                ASSERT_GE(position, 0);
                break;
            case Step::kMark:
                stream.SetMark();
                mark = position;
                break;
            case Step::kGotoMark: {
                int32_t back = stream.GotoMark();
                if (back >= 0) {
                    // As far as the history reaches, never past the mark.
                    position -= back;
                    EXPECT_GE(position, mark);
                }
                mark = -1;
                break;
            }
        }
    }
    // The rest reads as the model says.
    EXPECT_EQ(Drain(stream, 777), data.substr(position));
}

const std::vector<std::pair<Step, int32_t>> kSteps = {
    {Step::kView, 10},     {Step::kRead, 5},     {Step::kView, 3000},   {Step::kPutBack, 40},
    {Step::kView, 100},    {Step::kMark, 0},     {Step::kView, 700},    {Step::kView, 700},
    {Step::kGotoMark, 0},  {Step::kView, 1},     {Step::kRead, 1500},   {Step::kPutBack, 900},
    {Step::kView, 5000},   {Step::kView, 5000},  {Step::kMark, 0},      {Step::kView, 2000},
    {Step::kPutBack, 100}, {Step::kGotoMark, 0}, {Step::kView, 100000},
};

}  // namespace

TEST(GInStreamViewTest, LentBytesFollowTheStreamPosition) {
    const std::string data = Pattern(20000, 5);
    const GBuffer buffer = Bytes(data);
    {
        GMemoryInStream memory(buffer);
        RunSteps(memory, data, kSteps, "memory");
    }
    struct Case {
        int32_t chunk;
        int32_t sourceLimit;
    };
    // Chunks smaller and larger than the steps; sources that lend and ones that trickle.
    const Case cases[] = {{1, 0}, {64, 0}, {1024, 0}, {4096, 0}, {100000, 0}, {1024, 7}, {333, 1000}};
    for (const Case& c : cases) {
        std::unique_ptr<GInStream> source;
        if (c.sourceLimit > 0) {
            source = std::make_unique<TrickleStream>(data, c.sourceLimit);
        } else {
            source = std::make_unique<GMemoryInStream>(buffer);
        }
        GBufferedInStreamDecorator decorator(*source, c.chunk);
        RunSteps(decorator, data, kSteps, "chunk " + std::to_string(c.chunk));
    }
}

TEST(GInStreamViewTest, NothingIsLentAtTheEndOrForNoBytes) {
    const GBuffer buffer = Bytes("abc");
    GMemoryInStream memory(buffer);
    GBufferedInStreamDecorator decorator(memory, 2);
    for (GInStream* s : {static_cast<GInStream*>(&memory), static_cast<GInStream*>(&decorator)}) {
        const char* view = nullptr;
        EXPECT_EQ(s->ReadView(view, 0), 0);
        EXPECT_EQ(s->ReadView(view, -5), 0);
    }
    const char* view = nullptr;
    ASSERT_EQ(decorator.ReadView(view, 10), 2);  // one chunk at a time
    EXPECT_EQ(std::string(view, 2), "ab");
    ASSERT_EQ(decorator.ReadView(view, 10), 1);
    EXPECT_EQ(*view, 'c');
    EXPECT_EQ(decorator.ReadView(view, 10), 0);
    GBuffer out;
    EXPECT_EQ(decorator.Read(out, 10), -1);
    // A stream that lends nothing answers 0 and loses no byte.
    TrickleStream trickle("xyz", 2);
    EXPECT_EQ(trickle.ReadView(view, 10), 0);
    EXPECT_EQ(Drain(trickle), "xyz");
}

// The decoder and the tokenizer read their source's bytes in place: over
// any chain of sources they give what they give over the plain bytes.
TEST(GInStreamViewTest, DecoderAndTokenizerGiveTheSameOverEveryChain) {
    std::string hex;
    const std::string bytes = Pattern(6000, 9);
    static const char* digits = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        hex += digits[b >> 4];
        if (i % 37 == 5) hex += " \n";  // white space, also between the digits of a pair
        hex += digits[b & 15];
    }
    hex += "A>ignored";
    GBuffer expected;
    GHexDecode::DecodeBuffer(Bytes(hex), expected);
    ASSERT_EQ(expected.GetLength(), 6001);

    std::string xref;
    for (int i = 0; i < 400; ++i) xref += std::to_string(1000000 + i * 77) + " 00000 n\r\n";
    GHashMap<GBuffer, int> keywords;
    keywords.Set(GBuffer("n"), 0);
    keywords.Set(GBuffer("f"), 1);
    auto tokens = [&](GTokenizer& t) {
        std::string all;
        while (t.NextToken() != GTokenizer::kEnd)
            all += std::to_string(t.GetTokenKind()) + ":" + Str(t.GetTokenText()) + "|";
        return all + std::to_string(t.GetConsumed());
    };
    const GBuffer xrefBytes = Bytes(xref);
    GTokenizer plain(xrefBytes, keywords, GTokenizer::DefaultDelimiters);
    const std::string expectedTokens = tokens(plain);

    struct Case {
        int32_t chunk;        // 0: no decorator
        int32_t sourceLimit;  // 0: a memory stream
        int32_t readSize;
    };
    const Case cases[] = {{0, 0, 1},        {0, 0, 4096},   {1, 0, 100}, {3, 0, 7},
                          {1000, 0, 65536}, {1024, 5, 333}, {0, 3, 50},  {102400, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chunk) + "/" + std::to_string(c.sourceLimit) + "/" +
                     std::to_string(c.readSize));
        auto chain = [&](const std::string& text) -> std::unique_ptr<GInStream> {
            std::unique_ptr<GInStream> source;
            if (c.sourceLimit > 0) {
                source = std::make_unique<TrickleStream>(text, c.sourceLimit);
            } else {
                source = std::make_unique<GMemoryInStream>(new GBuffer(Bytes(text)));
            }
            if (c.chunk > 0) return std::make_unique<GBufferedInStreamDecorator>(std::move(source), c.chunk);
            return source;
        };
        GHexDecode decoder(chain(hex));
        EXPECT_EQ(Drain(decoder, c.readSize), Str(expected));
        GTokenizer tokenizer(chain(xref), keywords, GTokenizer::DefaultDelimiters);
        EXPECT_EQ(tokens(tokenizer), expectedTokens);
    }
}

namespace {

// A memory stream whose own Read changes what it delivers.
class ShoutingStream : public GMemoryInStream {
public:
    using GMemoryInStream::GMemoryInStream;
    int32_t Read(GBuffer& out, int32_t max) override {
        int32_t n = GMemoryInStream::Read(out, max);
        for (int32_t i = 0; i < n; ++i)
            out.GetWritableData()[i] = static_cast<char>(std::toupper(out.GetData()[i]));
        return n;
    }
};

}  // namespace

// A derived stream is always read through its own Read: nothing lends the
// base's bytes past it.
TEST(GInStreamViewTest, DerivedStreamsAreReadThroughTheirRead) {
    const GBuffer text = Bytes("6a6b6c>");
    ShoutingStream shouting(text);
    const char* view = nullptr;
    EXPECT_EQ(shouting.ReadView(view, 10), 0);
    EXPECT_FALSE(shouting.KeepsLentBytes());
    GBufferedInStreamDecorator decorator(shouting, 3);
    GHexDecode decoder(decorator);
    // The decoder sees "6A6B6C": the same bytes, whatever the case.
    EXPECT_EQ(Drain(decoder), "jkl");
    shouting.Reset();
    GBufferedInStreamDecorator direct(shouting, 4);
    EXPECT_EQ(Drain(direct), "6A6B6C>");
}

// A decorator over a memory stream borrows the stream's bytes for its
// chunks; its clone owns copies, so it outlives the original and its buffer.
TEST(GInStreamViewTest, CloneOfABorrowingDecoratorOwnsItsChunks) {
    const std::string data = Pattern(5000, 3);
    auto* buffer = new GBuffer(Bytes(data));
    auto* memory = new GMemoryInStream(*buffer);
    auto* decorator = new GBufferedInStreamDecorator(*memory, 1000);
    EXPECT_EQ(ReadN(*decorator, 1500), data.substr(0, 1500));
    EXPECT_EQ(decorator->PutBack(700), 700);  // into the previous chunk
    std::unique_ptr<GInStream> clone(decorator->Clone());
    ASSERT_NE(clone, nullptr);
    delete decorator;
    delete memory;
    std::memset(buffer->GetWritableData(), 0, 5000);
    delete buffer;
    EXPECT_EQ(Drain(*clone, 333), data.substr(800));
}
