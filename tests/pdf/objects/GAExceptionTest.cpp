#include <gtest/gtest.h>

#include <string>

#include "PdfTestSupport.h"
#include "base/io/GStringFileManager.h"
#include "pdf/objects/GAException.h"

namespace {

class GAExceptionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GARegisterMessages(); }
};

std::string TextOf(int32_t code) { return pdftest::UTF8Of(GStringFileManager::GetString(code)); }

TEST_F(GAExceptionTest, ClassesCarryTheirCodes) {
    EXPECT_EQ(GAException().GetCode(), 1000001);
    EXPECT_EQ(GAException(1000110).GetCode(), 1000110);
    EXPECT_EQ(GAExWrongObjectType().GetCode(), 1000000);
    EXPECT_EQ(GAExLowLevelNative(1000101).GetCode(), 1000101);
    EXPECT_EQ(GASimpleException(1000200).GetCode(), 1000200);
    EXPECT_EQ(pdftest::UTF8Of(GAExWrongObjectType().GetMessageText()), "Wrong Object Type");
}

TEST_F(GAExceptionTest, MessageTableHoldsEveryBlock) {
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {1000000, "Wrong Object Type"},
        {1000002, "Low Level Acrobat Exception"},
        {1000101, "Direct object has no ID"},
        {1000108, "Corrupt PDF: Cannot find 'xref' during building Xref table"},
        {1000111, "Cannot do an incremental save to a file that has been opened read-only!"},
        {1000129, "Password invalid - does not pass SASLPrep checks"},
        {1000300, "Corrupt PDF: Invalid object (%1, %2) was found at file offset %3"},
        {1000302, "Corrupt PDF: No catalog dictionary was found"},
        {1000412, "Wildcard syntax error"},
        {1000505, "ZIP"},
        {1000510, "Unknown"},
        {1001000, "Unexpected end of input"},
        {1001031, "String with more than 65535 bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.code), c.text) << c.code;
}

TEST_F(GAExceptionTest, BlocksAreComplete) {
    // Every code of the four blocks has a text, none outside them.
    const int32_t blocks[][2] = {{1000000, 1000002}, {1000501, 1000510}, {1001000, 1001031}};
    for (const auto& block : blocks) {
        for (int32_t code = block[0]; code <= block[1]; ++code) {
            GString text;
            EXPECT_TRUE(GStringFileManager::TryGetString(code, text)) << code;
        }
    }
    int32_t lowLevel = 0;
    for (int32_t code = 1000101; code <= 1000412; ++code) {
        GString text;
        if (GStringFileManager::TryGetString(code, text)) ++lowLevel;
    }
    EXPECT_EQ(lowLevel, 47);
    GString none;
    EXPECT_FALSE(GStringFileManager::TryGetString(1001032, none));
}

class RecordingHandler : public GAExceptionHandler {
public:
    void OnException(GAException&) override { last = "exception"; }
    void OnWrongObjectType(GAExWrongObjectType&) override { last = "wrong"; }
    void OnLowLevel(GAExLowLevel&) override { last = "low"; }
    void OnSimpleException(GASimpleException&) override { last = "simple"; }
    std::string last;
};

template <class E>
std::string Dispatch(E thrown) {
    RecordingHandler handler;
    try {
        throw thrown;
    } catch (...) {
        handler.Handle();
    }
    return handler.last;
}

TEST_F(GAExceptionTest, HandlerSortsByClass) {
    EXPECT_EQ(Dispatch(GAExLowLevelNative(1000101)), "low");
    EXPECT_EQ(Dispatch(GAExLowLevel(1000102)), "low");
    EXPECT_EQ(Dispatch(GAExWrongObjectType()), "wrong");
    EXPECT_EQ(Dispatch(GASimpleException(1000200)), "simple");
    EXPECT_EQ(Dispatch(GAException()), "exception");
}

TEST_F(GAExceptionTest, HandlerLetsOtherExceptionsLeave) {
    RecordingHandler handler;
    EXPECT_THROW(
        {
            try {
                throw GSimpleException(2450);
            } catch (...) {
                handler.Handle();
            }
        },
        GSimpleException);
    EXPECT_EQ(handler.last, "");
}

}  // namespace
