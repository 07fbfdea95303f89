/*
 * Checks that GODocumentSigning holds at most one set of signing parameters: SetParams moves the
 * caller's set in over an earlier one, and TakeParams hands it out once through an owning pointer
 * and leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "base/io/GPathName.h"
#include "pdf/document/GODocumentSigning.h"
#include "pdf/interactive/GODocSignParams.h"

namespace {

std::string Text(const GBuffer& bytes) {
    // Pointer and length are both used, so the bytes need no ending zero.
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

TEST(GODocumentSigningTest, TheLastParametersSetAreTakenOnce) {
    GODocumentSigning signing;
    EXPECT_FALSE(signing.HasParams());
    EXPECT_EQ(signing.TakeParams(), nullptr) << "nothing held, nothing taken";

    GODocSignParams first(GString("First"), GPathName("/keys/first.p12"), GBuffer("one"));
    GODocSignParams second(GString("Second"), GPathName("/keys/second.p12"), GBuffer("two"));
    signing.SetParams(std::move(first));
    signing.SetParams(std::move(second));
    // The part holds the caller's sets themselves: no copy of a password
    // stays with the caller.
    EXPECT_FALSE(first.HasPassword());
    EXPECT_FALSE(second.HasPassword());
    EXPECT_TRUE(signing.HasParams());

    const std::unique_ptr<GODocSignParams> taken = signing.TakeParams();
    // Stops the test on null, because the lines below use the pointer.
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetFieldName(), GString("Second")) << "a later set replaces an earlier one";
    EXPECT_EQ(Text(taken->GetKeyPassword()), "two");
    EXPECT_FALSE(signing.HasParams());
    // With nothing left, TakeParams gives null again instead of an empty set.
    EXPECT_EQ(signing.TakeParams(), nullptr) << "taken by one save only";
}

}  // namespace
