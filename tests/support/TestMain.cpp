#include <gtest/gtest.h>

#ifndef VANDREL_TEST_NO_START
#include "base/startup/GBaseLib.h"
#endif

// Every test program runs with the base library started, except those that
// test the start and stop themselves (built with VANDREL_TEST_NO_START).
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef VANDREL_TEST_NO_START
    return RUN_ALL_TESTS();
#else
    GBaseLib::Initialize();
    int result = RUN_ALL_TESTS();
    GBaseLib::Terminate();
    return result;
#endif
}
