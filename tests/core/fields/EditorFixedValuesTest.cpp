// The table of editor fixed values: every row, case rules and the suffix
// form.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/fields/EditorFixedValues.h"

namespace {

using MarloxSupportCommon::EditorFixedValues;
using MarloxSupportCommon::EditorSpecialValues;

struct Row {
    const char* keyword;
    const char* value;
};

const Row kRows[] = {
    {"none", ""},
    {"nobool", "No"},
    {"automanaged", "#automanaged#"},
    {"automatic", "Automatic"},
    {"datamodel", "#datamodel#"},
    {"jobname", "#jobname#"},
    {"allfiles", "All Files"},
    {"allfolders", "All Folders"},
    {"allotherfiles", "All Other Files"},
    {"allotherfolders", "All Other Folders"},
    {"nofiles", "No Files"},
    {"nofolders", "No Folders"},
    {"userdata", "userdata"},
    {"systemdata", "systemdata"},
    {"default", "Default"},
    {"next", "Next"},
    {"current", "Current"},
    {"all", "All Folders"},
    {"all", "All Files"},
    {"allother", "All Other Folders"},
    {"allother", "All Other Files"},
    {"no", "No Folders"},
    {"no", "No Files"},
};

TEST(EditorFixedValuesTest, EveryRowAndNoOtherValue) {
    for (const Row& row : kRows) {
        EXPECT_TRUE(EditorFixedValues::HasFixedValues(row.keyword)) << row.keyword;
        EXPECT_TRUE(EditorSpecialValues::HasSpecialValues(row.keyword)) << row.keyword;
        EXPECT_TRUE(EditorFixedValues::IsFixedValue(row.keyword, row.value)) << row.keyword;
        EXPECT_TRUE(EditorFixedValues::IsFixedValue(row.keyword, QString(row.value).toUpper()))
            << row.keyword;
        EXPECT_TRUE(EditorSpecialValues::IsSpecialValue(row.keyword, row.value)) << row.keyword;
        // A value of another keyword's row only counts when this keyword has it too.
        for (const Row& other : kRows) {
            bool listed = false;
            for (const Row& mine : kRows)
                listed |= QString(mine.keyword) == row.keyword &&
                          QString(mine.value).compare(other.value, Qt::CaseInsensitive) == 0;
            EXPECT_EQ(EditorFixedValues::IsFixedValue(row.keyword, other.value), listed)
                << row.keyword << " / " << other.value;
        }
    }
    EXPECT_EQ(std::size(kRows), 23u);
}

TEST(EditorFixedValuesTest, KeywordsCompareWithCase) {
    EXPECT_FALSE(EditorFixedValues::HasFixedValues("Automanaged"));
    EXPECT_FALSE(EditorFixedValues::IsFixedValue("Automanaged", "#automanaged#"));
    EXPECT_TRUE(EditorFixedValues::IsFixedValue("automanaged", "#AUTOMANAGED#"));
    EXPECT_FALSE(EditorFixedValues::IsFixedValue("none", "none"));
    EXPECT_TRUE(EditorFixedValues::IsFixedValue("none", QString()));
    EXPECT_FALSE(EditorFixedValues::HasFixedValues("choosefolder"));
    EXPECT_FALSE(EditorFixedValues::IsFixedValue("choosefolder", ""));
    const EditorFixedValues instance;
    EXPECT_TRUE(instance.HasFixedValues("jobname"));
}

TEST(EditorFixedValuesTest, Suffix) {
    EXPECT_TRUE(EditorFixedValues::HasFixedValues("all", "files"));
    EXPECT_TRUE(EditorFixedValues::HasFixedValues("allother", "xyz"));
    EXPECT_TRUE(EditorFixedValues::HasFixedValues("allother", "files"));
    EXPECT_TRUE(EditorFixedValues::HasFixedValues("nofol", "ders"));
    EXPECT_FALSE(EditorFixedValues::HasFixedValues("nofol", "der"));
    EXPECT_FALSE(EditorFixedValues::HasFixedValues("", ""));
}

TEST(EditorFixedValuesTest, ConcurrentFirstUse) {
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&found] {
            for (const Row& row : kRows)
                found += EditorFixedValues::IsFixedValue(row.keyword, row.value) ? 1 : 0;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(found.load(), 8 * 23);
}

}  // namespace
