// The font engine runs for the whole program.

#include "support/FontTestSupport.h"

namespace {
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new fonttest::GFLibEnvironment);
}
