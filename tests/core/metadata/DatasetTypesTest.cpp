// Dataset model names and their type numbers.
#include <gtest/gtest.h>

#include "core/metadata/DatasetTypes.h"

using MXCore::datasetTypeOfModelName;

// The whole text must match, with case and blanks counted: "JSON" gives 5, but "Json" gives 3, the
// number of Opaque, as do "KP", an empty text and a null QString.
TEST(DatasetTypesTest, ModelNamesMapExactlyOtherTextIsOpaque) {
    const struct {
        const char* name;
        int type;
    } cases[] = {{"XML", 0},  {"JDF", 1},  {"XMP", 2},  {"Opaque", 3}, {"KP2", 4},
                 {"JSON", 5}, {"xml", 3},  {"Json", 3}, {" XMP", 3},   {"XMP ", 3},
                 {"KP", 3},   {"JDFX", 3}, {"", 3},     {"opaque", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(datasetTypeOfModelName(QString::fromUtf8(c.name)), c.type) << c.name;
    EXPECT_EQ(datasetTypeOfModelName(QString()), 3);
}
