// The vocabulary tables: their counts, their texts, the exported names that
// do not follow the naming rule, and look-alike texts that stay distinct.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <map>
#include <string>

#include "VocabularyTable.h"

namespace {

using vocabularytest::Entry;
using vocabularytest::kEntries;

// The rule: lower-case letters upper-cased, everything but letters and
// digits dropped.
std::string RuleName(const QString& text) {
    // The upper-casing has to come first, because the pattern would otherwise remove the
    // lower-case letters. "Traffic-data" becomes "TRAFFICDATA", and a text of punctuation only,
    // such as "*::*", becomes empty.
    return text.toUpper().remove(QRegularExpression("[^A-Z0-9]")).toStdString();
}

TEST(VocabularyTest, CountsPerTableAndKind) {
    std::map<std::string, int> counts;
    for (const Entry& e : kEntries) {
        ++counts[e.table];
        if (e.exported) ++counts[std::string(e.table) + " exported"];
        // Only exported constants are held against the rule, so the rule count is a part of the
        // exported count.
        if (e.exported && RuleName(*e.constant) == e.name) ++counts[std::string(e.table) + " rule"];
    }
    // The numbers are exact, so adding or removing a constant means changing them too. For XMLKey,
    // 305 exported names less 164 by the rule leaves 141 irregular ones.
    EXPECT_EQ(counts["XMLKey"], 408);
    EXPECT_EQ(counts["XMLKey exported"], 305);
    EXPECT_EQ(counts["XMLKey rule"], 164);
    EXPECT_EQ(counts["XMLValues"], 199);
    EXPECT_EQ(counts["XMLValues exported"], 193);
    EXPECT_EQ(counts["XMLValues rule"], 75);
}

TEST(VocabularyTest, EveryConstantHoldsItsTextAndIsItsOwnObject) {
    // Addresses are collected, not texts. Several constants may share a text, but two names for
    // one object would be found here.
    QSet<const QString*> seen;
    for (const Entry& e : kEntries) {
        EXPECT_EQ(*e.constant, QString::fromUtf8(e.text)) << e.table << "::" << e.name;
        EXPECT_FALSE(seen.contains(e.constant)) << e.name;
        seen.insert(e.constant);
    }
}

TEST(VocabularyTest, IrregularExportedNames) {
    using namespace MXCore;
    // For these constants the name cannot be worked out from the text: "Error" would give ERROR,
    // not ERROR_, and "bool" would give BOOL, not BOOLEV.
    const std::pair<const QString*, const char*> cases[] = {
        {&XMLKey::ERROR_, "Error"},
        {&XMLValues::BOOLEV, "bool"},
        {&XMLKey::RK_LDAP_DISTINGUICHED_NAME, "DistinguishedName"},
        {&XMLKey::FUNCTIONSJAVASCRIPT, "ScriptFunctions"},
        {&XMLKey::ADVANCEDTUNING, "AdvancedTuningEnabled"},
        {&XMLKey::OPAQUEPROPERTY, "Opaque"},
        {&XMLKey::COMPRESSPASSWORD, "Password"},
        {&XMLKey::EP_SUBCATEGORYSEPARATOR, "*::*"},
        {&XMLValues::PATHEXTERNALRESOURCE, "/:External resource:/"},
        {&XMLValues::STARTOFMONTH, "Start of the month"},
        {&XMLValues::SYSTEMOSMAC, "Mac OS X"},
        {&XMLValues::FORCEDDISCONNECT, "Another Marlox Designer has connected to the Server."},
    };
    for (const auto& [constant, text] : cases) EXPECT_EQ(*constant, QString(text));
    // Names by the rule, from texts with punctuation.
    EXPECT_EQ(XMLKey::TRAFFICDATA, "Traffic-data");
    EXPECT_EQ(XMLValues::DONTEXCLUDENESTEDSUBFOLDERS, "Don't exclude nested subfolders");
    EXPECT_EQ(XMLValues::PATHNOTFOUND, "/:PathNotFound:/");
}

TEST(VocabularyTest, LookAlikesAndSharedTexts) {
    using namespace MXCore;
    // The same name exists in both tables with different texts, so mixing up the tables changes
    // the value.
    EXPECT_NE(XMLValues::CONNECTION, XMLKey::CONNECTION);
    EXPECT_EQ(XMLKey::CONNECTION, "Connection");
    // These two differ only in the case of the first letter, and the comparison is sensitive to
    // it.
    EXPECT_EQ(XMLValues::OBJECT, "object");
    EXPECT_EQ(XMLKey::OBJECT, "Object");
    EXPECT_EQ(XMLKey::SOURCEOBJECT, "Sourceobject");
    EXPECT_EQ(XMLKey::DESTOBJECT, "Destobject");
    // One text under two names: distinct objects that compare equal.
    EXPECT_EQ(XMLValues::FILTER, XMLValues::CONNECTION_FILTER);
    EXPECT_NE(&XMLValues::FILTER, &XMLValues::CONNECTION_FILTER);
    EXPECT_EQ(XMLValues::MOVE, XMLValues::CONNECTION_MOVE);

    int names = 0, types = 0, sundays = 0;
    for (const Entry& e : kEntries) {
        if (std::string(e.table) != "XMLKey") {
            // Adding a comparison counts one for a match and zero otherwise. Entries outside
            // XMLKey are checked for "Sunday" only and then skipped, so the other two counts cover
            // XMLKey alone.
            sundays += *e.constant == "Sunday";
            continue;
        }
        names += *e.constant == "Name";
        types += *e.constant == "Type";
    }
    // Six constants of the table share the text "Name" and five share "Type", so such a text does
    // not identify its constant.
    EXPECT_EQ(names, 6);
    EXPECT_EQ(types, 5);
    EXPECT_EQ(sundays, 0);
}

}  // namespace
