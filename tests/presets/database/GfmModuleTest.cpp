#include <gtest/gtest.h>

#include "presets/database/GfmModule.h"

// The hooks nest with the test program's own start of the base library.
TEST(GfmModule, StartsAndStopsTheBaseLibrary) {
    EXPECT_TRUE(GfmModuleInit());
    EXPECT_TRUE(GfmModuleInit());
    GfmModuleTerm();
    GfmModuleTerm();
}
