#include <gtest/gtest.h>

#include <memory>

#include "base/core/GXmpToolkit.h"

namespace {

// The XMP toolkit runs for the whole test program, as the library's start-up
// runs it for a host.
class XmpToolkitEnvironment : public testing::Environment {
public:
    void SetUp() override { toolkit = std::make_unique<GXmpToolkitScope>(); }
    void TearDown() override { toolkit.reset(); }

private:
    std::unique_ptr<GXmpToolkitScope> toolkit;
};

[[maybe_unused]] testing::Environment* const kToolkit =
    testing::AddGlobalTestEnvironment(new XmpToolkitEnvironment);

}  // namespace
