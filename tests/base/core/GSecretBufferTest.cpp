#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GSecretBuffer.h"

namespace {

std::string Text(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

TEST(GSecretBuffer, CopiesAreOwnedAndDeepAndWipingLeavesBorrowedBytesAlone) {
    static const char kText[] = "open sesame";
    GBuffer borrowed;
    borrowed.AttachCString(kText);
    ASSERT_FALSE(borrowed.OwnsStorage());
    GSecretBuffer secret(borrowed);
    EXPECT_TRUE(secret.bytes.OwnsStorage());
    EXPECT_NE(secret.bytes.GetData(), kText);
    GSecretBuffer copy(secret);
    EXPECT_NE(copy.bytes.GetData(), secret.bytes.GetData());
    EXPECT_EQ(Text(copy.bytes), "open sesame");
    copy = GBuffer("other");
    EXPECT_EQ(Text(copy.bytes), "other");
    secret.Wipe();
    EXPECT_EQ(secret.bytes.GetLength(), 0);
    // A buffer that only borrows is emptied, its bytes untouched.
    GWipeBuffer(borrowed);
    EXPECT_EQ(borrowed.GetLength(), 0);
    EXPECT_EQ(std::string(kText), "open sesame");
}

}  // namespace
