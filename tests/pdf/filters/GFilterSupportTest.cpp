#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FilterTestSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GFilterSupport.h"
#include "pdf/filters/GLZWDecode.h"
#include "pdf/filters/GLZWEncode.h"
#include "pdf/filters/GRunLengthDecode.h"
#include "support/ExceptionTestSupport.h"

using namespace filtertest;

TEST(GFilterSupport, AppendFullReadsOnAfterShortReads) {
    ChoppyInStream source(Pattern(100), {1, 2, 3});
    GBuffer out("ab");
    EXPECT_EQ(GFilterSupport::AppendFull(source, out, 50), 50);
    EXPECT_EQ(Str(out), "ab" + Pattern(100).substr(0, 50));
    GBuffer rest;
    EXPECT_EQ(GFilterSupport::AppendFull(source, rest, 1000), 50);
    EXPECT_EQ(GFilterSupport::AppendFull(source, rest, 1000), 0);
}

// A decompression bomb: a few hundred bytes of RunLength data that expand
// to 64 MiB, and LZW data that expands about a hundredfold.
TEST(GFilterSupport, DecodeAllStopsAtItsLimit) {
    std::string bomb;
    for (int i = 0; i < 524288; ++i) bomb.append("\x81\x00", 2);
    bomb += '\x80';
    GBuffer input = Bytes(bomb);
    GMemoryInStream source(input);
    GRunLengthDecode decoder(source);
    GBuffer out;
    try {
        GFilterSupport::DecodeAll(decoder, out, 1 << 20);
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 40290);
        EXPECT_NE(e.GetMessageText().ToBuffer(GEncoding::GetUTF8()).Find(GBuffer("1048576")), -1);
    }
    EXPECT_LE(out.GetLength(), 1 << 20);
    // There is no call without a limit; with one that is large enough, all of it.
    GBuffer none;
    EXPECT_EQ(testsupport::CodeOf([&] { GFilterSupport::DecodeAll(decoder, none, 0); }),
              GExceptionCode::kInvalidParameter);
    GBuffer again;
    EXPECT_EQ(GFilterSupport::DecodeAll(decoder, again, 64 << 20), 64 << 20);

    GBuffer zeros = Bytes(std::string(10 << 20, '\0'));
    GMemoryInStream plain(zeros);
    GLZWEncode encoder(plain);
    GBuffer coded;
    GFilterSupport::DecodeAll(encoder, coded, 1 << 20);
    GMemoryInStream codedSource(coded);
    GLZWDecode lzw(codedSource, true);
    GBuffer limited;
    EXPECT_THROW(GFilterSupport::DecodeAll(lzw, limited, 1 << 20), GException);
}

// The direct form reads the first piece into out itself: the bytes are out's
// own after the source is gone, a longer source appends behind them, and the
// limit holds as in the copying form.
TEST(GFilterSupport, DecodeAllDirectOwnsWhatItReads) {
    const std::string data = Pattern(300000, 7);
    for (int64_t limit : {int64_t{1}, int64_t{99999}, int64_t{102400}, int64_t{300000}, int64_t{1} << 20}) {
        GBuffer out;
        int64_t code = 0;
        {
            GBuffer input = Bytes(data);
            auto source = std::make_unique<GMemoryInStream>(input);
            try {
                EXPECT_EQ(GFilterSupport::DecodeAll(*source, out, limit, true), int64_t{300000});
            } catch (const GException& e) {
                code = e.GetCode();
            }
        }
        if (limit < 300000) {
            EXPECT_EQ(code, 40290) << limit;
            EXPECT_LE(out.GetLength(), limit);
        } else {
            EXPECT_EQ(Str(out), data) << limit;
        }
    }
    // A filled out appends as the copying form does.
    GBuffer input = Bytes("tail");
    GMemoryInStream source(input);
    GBuffer out("head ");
    EXPECT_EQ(GFilterSupport::DecodeAll(source, out, 10, true), 4);
    EXPECT_EQ(Str(out), "head tail");
}
