// The field tag and fixed-text tables: counts, texts, and the spellings that
// differ from their neighbours only in case or punctuation.
#include <gtest/gtest.h>

#include <QSet>
#include <map>
#include <string>

#include "FieldTable.h"

namespace {

using fieldstest::kEntries;
namespace Key = MarloxSupportCommon::FieldKey;
namespace Values = MarloxSupportCommon::FieldValues;

TEST(FieldTablesTest, CountsAndTexts) {
    std::map<std::string, int> counts;
    QSet<const QString*> seen;
    for (const auto& e : kEntries) {
        ++counts[e.table];
        EXPECT_EQ(*e.constant, QString::fromUtf8(e.text));
        EXPECT_FALSE(seen.contains(e.constant)) << e.text;
        seen.insert(e.constant);
    }
    EXPECT_EQ(counts["FieldKey"], 57);
    EXPECT_EQ(counts["FieldValues"], 102);
}

TEST(FieldTablesTest, SpellingsThatDifferByCaseOrPunctuation) {
    EXPECT_EQ(Key::DEPENDENCYVALUE, "Dependencyvalue");
    EXPECT_EQ(Key::DEPENDENCYVALUESUBTYPE, "DependencyValueSubType");
    EXPECT_EQ(Key::SCOPE, "Scope");
    EXPECT_EQ(Key::DATAFIELD_SCOPE, "scope");
    EXPECT_EQ(Key::AUTHORIZED, "authorized");
    EXPECT_EQ(Values::OP_NOTEMPTY, "Not-empty");
    EXPECT_EQ(Values::OP_NOTEQUALS, "Not-equals");
    EXPECT_EQ(Values::OP_DOESNOTMATCH, "Does not match");
    EXPECT_EQ(Values::OP_GREATERTHANOREQUAL, "Greater than or equal");
    EXPECT_EQ(Values::TEXT_AUTOMATIC, "Automatic");
    EXPECT_EQ(Values::KW_AUTOMATIC, "automatic");
    EXPECT_EQ(Values::BOOL_NO, "No");
    EXPECT_EQ(Values::KW_NO, "no");
    // Texts that stand twice are distinct constants.
    EXPECT_EQ(Values::KW_SYSTEMDATA, Values::VALUE_SYSTEMDATA);
    EXPECT_NE(&Values::KW_SYSTEMDATA, &Values::VALUE_SYSTEMDATA);
    EXPECT_EQ(Values::EDITOR_SCRIPTEXP, Values::SCRIPTTYPE_SCRIPTEXP);
    EXPECT_NE(&Values::EDITOR_SCRIPTEXP, &Values::SCRIPTTYPE_SCRIPTEXP);
}

}  // namespace
