#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>

#include "KP2TestSupport.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Time.h"
#include "support/EnvScope.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using KP2::AltText;

class KP2PropertiesTest : public kp2test::ToolkitTest {
protected:
    void SetUp() override {
        kp2test::ToolkitTest::SetUp();
        KP2::Toolkit::RegisterNamespaces();
        ns = KP2::Toolkit::GetNamespace();
        item = KP2::TopPath("sample");
        xmp.SetProperty(ns, item, "", KP2::kOptStruct);
    }
    void TearDown() override {
        tzset();
        kp2test::ToolkitTest::TearDown();
    }

    // The object through its packet, as a reader of the file sees it.
    GXmpMeta Reread() const { return GXmpMeta::Parse(xmp.Serialize()); }

    // Runs the body once in UTC and once in a zone with summer time.
    static void InEachZone(const std::function<void()>& body) {
        for (const char* zone : {"UTC", "Europe/Berlin"}) {
            SCOPED_TRACE(zone);
            testsupport::EnvScope scope("TZ", zone);
            tzset();
            body();
        }
        tzset();
    }

    std::string ns;
    std::string item;
    GXmpMeta xmp;
};

TEST_F(KP2PropertiesTest, TextsRoundTrip) {
    const std::string values[] = {"plain", "", "ünïcödé ✓", "<&>\"'", "line\nbreak"};
    for (size_t i = 0; i < std::size(values); ++i)
        KP2::SetTextField(xmp, item, ("t" + std::to_string(i)).c_str(), values[i], true);
    KP2::SetTextField(xmp, item, "skipped", "", false);
    GXmpMeta back = Reread();
    for (size_t i = 0; i < std::size(values); ++i) {
        std::string read;
        EXPECT_TRUE(KP2::GetTextField(back, item, ("t" + std::to_string(i)).c_str(), false, read));
        EXPECT_EQ(read, values[i]);
    }
    std::string read = "stale";
    EXPECT_FALSE(KP2::GetTextField(back, item, "skipped", false, read));
    EXPECT_TRUE(read.empty());
    // Required: absent and present-but-empty both fail with the path.
    std::string property;
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetTextField(back, item, "t1", true, read); }, &property),
              KP2::Code::kPropertyMissing);
    EXPECT_EQ(property, item + "/KP2:t1");
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetTextField(back, item, "none", true, read); }),
              KP2::Code::kPropertyMissing);
    // A struct where a text should be.
    xmp.SetProperty(ns, KP2::FieldPath(item, "nested"), "", KP2::kOptStruct);
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetTextField(xmp, item, "nested", false, read); }),
              KP2::Code::kPropertyWrongType);
    KP2::DeleteField(xmp, item, "t0");
    KP2::DeleteField(xmp, item, "never");
    EXPECT_FALSE(KP2::GetTextField(xmp, item, "t0", false, read));
}

TEST_F(KP2PropertiesTest, IntegersRoundTrip) {
    const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min()};
    const int64_t longs[] = {0, -5, 5000000000LL, std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min()};
    for (size_t i = 0; i < std::size(ints); ++i)
        KP2::SetIntField(xmp, item, ("i" + std::to_string(i)).c_str(), ints[i]);
    for (size_t i = 0; i < std::size(longs); ++i)
        KP2::SetInt64Field(xmp, item, ("l" + std::to_string(i)).c_str(), longs[i]);
    GXmpMeta back = Reread();
    for (size_t i = 0; i < std::size(ints); ++i) {
        int64_t read = 7;
        EXPECT_TRUE(KP2::GetIntField(back, item, ("i" + std::to_string(i)).c_str(), true, read));
        EXPECT_EQ(read, ints[i]);
    }
    for (size_t i = 0; i < std::size(longs); ++i) {
        int64_t read = 7;
        EXPECT_TRUE(KP2::GetInt64Field(back, item, ("l" + std::to_string(i)).c_str(), true, read));
        EXPECT_EQ(read, longs[i]);
    }
    // The 64-bit reader parses the text; the 32-bit one is the toolkit's.
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case texts[] = {{"  42abc", 42},
                          {"abc", 0},
                          {"-17", -17},
                          {"99999999999999999999", INT64_MAX},
                          {"-99999999999999999999", INT64_MIN}};
    for (const Case& c : texts) {
        KP2::SetTextField(xmp, item, "text", c.text, true);
        int64_t read = 7;
        EXPECT_TRUE(KP2::GetInt64Field(xmp, item, "text", true, read));
        EXPECT_EQ(read, c.value) << c.text;
    }
    KP2::SetTextField(xmp, item, "text", "12abc", true);
    int64_t read = 0;
    EXPECT_THROW(KP2::GetIntField(xmp, item, "text", true, read), GXmpError);
    xmp.SetProperty(ns, KP2::FieldPath(item, "nested"), "", KP2::kOptStruct);
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetIntField(xmp, item, "nested", true, read); }),
              KP2::Code::kPropertyWrongType);
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetIntField(xmp, item, "none", true, read); }),
              KP2::Code::kPropertyMissing);
    EXPECT_FALSE(KP2::GetIntField(xmp, item, "none", false, read));
}

TEST_F(KP2PropertiesTest, OptionBitsAndArrayCounts) {
    EXPECT_EQ(KP2::kOptStruct, 0x100u);
    EXPECT_EQ(KP2::kOptArray, 0x200u);
    EXPECT_EQ(KP2::kOptOrdered, 0x400u);
    EXPECT_EQ(KP2::kOptAltText, 0x1000u);
    EXPECT_EQ(KP2::kOptInsertBefore, 0x4000u);
    EXPECT_EQ(KP2::kOptComposite, 0x1F00u);
    const std::string bag = KP2::TopPath("bag");
    const std::string seq = KP2::TopPath("seq");
    const std::string simple = KP2::TopPath("simple");
    for (const char* v : {"a", "b", "c"}) xmp.AppendArrayItem(ns, bag, KP2::kOptArray, v);
    for (const char* v : {"a", "b"}) xmp.AppendArrayItem(ns, seq, KP2::kOptOrdered, v);
    xmp.SetProperty(ns, simple, "x");
    GXmpMeta back = Reread();
    uint32_t options = 0;
    ASSERT_TRUE(back.GetProperty(ns, bag, nullptr, &options));
    EXPECT_EQ(options & KP2::kOptComposite, KP2::kOptArray);
    ASSERT_TRUE(back.GetProperty(ns, seq, nullptr, &options));
    EXPECT_EQ(options & KP2::kOptComposite, KP2::kOptArray | KP2::kOptOrdered);
    EXPECT_EQ(KP2::CountArrayItems(back, bag, KP2::kOptArray, KP2::kCheckForm), 3);
    EXPECT_EQ(KP2::CountArrayItems(back, seq, KP2::kOptOrdered, KP2::kCheckForm), 2);
    EXPECT_EQ(KP2::CountArrayItems(back, KP2::TopPath("none"), KP2::kOptArray, KP2::kCheckForm), 0);
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::CountArrayItems(back, bag, KP2::kOptOrdered, KP2::kCheckForm); }),
              KP2::Code::kPropertyWrongType);
    EXPECT_EQ(KP2::CountArrayItems(back, bag, KP2::kOptOrdered, 0), 0);
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::CountArrayItems(back, simple, KP2::kOptArray, KP2::kCheckForm); }),
              KP2::Code::kPropertyWrongType);
    EXPECT_EQ(kp2test::CodeOf([&] {
                  KP2::CountArrayItems(back, KP2::TopPath("none"), KP2::kOptArray, KP2::kCheckNotEmpty);
              }),
              KP2::Code::kPropertyMissing);
}

TEST_F(KP2PropertiesTest, DatesAreUTCInEveryZone) {
    struct Case {
        const char* written;  // what a foreign writer put there
        int year, month, day, hour, minute, second, wday, yday;
    };
    const Case cases[] = {
        {"2024-02-29T10:00:00+02:00", 124, 1, 29, 8, 0, 0, 4, 59},
        {"2000-02-29T00:00:00Z", 100, 1, 29, 0, 0, 0, 2, 59},
        // Past local midnight in Berlin: the UTC day stays Sunday the 31st.
        {"2023-12-31T23:30:00Z", 123, 11, 31, 23, 30, 0, 0, 364},
        {"2024-03-31T01:30:00Z", 124, 2, 31, 1, 30, 0, 0, 90},
        {"1999-12-31T20:15:10-05:00", 100, 0, 1, 1, 15, 10, 6, 0},
    };
    InEachZone([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.written);
            xmp.SetProperty(ns, KP2::FieldPath(item, "foreign"), c.written);
            std::tm read{};
            ASSERT_TRUE(KP2::GetDateField(xmp, item, "foreign", true, read));
            EXPECT_EQ(read.tm_year, c.year);
            EXPECT_EQ(read.tm_mon, c.month);
            EXPECT_EQ(read.tm_mday, c.day);
            EXPECT_EQ(read.tm_hour, c.hour);
            EXPECT_EQ(read.tm_min, c.minute);
            EXPECT_EQ(read.tm_sec, c.second);
            EXPECT_EQ(read.tm_wday, c.wday);
            EXPECT_EQ(read.tm_yday, c.yday);
            // Written back, read back: the same time, written as UTC.
            KP2::SetDateField(xmp, item, "ours", read, true);
            std::string text;
            ASSERT_TRUE(xmp.GetProperty(ns, KP2::FieldPath(item, "ours"), &text));
            EXPECT_EQ(text.back(), 'Z') << text;
            GXmpMeta back = Reread();
            std::tm again{};
            ASSERT_TRUE(KP2::GetDateField(back, item, "ours", true, again));
            EXPECT_TRUE(KP2::EqualTimes(read, again));
        }
        // The zero time is not written unless required.
        KP2::SetDateField(xmp, item, "zero", KP2::ZeroTime(), false);
        std::tm read = KP2::CurrentTime();
        EXPECT_FALSE(KP2::GetDateField(xmp, item, "zero", false, read));
        EXPECT_TRUE(KP2::IsZeroTime(read));
        EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetDateField(xmp, item, "zero", true, read); }),
                  KP2::Code::kPropertyMissing);
        xmp.SetProperty(ns, KP2::FieldPath(item, "nested"), "", KP2::kOptStruct);
        EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetDateField(xmp, item, "nested", false, read); }),
                  KP2::Code::kPropertyWrongType);
        xmp.SetProperty(ns, KP2::FieldPath(item, "bad"), "garbage");
        EXPECT_THROW(KP2::GetDateField(xmp, item, "bad", false, read), GXmpError);
        // Now is UTC whatever the zone: between the clock's readings before
        // and after, however long the call took.
        const int64_t before = std::time(nullptr);
        const std::tm now = KP2::CurrentTime();
        const int64_t after = std::time(nullptr);
        EXPECT_GE(KP2::TimeToSeconds(now), before);
        EXPECT_LE(KP2::TimeToSeconds(now), after);
    });
}

TEST_F(KP2PropertiesTest, AltTextChooseAndSet) {
    auto pairs = [](std::initializer_list<AltText::Pair> list) { return std::vector<AltText::Pair>(list); };
    {
        AltText text;
        text.SetText("en", "en-US", "t");
        EXPECT_EQ(text.GetPairs(), pairs({{"x-default", "t"}, {"en-US", "t"}}));
        text.SetText("de", "de", "d");
        EXPECT_EQ(text.GetPairs(), pairs({{"x-default", "t"}, {"en-US", "t"}, {"de", "d"}}));
        // The x-default text follows the pair it copied.
        text.SetText("en", "en-US", "u");
        EXPECT_EQ(text.GetPairs(), pairs({{"x-default", "u"}, {"en-US", "u"}, {"de", "d"}}));
    }
    {
        AltText text;
        text.GetPairs() = pairs({{"en-GB", "u"}});
        text.SetText("en", "en-US", "t");
        EXPECT_EQ(text.GetPairs(), pairs({{"x-default", "t"}, {"en-GB", "t"}}));
    }
    {
        AltText text;
        text.GetPairs() = pairs({{"x-default", "a"}, {"de-DE", "b"}, {"de-CH", "c"}});
        std::string chosen;
        EXPECT_TRUE(text.GetText("de", "de-AT", chosen));
        EXPECT_EQ(chosen, "b");
        const AltText::Pair* pair = nullptr;
        EXPECT_EQ(text.Choose("de", "de-AT", &pair), AltText::kMultipleGeneric);
        EXPECT_EQ(text.Choose("fr", "fr-FR", &pair), AltText::kXDefault);
        EXPECT_EQ(pair->second, "a");
        EXPECT_EQ(text.Choose("de", "de-CH", &pair), AltText::kSpecific);
        EXPECT_EQ(AltText().Choose("de", "de", &pair), AltText::kNoItem);
        EXPECT_EQ(pair, nullptr);
        AltText first;
        first.GetPairs() = pairs({{"fr", "f"}, {"it", "i"}});
        EXPECT_EQ(first.Choose("de", "de", &pair), AltText::kFirstItem);
        EXPECT_EQ(pair->second, "f");
    }
    {
        KP2::Toolkit::SetDefaultLanguage("fr-FR");
        AltText text("t");
        EXPECT_EQ(text.GetPairs(), pairs({{"x-default", "t"}, {"fr-FR", "t"}}));
        EXPECT_EQ(text.GetDefaultText(), "t");
        KP2::Toolkit::SetDefaultLanguage("x-default");
        EXPECT_EQ(AltText("v").GetPairs(), pairs({{"x-default", "v"}}));
    }
    AltText empties;
    empties.GetPairs() = pairs({{"x-default", ""}, {"de", ""}});
    EXPECT_TRUE(empties.IsEmpty());

    // In XMP: written, serialised, read back in order, languages normalised.
    AltText text;
    text.GetPairs() = pairs({{"x-default", "Hello"}, {"en-US", "Hello"}, {"de", "Hallo"}});
    KP2::SetAltTextField(xmp, item, "alt", text, true);
    KP2::SetAltTextField(xmp, item, "empty", empties, false);
    GXmpMeta back = Reread();
    AltText read;
    EXPECT_TRUE(KP2::GetAltTextField(back, item, "alt", true, read));
    EXPECT_EQ(read, text);
    EXPECT_FALSE(KP2::GetAltTextField(back, item, "empty", false, read));
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::GetAltTextField(back, item, "empty", true, read); }),
              KP2::Code::kPropertyMissing);
    // An item without a language, and a plain array, are the wrong form.
    const std::string noLang = KP2::FieldPath(item, "nolang");
    xmp.AppendArrayItem(ns, noLang, KP2::kOptAltText, "x");
    xmp.AppendArrayItem(ns, noLang, KP2::kOptAltText, "y");
    xmp.SetProperty(ns, noLang + "[1]/?xml:lang", "en");
    std::string property;
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::ReadAltText(xmp, noLang, read); }, &property),
              KP2::Code::kPropertyWrongType);
    EXPECT_EQ(property, noLang + "[2]");
    const std::string plain = KP2::FieldPath(item, "plain");
    xmp.AppendArrayItem(ns, plain, KP2::kOptOrdered, "x");
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::ReadAltText(xmp, plain, read); }), KP2::Code::kPropertyWrongType);
}

TEST_F(KP2PropertiesTest, DataItemsInTheirThreeForms) {
    std::map<std::string, std::string> stored;
    KP2::Root root(std::make_unique<kp2test::MemoryStore>(&stored));
    const std::string bytes("\x00\x01\xff\n\r binary", 12);
    const KP2::DataValue text("some text", KP2::DataValue::kText, &root);
    const KP2::DataValue binary(bytes, KP2::DataValue::kBinary, &root);
    const KP2::DataValue reference("held outside", KP2::DataValue::kReference, &root);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->first, reference.GetRawValue());
    EXPECT_EQ(stored.begin()->second, "held outside");

    const std::string data = KP2::FieldPath(item, "data");
    const std::pair<const char*, const KP2::DataValue*> items[] = {
        {"t", &text}, {"b", &binary}, {"r", &reference}, {"", &text}};
    for (const auto& [tag, value] : items) {
        xmp.AppendArrayItem(ns, data, KP2::kOptArray, "");
        xmp.SetProperty(ns, KP2::ItemPath(data, kGXmpLastItem), "", KP2::kOptStruct);
        KP2::WriteDataItem(xmp, KP2::ItemPath(data, kGXmpLastItem), &root, tag, *value);
    }
    GXmpMeta back = Reread();
    std::string base64;
    ASSERT_TRUE(back.GetProperty(ns, KP2::FieldPath(KP2::ItemPath(data, 2), "base64"), &base64));
    EXPECT_EQ(base64, GXmpEncodeBase64(bytes));
    for (int32_t i = 1; i <= 3; ++i) {
        std::string tag;
        KP2::DataValue value;
        ASSERT_TRUE(KP2::ReadDataItem(back, KP2::ItemPath(data, i), &root, tag, value));
        EXPECT_EQ(tag, items[i - 1].first);
        EXPECT_EQ(value.GetKind(), items[i - 1].second->GetKind());
        std::string got;
        std::string want;
        value.GetValue(got);
        items[i - 1].second->GetValue(want);
        EXPECT_EQ(got, want);
    }
    // A tag present but empty is a required field missing.
    std::string tag;
    KP2::DataValue value;
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::ReadDataItem(back, KP2::ItemPath(data, 4), &root, tag, value); }),
              KP2::Code::kPropertyMissing);

    // Wrong forms: two values, none, not a struct.
    struct Case {
        std::vector<std::pair<const char*, const char*>> fields;
        int32_t code;
    };
    const Case cases[] = {
        {{{"tag", "a"}, {"text", "x"}, {"ref", "1"}}, KP2::Code::kPropertyWrongType},
        {{{"tag", "a"}, {"base64", "AA=="}, {"ref", "1"}}, KP2::Code::kPropertyWrongType},
        {{{"tag", "a"}}, KP2::Code::kPropertyWrongType},
        {{{"tag", "a"}, {"text", ""}}, -1},
    };
    for (const Case& c : cases) {
        const std::string odd = KP2::TopPath("odd");
        xmp.DeleteProperty(ns, odd);
        xmp.SetProperty(ns, odd, "", KP2::kOptStruct);
        for (const auto& [name, v] : c.fields) xmp.SetProperty(ns, KP2::FieldPath(odd, name), v);
        EXPECT_EQ(kp2test::CodeOf([&] { KP2::ReadDataItem(xmp, odd, &root, tag, value); }), c.code);
    }
    xmp.SetProperty(ns, KP2::TopPath("notstruct"), "x");
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::ReadDataItem(xmp, KP2::TopPath("notstruct"), &root, tag, value); }),
              KP2::Code::kPropertyWrongType);
    EXPECT_FALSE(KP2::ReadDataItem(xmp, KP2::TopPath("absent"), &root, tag, value));

    // Without a store, references fail with code 6.
    KP2::Root bare;
    EXPECT_EQ(kp2test::CodeOf([&] { KP2::DataValue("x", KP2::DataValue::kReference, &bare); }),
              KP2::Code::kNoPrivateData);
    KP2::DataValue dangling;
    dangling.SetReference("5", &bare);
    std::string out;
    EXPECT_EQ(kp2test::CodeOf([&] { dangling.GetValue(out); }), KP2::Code::kNoPrivateData);
}

TEST_F(KP2PropertiesTest, NewKeysCountUpAndLeaveRandAlone) {
    EXPECT_EQ(KP2::DataValue::NewKeyFrom({"5", "6"}, 5), "7");
    EXPECT_EQ(KP2::DataValue::NewKeyFrom({"5", "6"}, 4), "4");
    EXPECT_EQ(KP2::DataValue::NewKeyFrom({}, 0), "0");
    std::map<std::string, std::string> stored;
    KP2::Root root(std::make_unique<kp2test::MemoryStore>(&stored));
    // The host's rand sequence is not reseeded by new keys.
    std::srand(1234);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(1234);
    const int first = std::rand();
    for (int i = 0; i < 20; ++i) KP2::DataValue("v", KP2::DataValue::kReference, &root);
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(std::rand(), expected[1]);
    EXPECT_EQ(std::rand(), expected[2]);
    EXPECT_EQ(stored.size(), 20u);
    std::istringstream in("from a stream");
    KP2::DataValue streamed = KP2::DataValue::FromStream(in, &root);
    EXPECT_EQ(streamed.GetKind(), KP2::DataValue::kReference);
    EXPECT_EQ(stored[streamed.GetRawValue()], "from a stream");
}

TEST_F(KP2PropertiesTest, StateNames) {
    const char* const names[] = {"Errors", "Warnings", "Info", "Success", "Unknown"};
    for (int32_t state = 0; state <= 4; ++state) {
        EXPECT_EQ(KP2::StateToText(state), names[state]);
        EXPECT_EQ(KP2::TextToState(names[state]), state);
        KP2::SetTextField(xmp, item, "state", KP2::StateToText(state), true);
        std::string read;
        KP2::GetTextField(Reread(), item, "state", true, read);
        EXPECT_EQ(KP2::TextToState(read), state);
    }
    EXPECT_EQ(KP2::StateToText(5), "");
    EXPECT_EQ(KP2::StateToText(-1), "");
    for (const char* bad : {"success", "Success ", "", "Err"})
        EXPECT_EQ(kp2test::CodeOf([&] { KP2::TextToState(bad); }), KP2::Code::kBadCertificateState) << bad;
}

TEST_F(KP2PropertiesTest, MoveArrayItem) {
    const std::string array = KP2::TopPath("arr");
    auto fill = [&] {
        xmp.DeleteProperty(ns, array);
        for (const char* name : {"A", "B", "C", "D"}) {
            xmp.AppendArrayItem(ns, array, KP2::kOptOrdered, "");
            const std::string last = KP2::ItemPath(array, kGXmpLastItem);
            xmp.SetProperty(ns, last, "", KP2::kOptStruct);
            KP2::SetTextField(xmp, last, "name", name, true);
            AltText note;
            note.GetPairs() = {{"x-default", std::string("n") + name}, {"de", "d"}};
            KP2::SetAltTextField(xmp, last, "note", note, true);
        }
    };
    auto order = [&] {
        std::string out;
        const int32_t count = xmp.CountArrayItems(ns, array);
        for (int32_t i = 1; i <= count; ++i) {
            std::string name;
            KP2::GetTextField(xmp, KP2::ItemPath(array, i), "name", true, name);
            AltText note;
            KP2::GetAltTextField(xmp, KP2::ItemPath(array, i), "note", true, note);
            EXPECT_EQ(note.GetPairs().size(), 2u);
            EXPECT_EQ(note.GetPairs()[0].second, "n" + name);
            out += name;
        }
        return out;
    };
    const std::tuple<int32_t, int32_t, const char*> cases[] = {
        {1, 3, "BCAD"}, {4, 1, "DABC"}, {2, 2, "ABCD"}, {1, 4, "BCDA"}, {2, 4, "ACDB"}};
    for (const auto& [from, to, want] : cases) {
        fill();
        KP2::MoveArrayItem(xmp, array, from, to);
        EXPECT_EQ(order(), want) << from << " to " << to;
        EXPECT_FALSE(xmp.HasProperty(ns, KP2::TopPath("holding_property")));
    }
}

// exiftool reads what we write in the KP2 group, dates with their "Z";
// xmllint finds the packet well-formed.
TEST_F(KP2PropertiesTest, ExiftoolReadsTheValues) {
    if (!tooltest::RequireTool("exiftool") || !tooltest::RequireTool("xmllint")) GTEST_SKIP();
    KP2::SetTextField(xmp, item, "text", "Hello & <world>", true);
    KP2::SetIntField(xmp, item, "int", -42);
    KP2::SetInt64Field(xmp, item, "long", 5000000000LL);
    std::tm time = KP2::ZeroTime();
    xmp.SetProperty(ns, KP2::FieldPath(item, "scratch"), "2024-02-29T23:30:00Z");
    KP2::GetDateField(xmp, item, "scratch", true, time);
    xmp.DeleteProperty(ns, KP2::FieldPath(item, "scratch"));
    KP2::SetDateField(xmp, item, "date", time, true);
    AltText alt;
    // Three pairs: the toolkit itself gives the other pair of a two-pair
    // alternative the x-default text.
    alt.GetPairs() = {{"x-default", "Hi"}, {"en", "Hi"}, {"de", "Hallo"}};
    KP2::SetAltTextField(xmp, item, "alt", alt, true);
    filetest::TempFolder folder("/tmp", "kp2props");
    const std::string path = folder.Native("p.xmp");
    filetest::WriteFile(path, xmp.Serialize());
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("xmllint --noout '" + path + "' 2>&1", out)) << out;
    ASSERT_TRUE(tooltest::RunTool("exiftool -a -G1 -struct -j -d '%Y-%m-%dT%H:%M:%S%z' '" + path + "'", out));
    EXPECT_NE(out.find("\"XMP-KP2:Sample\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Text\": \"Hello & <world>\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Int\": -42"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Long\": 5000000000"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Date\": \"2024:02:29 23:30:00Z\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Alt\": \"Hi\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Alt-de\": \"Hallo\""), std::string::npos) << out;
}

}  // namespace
