#include <gtest/gtest.h>

#include <set>

#include "base/core/GExceptionContext.h"
#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/engine/GOLib.h"
#include "pdf/processing/GOMessageTable.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GOMessageTableTest : public PdfDocTest {
protected:
    GOMessageTableTest() : PdfDocTest("vandrel-messages") {}
};

TEST_F(GOMessageTableTest, TheEnginesStartRegistersEveryText) {
    EXPECT_EQ(GStringFileManager::GetString(1121015), GString("Could not generate content"));
    EXPECT_EQ(GStringFileManager::GetString(1100100), GString("Unterminated string"));
    EXPECT_EQ(GStringFileManager::GetString(1114007), GString("Could not convert %1 to %2"));
    EXPECT_EQ(GStringFileManager::GetString(1116020), GString("Could not set bits per component"));
    EXPECT_EQ(GStringFileManager::GetString(1117003), GString("Could not set shading color space"));
    EXPECT_EQ(GStringFileManager::GetString(1122500),
              GString("Create location stack failed: non property content used"));

    // One lexer text, the model's 140, the two the resources throw and the
    // text objects' refused font change beside them: all distinct, each
    // registered in English as it stands.
    EXPECT_EQ(GOLexerMessageRows().size(), 1u);
    EXPECT_EQ(GOMessageRows().size(), 143u);
    std::set<int32_t> ids;
    for (const std::span<const GStringFileManager::StringRow> rows :
         {GOLexerMessageRows(), GOMessageRows()}) {
        for (const GStringFileManager::StringRow& row : rows) {
            SCOPED_TRACE(row.id);
            EXPECT_TRUE(ids.insert(row.id).second);
            EXPECT_NE(row.id, -1);
            GString text;
            EXPECT_TRUE(GStringFileManager::FindString(GString("enUS"), row.id, text));
            EXPECT_EQ(text, GString(row.text));
        }
    }
    EXPECT_EQ(ids.size(), 144u);
    EXPECT_EQ(*ids.begin(), 1100100);
    EXPECT_EQ(*ids.rbegin(), 1122500);
}

TEST_F(GOMessageTableTest, AnExceptionCarriesItsCodeWhateverTheTableHolds) {
    const GOSimpleException known(GOExceptionCode::kInvalidFunction);
    EXPECT_EQ(known.GetCode(), 1122001);
    EXPECT_EQ(known.GetMessageText(), GString("Invalid function object"));
    EXPECT_FALSE(known.HasContext());
    EXPECT_EQ(known.GetFullMessageText(), known.GetMessageText());
    {
        GExceptionContextStringIDScope context(1121015);
        const GOSimpleException inContext(GOExceptionCode::kInvalidFunction);
        EXPECT_TRUE(inContext.HasContext());
        EXPECT_EQ(inContext.GetFullMessageText(),
                  GString("Could not generate content: Invalid function object"));
    }
    // An id no table holds: the manager's default text, and the code stays.
    const GOSimpleException unknown(1121999);
    EXPECT_EQ(unknown.GetCode(), 1121999);
    EXPECT_EQ(unknown.GetMessageText(), GStringFileManager::GetString(1121999));
    GString none;
    EXPECT_FALSE(GStringFileManager::TryGetString(1121999, none));
}

}  // namespace
