/*
 * Checks the length units: a table of names and factors to points, text written in the unit the
 * user has chosen, and the ways that choice can be stored. The formatting calls take points and no
 * unit, so a test first writes the preference and then formats. The fixture installs a fresh
 * in-memory preference module before a test and removes it afterwards, so a unit set in one test
 * does not reach the next. The last test needs no preference and looks up registered texts by id.
 */
#include <gtest/gtest.h>

#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/core/GUnit.h"
#include "base/io/GEncoding.h"
#include "base/io/GPrefManager.h"
#include "base/io/GPrefModule.h"
#include "base/io/GStringFileManager.h"

namespace {

// The length is passed explicitly, so the copy does not depend on a terminating zero in the
// buffer.
std::string Ascii(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetASCII());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// A user-level memory module for the unit preference.
class GUnitTest : public testing::Test {
protected:
    void SetUp() override {
        // The manager is given the same pointer, so what a test sets through user is what GUnit
        // reads.
        user = new GPrefMemoryModule();
        GPrefManager::AddModule(GPrefManager::kUser, user, true);
    }
    void TearDown() override { GPrefManager::RemoveModule(GPrefManager::kUser); }
    GPrefMemoryModule* user = nullptr;
};

TEST_F(GUnitTest, TableNamesFactorsAndDisplayOrder) {
    const char* names[] = {"pt", "p", "in", "cm", "mm", "m", "ft"};
    // Points in one unit. With 72 to the inch, a centimeter is 72 / 2.54 = 28.346 and a foot 12 *
    // 72 = 864.
    const double factors[] = {1, 12, 72, 72 / 2.54, 72 / 25.4, 72 / 0.0254, 864};
    for (int32_t i = 0; i < GUnit::kCount; ++i) {
        EXPECT_EQ(Ascii(GUnit::GetName(i)), names[i]);
        EXPECT_DOUBLE_EQ(GUnit::GetFactor(i), factors[i]);
        EXPECT_EQ(GUnit::FromName(GString(names[i])), i);
    }
    // Positions map to table indexes: the units appear as pt, p, in, ft, mm, cm, m, so index 6
    // comes fourth.
    const int32_t order[] = {0, 1, 2, 6, 4, 3, 5};
    for (int32_t p = 0; p < GUnit::kCount; ++p) EXPECT_EQ(GUnit::GetDisplayOrder(p), order[p]);

    // Names must match exactly, so case and a trailing blank count. FromName answers points for an
    // unknown name, which looks the same as a real "pt"; TryFromName tells the two apart and
    // leaves unit at its old value, here 5.
    int32_t unit = 5;
    for (const char* other : {"Pt", "inch", "", "mm "}) {
        EXPECT_EQ(GUnit::FromName(GString(other)), GUnit::kPoints) << other;
        EXPECT_FALSE(GUnit::TryFromName(GString(other), unit)) << other;
        EXPECT_EQ(unit, 5);
    }
}

TEST_F(GUnitTest, LengthsAreWrittenInTheUsersUnit) {
    struct Case {
        const char* unit;
        int32_t decimals;
        double points;
        const char* length;
    };
    // The value is points divided by the factor: 10 / (72 / 25.4) = 3.52777, which is 3.5278 at
    // four decimals. Trailing zeros are dropped, and asking for fewer than two decimals still
    // shows two where needed, as in 2.54 cm and 1.5 p.
    const Case cases[] = {
        {"in", 4, 36, "0.5 in"},    {"mm", 4, 10, "3.5278 mm"},    {"in", 2, 72, "1 in"},
        {"mm", 2, 100, "35.28 mm"}, {"pt", 2, 10.125, "10.13 pt"}, {"cm", 1, 72, "2.54 cm"},
        {"p", 0, 18, "1.5 p"},      {"ft", 1, 432, "0.5 ft"},      {"m", 3, 2834.645669291339, "1 m"},
    };
    for (const Case& c : cases) {
        user->Set("General", "UnitV3", GString(c.unit));
        EXPECT_EQ(Ascii(GUnit::FormatLength(c.decimals, c.points)), c.length) << c.unit;
    }
    user->Set("General", "UnitV3", GString("in"));
    GString out;
    GUnit::FormatPoint(out, 72, 144, 0);
    EXPECT_EQ(Ascii(out), "(1, 2) in");
    // Left, right, bottom, top.
    GUnit::FormatRect(out, 0, 36, 72, 144, 1);
    // The text puts the bottom before the right: 0, 72 / 72 = 1, 36 / 72 = 0.5, 144 / 72 = 2.
    EXPECT_EQ(Ascii(out), "(0, 1, 0.5, 2) in");
    EXPECT_EQ(Ascii(GUnit::FormatValue(4, 36)), "0.5");
}

TEST_F(GUnitTest, TheUnitPreferenceAndItsOlderForm) {
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kPoints);
    EXPECT_EQ(Ascii(GUnit::FormatLength(2, 72)), "72 pt");
    user->Set("General", "Unit", GString("cm"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kCentimeters);
    // "Unit" still holds cm here, so this shows that "UnitV3" wins when both are set.
    user->Set("General", "UnitV3", GString("in"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kInches);
    EXPECT_EQ(Ascii(GUnit::GetDefaultName()), "in");
    EXPECT_DOUBLE_EQ(GUnit::GetDefaultFactor(), 72);
    // A name that is not in the table gives points; it does not fall back to the cm still stored
    // under "Unit".
    user->Set("General", "UnitV3", GString("Pt"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kPoints);
    user->Remove("General", "UnitV3");
    user->Remove("General", "Unit");
    // With both named entries gone, the entry "2" is read as a table index. 6 is feet, and 9 lies
    // past the table and gives points.
    user->Set("General", "2", GString("6"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kFeet);
    user->Set("General", "2", GString("9"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kPoints);
}

TEST_F(GUnitTest, SetDefaultStoresTheNameAndAnnouncesTheChange) {
    struct Listener : GReceiver<GEmptyMessage> {
        int heard = 0;
        void Receive(int32_t, const GEmptyMessage&) override { ++heard; }
    } listener;
    listener.Connect(105);
    GUnit::SetDefault(GUnit::kMillimeters);
    EXPECT_EQ(user->Get("General", "UnitV3"), GString("mm"));
    EXPECT_EQ(GUnit::GetDefault(), GUnit::kMillimeters);
    EXPECT_EQ(listener.heard, 1);
    // The listener is a local, so it is disconnected before it goes out of scope.
    listener.Disconnect(105);
}

TEST_F(GUnitTest, ValuesInPointsText) {
    // This goes from a unit to points, the reverse of FormatLength: 28.3464566 is cut to six
    // decimals, and 0.5 * 12 is written without any.
    EXPECT_EQ(Ascii(GUnit::ToPointsText(GUnit::kCentimeters, 1)), "28.346457");
    EXPECT_EQ(Ascii(GUnit::ToPointsText(GUnit::kInches, 1)), "72");
    EXPECT_EQ(Ascii(GUnit::ToPointsText(GUnit::kPicas, 0.5)), "6");
}

TEST(GUnitTexts, EnglishNamesAreRegistered) {
    struct Case {
        int32_t id;
        const char* text;
    };
    // For the length units the last digit is the table index: 3 is cm, 4 is mm, 6 is ft. The rows
    // from 1300 are plural, from 1400 singular and from 1500 short.
    const Case cases[] = {{1300, "Points"},          {1303, "Centimeters"}, {1306, "Feet"},
                          {1325, "Pixels per inch"}, {1400, "Point"},       {1406, "Foot"},
                          {1425, "Pixel per inch"},  {1504, "mm"},          {1525, "ppi"}};
    for (const Case& c : cases) EXPECT_EQ(Ascii(GStringFileManager::GetString(c.id)), c.text) << c.id;
}

}  // namespace
