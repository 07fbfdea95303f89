#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "base/io/GPathName.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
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

std::string FormOf(const GLocalizedString& message) {
    GString form;
    message.Serialize(form);
    return UTF8Of(form);
}

TEST_F(GLocalizedStringTest, PathAndLengthArguments) {
    GLocalizedString message(GString("%1 is %2 wide"));
    message.AddPathArgument(GPathName("/tmp/a b.pdf"));
    message.AddMeasureArgument(36.5);
    EXPECT_EQ(TextOf(message), "/tmp/a b.pdf is 36.5 pt wide");
    EXPECT_EQ(message.GetArgumentKind(0), GLocalizedString::kPath);
    EXPECT_EQ(message.GetArgumentKind(1), GLocalizedString::kMeasure);

    // The user's unit of length, from the preferences, read anew each time.
    const int32_t kTop = 7;
    auto* prefs = new GPrefMemoryModule();
    GPrefManager::AddModule(kTop, prefs, true);
    const struct {
        const char* unit;
        const char* text;
    } units[] = {
        {"in", "0.50694 in"},  // one decimal more than asked for
        {"mm", "12.8764 mm"},  // millimetres keep the four
        {"cm", "1.28764 cm"}, {"p", "3.04167 p"}, {"pt", "36.5 pt"},
    };
    for (const auto& u : units) {
        prefs->Set(GBuffer("General"), GBuffer("UnitV3"), GString(u.unit));
        EXPECT_EQ(TextOf(message), std::string("/tmp/a b.pdf is ") + u.text + " wide") << u.unit;
    }
    GPrefManager::RemoveModule(kTop);
    EXPECT_EQ(TextOf(message), "/tmp/a b.pdf is 36.5 pt wide");

    GLocalizedString samePath(GString("%1"));
    samePath.AddPathArgument(GPathName("/TMP/A B.PDF"));
    GLocalizedString path(GString("%1"));
    path.AddPathArgument(GPathName("/tmp/a b.pdf"));
    EXPECT_TRUE(path == samePath);
    EXPECT_EQ(path.Hash(), samePath.Hash());
}

// One message of every kind, nested, with texts that hold blanks and
// characters beyond ASCII.
GLocalizedString EveryKind() {
    GLocalizedString inner(kTemplate);
    inner.AddIntArgument(-3);
    inner.AddStringArgument(GString::FromUTF8("two  blanks \xE6\x97\xA5"));
    GLocalizedString message(GString::FromUTF8("lit %1 %2 %3 %4 %5 %6 \xC3\xA9"));
    message.AddStringIDArgument(kGreeting);
    message.AddIntArgument(2147483647);
    message.AddStringArgument(GString(""));
    message.AddPathArgument(GPathName("/a folder/f.pdf"));
    message.AddMessageArgument(inner);
    message.AddMeasureArgument(-12.125);
    return message;
}

TEST_F(GLocalizedStringTest, OneLineFormRoundTrips) {
    GLocalizedString simple(1203);
    simple.AddIntArgument(7);
    simple.AddStringArgument(GString("ab"));
    EXPECT_EQ(FormOf(simple), "s 1203 2 i 7 S 2 ab");

    const GLocalizedString cases[] = {GLocalizedString(), GLocalizedString(kGreeting),
                                      GLocalizedString(GString("x y")), simple, EveryKind()};
    for (const GLocalizedString& message : cases) {
        GString form;
        message.Serialize(form);
        std::unique_ptr<GLocalizedString> back = GLocalizedString::Deserialize(form);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == message) << UTF8Of(form);
        EXPECT_EQ(back->Hash(), message.Hash()) << UTF8Of(form);
        EXPECT_EQ(TextOf(*back), TextOf(message));
    }
    EXPECT_EQ(FormOf(EveryKind()),
              "S 23 lit %1 %2 %3 %4 %5 %6 \xC3\xA9 6 s 981001 i 2147483647 S 0  p 15 /a folder/f.pdf l 34 s "
              "981003 2 i -3 "
              "S 13 two  blanks \xE6\x97\xA5 m -12.125");
}

TEST_F(GLocalizedStringTest, MalformedFormsGiveEmptyMessages) {
    const char* cases[] = {
        "",
        "x 12 0",
        "s",
        "s 12",
        "s 12 1",
        "s 12 1 i",
        "s 12 1 q 3",
        "S 5 ab 0",
        "S -1 ab 0",
        "S 99999999999 a 0",
        "s 99999999999 0",
        "s 12 0 trailing",
        "s 12 -1",
        "s 12 1 l 3 s 1",
        "s 12 1 m 1.5.5",
        "s 12 1 m nan",
        "s 12 1 l 12 l 5 s 1 0 0",
    };
    for (const char* form : cases) {
        std::unique_ptr<GLocalizedString> message = GLocalizedString::Deserialize(GString::FromUTF8(form));
        ASSERT_TRUE(message) << form;
        EXPECT_TRUE(message->IsEmpty()) << form;
        EXPECT_EQ(message->GetArgumentCount(), 0) << form;
    }
    // Deep nesting is refused rather than followed.
    std::string form = "s 1 0";
    for (int i = 0; i < 200; ++i) form = "s 1 1 l " + std::to_string(form.size()) + " " + form;
    EXPECT_TRUE(GLocalizedString::Deserialize(GString(form.c_str()))->IsEmpty());
}

TEST_F(GLocalizedStringTest, HashFollowsEquality) {
    GLocalizedString zero(GString("%1"));
    zero.AddMeasureArgument(0.0);
    GLocalizedString negativeZero(GString("%1"));
    negativeZero.AddMeasureArgument(-0.0);
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_EQ(zero.Hash(), negativeZero.Hash());
    GLocalizedString nan(GString("%1"));
    nan.AddMeasureArgument(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);

    // The length's hash: FNV-1a over the bytes from the least significant
    // up, the first seven sign-extended, folded to 32 bits.
    double value = 1.5;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < 8; ++i) {
        uint8_t byte = uint8_t(bits >> (8 * i));
        hash ^= i < 7 ? uint64_t(int64_t(int8_t(byte))) : uint64_t(byte);
        hash *= 1099511628211ull;
    }
    GLocalizedString length(GString(""));
    length.AddMeasureArgument(value);
    EXPECT_EQ(length.Hash(), GString("").Hash() ^ uint32_t(hash ^ (hash >> 32)));

    GLocalizedString a(kTemplate);
    a.AddIntArgument(5);
    EXPECT_EQ(a.Hash(), uint32_t(kTemplate) ^ GString().Hash() ^ 5u);
    EXPECT_EQ(EveryKind().Hash(), EveryKind().Hash());
}

}  // namespace
