#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/core/GException.h"
#include "base/crypto/GSecureRandom.h"

// Fresh bytes at every call; a failing source throws.
TEST(GSecureRandom, FreshBytesAndFailures) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(16, '\0');
        GSecureRandom::Fill(bytes.data(), 16);
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 20u);
    GSecureRandom::Fill(nullptr, 0);
    GSecureRandom::SetFailingForTests(true);
    char bytes[4] = {};
    EXPECT_THROW(GSecureRandom::Fill(bytes, sizeof bytes), GException);
    GSecureRandom::SetFailingForTests(false);
    EXPECT_NO_THROW(GSecureRandom::Fill(bytes, sizeof bytes));
}
