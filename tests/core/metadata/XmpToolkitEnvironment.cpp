#include <exempi/xmp.h>
#include <gtest/gtest.h>

namespace {

// The XMP toolkit runs for the whole test program, as the library's start-up
// runs it for a host.
class XmpToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(xmp_init()); }
    void TearDown() override { xmp_terminate(); }
};

[[maybe_unused]] testing::Environment* const kToolkit =
    testing::AddGlobalTestEnvironment(new XmpToolkitEnvironment);

}  // namespace
