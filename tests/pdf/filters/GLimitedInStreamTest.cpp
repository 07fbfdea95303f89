#include <gtest/gtest.h>

#include <memory>

#include "FilterTestSupport.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GLimitedInStream.h"

using namespace filtertest;

namespace {

int32_t DrainCode(GInStream& stream, int32_t max, std::string& seen) {
    try {
        seen = Drain(stream, max);
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

TEST(GLimitedInStream, UpToTheLimitPassesBeyondItThrows) {
    const std::string data = Pattern(1000, 3);
    for (int32_t max : {1, 7, 4096}) {
        std::string seen;
        GLimitedInStream exact(std::make_unique<ChoppyInStream>(data, std::vector<int32_t>{5, 300}), 1000);
        EXPECT_EQ(DrainCode(exact, max, seen), 0) << max;
        EXPECT_EQ(seen, data);
        GLimitedInStream tight(std::make_unique<ChoppyInStream>(data, std::vector<int32_t>{5, 300}), 999);
        EXPECT_EQ(DrainCode(tight, max, seen), GExceptionCode::kBufferTooLong) << max;
    }
}

TEST(GLimitedInStream, TheErrorNamesTheLimitAndResetStartsOver) {
    const std::string data = Pattern(100, 5);
    GLimitedInStream stream(std::make_unique<ChoppyInStream>(data, std::vector<int32_t>{60}), 80);
    GBuffer out;
    ASSERT_EQ(stream.Read(out, 60), 60);
    std::unique_ptr<GInStream> clone(stream.Clone());
    try {
        stream.Read(out, 60);
        ADD_FAILURE() << "no error";
    } catch (const GCustomException& e) {
        ASSERT_NE(e.GetCustomText(), nullptr);
        const GBuffer text = e.GetCustomText()->ToBuffer(GEncoding::GetUTF8());
        EXPECT_NE(std::string(text.GetData(), text.GetLength()).find("limit of 80 bytes"), std::string::npos);
    }
    std::string seen;
    EXPECT_EQ(DrainCode(*clone, 10, seen), GExceptionCode::kBufferTooLong);
    stream.Reset();
    ASSERT_EQ(stream.Read(out, 80), 60);
}

}  // namespace
