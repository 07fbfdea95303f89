#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GStringFileManager.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string TextOf(const GLocalizedString& message) { return UTF8Of(message.GetText()); }

// Ids of this test's own texts.
constexpr int32_t kGreeting = 981001;  // English and German
constexpr int32_t kEnglishOnly = 981002;
constexpr int32_t kTemplate = 981003;  // "%2 of %1"
constexpr int32_t kNowhere = 981099;   // no text in any table

class GLocalizedStringTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const GStringFileManager::StringRow english[] = {
            {kGreeting, "Hello"}, {kEnglishOnly, "Only in English"}, {kTemplate, "%2 of %1"}};
        GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", english, 3, false);
        const GStringFileManager::StringRow german[] = {{kGreeting, "Hallo"}, {kTemplate, "%2 von %1"}};
        GStringFileManager::RegisterStrings("deDE", "WinAnsiEncoding", german, 2, false);
    }
    void TearDown() override { GStringFileManager::SetCurrentLanguage(GString("enUS")); }
};

TEST_F(GLocalizedStringTest, EmptyAndLiteral) {
    GLocalizedString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(TextOf(empty), "");
    GLocalizedString literal(GString("plain text"));
    EXPECT_FALSE(literal.IsEmpty());
    EXPECT_EQ(TextOf(literal), "plain text");
    // Arguments do not make a message non-empty.
    empty.AddIntArgument(3);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(GLocalizedStringTest, ArgumentsFillPlaceholdersInOrder) {
    GLocalizedString message(GString("%1|%2|%3|%4|%9"));
    message.AddStringArgument(GString("text"));
    message.AddIntArgument(-42);
    message.AddStringIDArgument(kGreeting);
    GLocalizedString nested(kTemplate);
    nested.AddIntArgument(10);
    nested.AddIntArgument(3);
    message.AddMessageArgument(nested);
    EXPECT_EQ(TextOf(message), "text|-42|Hello|3 of 10|%9");
    EXPECT_EQ(message.GetArgumentCount(), 4);
    EXPECT_EQ(message.GetArgumentKind(3), GLocalizedString::kMessage);

    // A string id without a text gives an empty argument, not a failure.
    GLocalizedString missingArgument(GString("[%1]"));
    missingArgument.AddStringIDArgument(kNowhere);
    EXPECT_EQ(TextOf(missingArgument), "[]");
}

TEST_F(GLocalizedStringTest, ResolvesInCurrentLanguageWithEnglishFallback) {
    ASSERT_TRUE(GStringFileManager::SetCurrentLanguage(GString("deDE")));
    EXPECT_EQ(TextOf(GLocalizedString(kGreeting)), "Hallo");
    EXPECT_EQ(TextOf(GLocalizedString(kEnglishOnly)), "Only in English");

    GString out;
    EXPECT_FALSE(GLocalizedString(kEnglishOnly).Resolve(GString("deDE"), out));
    EXPECT_TRUE(out.IsEmpty());

    // Arguments resolve in the language the whole message resolves in.
    GLocalizedString message(kTemplate);
    message.AddStringIDArgument(kGreeting);
    message.AddStringIDArgument(kGreeting);
    EXPECT_EQ(TextOf(message), "Hallo von Hallo");
    ASSERT_TRUE(message.Resolve(GString("enUS"), out));
    EXPECT_EQ(UTF8Of(out), "Hello of Hello");
}

TEST_F(GLocalizedStringTest, NestedMessageWithoutTextEmptiesTheWhole) {
    GLocalizedString message(kGreeting);
    message.AddMessageArgument(GLocalizedString(kNowhere));
    GString out;
    EXPECT_FALSE(message.Resolve(GString("enUS"), out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(TextOf(message), "");
    EXPECT_EQ(TextOf(GLocalizedString(kNowhere)), "");
}

TEST_F(GLocalizedStringTest, Append) {
    GLocalizedString a(GString("a"));
    GLocalizedString b(kGreeting);
    GLocalizedString c(GString("c"));

    GLocalizedString fromEmpty;
    fromEmpty.Append(b);
    EXPECT_TRUE(fromEmpty == b);

    GLocalizedString unchanged(a);
    unchanged.Append(GLocalizedString());
    EXPECT_TRUE(unchanged == a);

    GLocalizedString two(a);
    two.Append(b);
    EXPECT_EQ(UTF8Of(two.GetLiteralText()), "%1%2");
    EXPECT_EQ(two.GetStringID(), 0);
    ASSERT_EQ(two.GetArgumentCount(), 2);
    EXPECT_EQ(two.GetArgumentKind(0), GLocalizedString::kMessage);
    EXPECT_EQ(two.GetArgumentKind(1), GLocalizedString::kMessage);
    EXPECT_EQ(TextOf(two), "aHello");

    GLocalizedString three(two);
    three.Append(c);
    GLocalizedString expected(GString("%1%2"));
    expected.AddMessageArgument(two);
    expected.AddMessageArgument(c);
    EXPECT_TRUE(three == expected);
    EXPECT_EQ(TextOf(three), "aHelloc");

    // Appending a message to itself joins two copies.
    GLocalizedString self(a);
    self.Append(self);
    EXPECT_EQ(TextOf(self), "aa");
}

TEST_F(GLocalizedStringTest, EqualityLooksAtArgumentsInOrder) {
    GLocalizedString first(kTemplate);
    first.AddIntArgument(1);
    first.AddStringArgument(GString("x"));
    GLocalizedString swapped(kTemplate);
    swapped.AddStringArgument(GString("x"));
    swapped.AddIntArgument(1);
    GLocalizedString same(first);
    EXPECT_TRUE(first == same);
    EXPECT_FALSE(first == swapped);
    EXPECT_TRUE(first != swapped);
    EXPECT_FALSE(GLocalizedString(kGreeting) == GLocalizedString(kTemplate));
    EXPECT_FALSE(GLocalizedString(GString("a")) == GLocalizedString(GString("b")));
    // The id and the kind must match, not only the value.
    GLocalizedString asInt(GString("%1"));
    asInt.AddIntArgument(kGreeting);
    GLocalizedString asID(GString("%1"));
    asID.AddStringIDArgument(kGreeting);
    EXPECT_FALSE(asInt == asID);
}

TEST_F(GLocalizedStringTest, CopiesAreDeep) {
    GLocalizedString* original = new GLocalizedString(GString("%1 %2"));
    original->AddStringArgument(GString("deep"));
    original->AddMessageArgument(GLocalizedString(kGreeting));
    GLocalizedString copy(*original);
    GLocalizedString assigned;
    assigned = *original;
    delete original;
    EXPECT_EQ(TextOf(copy), "deep Hello");
    EXPECT_EQ(TextOf(assigned), "deep Hello");

    GLocalizedString moved(std::move(copy));
    EXPECT_EQ(TextOf(moved), "deep Hello");
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetArgumentCount(), 0);
}

TEST_F(GLocalizedStringTest, ClearDropsArgumentsOnly) {
    GLocalizedString message(kTemplate);
    message.AddIntArgument(1);
    message.Clear();
    EXPECT_EQ(message.GetArgumentCount(), 0);
    EXPECT_EQ(message.GetStringID(), kTemplate);
    EXPECT_EQ(TextOf(message), "%2 of %1");
}

TEST_F(GLocalizedStringTest, FirstStringID) {
    EXPECT_EQ(GLocalizedString(kGreeting).GetFirstStringID(), kGreeting);
    EXPECT_EQ(GLocalizedString(GString("x")).GetFirstStringID(), 0);
    GLocalizedString joined(GString("x"));
    joined.Append(GLocalizedString(kTemplate));
    EXPECT_EQ(joined.GetFirstStringID(), kTemplate);
    GLocalizedString args(GString("%1%2"));
    args.AddIntArgument(5);
    args.AddStringIDArgument(kEnglishOnly);
    EXPECT_EQ(args.GetFirstStringID(), kEnglishOnly);
}

}  // namespace
