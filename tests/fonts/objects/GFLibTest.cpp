#include <gtest/gtest.h>

#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFLib.h"
#include "fonts/objects/GFMessages.h"

namespace {

// The program's environment holds one start; more starts only count.
TEST(GFLibTest, CountedStartKeepsTheStack) {
    const int32_t before = GFLib::GetStartCount();
    ASSERT_GE(before, 1);
    auto top = GFParsedStreamManagerStack::GetTop();
    ASSERT_TRUE(GFLib::Initialize());
    EXPECT_EQ(GFLib::GetStartCount(), before + 1);
    EXPECT_EQ(GFParsedStreamManagerStack::GetTop(), top);
    GFLib::Terminate();
    EXPECT_EQ(GFLib::GetStartCount(), before);
    EXPECT_EQ(GFParsedStreamManagerStack::GetDepth(), 1);
}

TEST(GFLibTest, MessageTableIsRegistered) {
    int32_t count = 0;
    const GStringFileManager::StringRow* rows = GFMessage::GetTable(count);
    EXPECT_EQ(count, 104);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_GE(rows[i].id, 700000);
        EXPECT_LE(rows[i].id, 700625);
        if (i > 0) {
            EXPECT_LT(rows[i - 1].id, rows[i].id);
        }
        GString text;
        EXPECT_TRUE(GStringFileManager::TryGetString(rows[i].id, text)) << rows[i].id;
    }
    struct Case {
        GFException exception;
        int32_t code;
        int32_t reported;
        const char* text;
    } cases[] = {
        {GFException(GFMessage::kFormatNotSupported), 700022, 700022, "font format not supported"},
        {GFException(GFMessage::kNotOpenType), 700030, 700030, "font format is not OpenType"},
        {GFException(GFMessage::kInvalidOffSize, 5), 700305, 700305, "invalid offsize (5)"},
        {GFException(GString("Error while parsing TrueType table")), 2450, 0,
         "Error while parsing TrueType table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exception.GetCode(), c.code);
        EXPECT_EQ(c.exception.GetReportedCode(), c.reported);
        EXPECT_EQ(c.exception.GetMessageText(), GString(c.text));
    }
    GLocalizedString version(GFMessage::kUnsupportedVersion);
    version.AddIntArgument(2);
    version.AddIntArgument(1);
    EXPECT_EQ(version.GetText(), GString("CFF version 2.1 is not supported"));
    GLocalizedString labelled(GFMessage::kLabel);
    labelled.AddStringArgument(GString("TopDictIndex/0/Private"));
    labelled.AddMessageArgument(GLocalizedString(GFMessage::kCorruptIndex));
    GFException fromMessage(labelled);
    EXPECT_EQ(fromMessage.GetCode(), 2450);
    EXPECT_EQ(fromMessage.GetReportedCode(), 700306);
    EXPECT_EQ(fromMessage.GetMessageText(), GString("TopDictIndex/0/Private: corrupt INDEX"));
}

}  // namespace
