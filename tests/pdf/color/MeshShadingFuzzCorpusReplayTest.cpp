// Replays the checked-in seeds of the mesh shading fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/MeshShadingFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class MeshShadingFuzzCorpusReplay : public PdfDocTest {
protected:
    MeshShadingFuzzCorpusReplay() : PdfDocTest("vandrel-meshshadingfuzz") {}
};

TEST_F(MeshShadingFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("MeshShadingFuzz", vandrelfuzz::FuzzMeshShading);
}

}  // namespace
