// Functions drawn by mutool and pdftoppm: each colours an axial shading
// across a one-pixel-high page, whose column k shows f((k + 0.5) / W).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "ShadingPageSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOFunction.h"
#include "pdf/color/GOFunctionType0.h"
#include "pdf/color/GSampledFunction.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Wide enough that the renderers' own placement of the shading and their
// tables of the function (MuPDF's steps by 1/255 of the Domain, then
// truncates) move no column by more than the tolerance, with functions that
// change gently.
constexpr int kWidth = 1024;

class FunctionRenderOracleTest : public PdfDocTest {
protected:
    FunctionRenderOracleTest() : PdfDocTest("vandrel-functionoracle") {}
};

TEST_F(FunctionRenderOracleTest, RenderersDrawWhatTheFunctionsEvaluate) {
    auto document = std::make_unique<GODocument>();
    GADoc doc = document->GetGADoc();
    auto object = [&](const std::string& text) {
        return vandrelfuzz::FunctionObject(doc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    std::vector<GAObject> functions = {
        object("<< /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [0.8] /N 1.5 >>"),
        object("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
               "<< /FunctionType 2 /Domain [0 1] /C0 [0.2] /C1 [0.6] /N 1 >> "
               "<< /FunctionType 2 /Domain [0 1] /C0 [0.6] /C1 [0.3] /N 1 >>] >>"),
        object(std::string(
                   "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [5] /BitsPerSample 8 >>stream\n") +
               std::string("\x3c\x6e\x50\x82\x64", 5)),
        object("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>stream\n{ dup mul 0.5 mul 0.9 exch sub }"),
    };
    // A table written by the sampled writer, from a smooth function.
    GRef<GOFunction> smooth = GOObjectFactory::GetInstance()->GetFunction(
        object("<< /FunctionType 2 /Domain [0 1] /C0 [0.9] /C1 [0.05] /N 2 >>"));
    GSampledFunction table(*smooth, 17);
    auto written = GMakeRef<GOFunctionType0>(doc, table);
    functions.push_back(written->GetObject());
    // The factory's own exponential function, as tint transforms are made.
    GRef<GOFunction> made = GOObjectFactory::GetInstance()->CreateType2Function(doc, {{0.9, 0.1}});
    functions.push_back(made->GetObject());

    std::vector<std::vector<double>> expected;
    for (size_t i = 0; i < functions.size(); ++i) {
        GRef<GOFunction> f = GOObjectFactory::GetInstance()->GetFunction(functions[i]);
        std::vector<double> column;
        std::vector<double> out;
        for (int k = 0; k < kWidth; ++k) {
            f->Evaluate({(k + 0.5) / kWidth}, out);
            column.push_back(out.at(0));
        }
        expected.push_back(column);

        GADict shading(doc, kGAIndirect);
        shading.Put(GName("ShadingType"), GANumber(doc, kGADirect, 2));
        shading.Put(GName("ColorSpace"), contenttest::Name(doc, "DeviceGray"));
        shading.Put(GName("Coords"), contenttest::Numbers(doc, {0, 0, kWidth, 0}));
        shading.Put(GName("Extend"), object("[true true]"));
        shading.Put(GName("Function"), functions[i]);
        shadingpage::AddPage(*document, static_cast<int32_t>(i), GRect{0, 0, kWidth, 1}, shading);
    }
    const std::string path = folder.Native("functions.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    const int pages = static_cast<int>(functions.size());
    written.Reset();
    smooth.Reset();
    made.Reset();
    GOObjectFactory::GetInstance()->ReleaseDocument(doc);
    doc.Reset();
    document.reset();

    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool") ||
        !tooltest::RequireTool("pdftoppm"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf, mutool or pdftoppm missing");
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
    ASSERT_EQ(shadingpage::Render(path, folder.Native(""), true), "");
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("function " + std::to_string(i));
        const std::string mu =
            shadingpage::ReadImage(folder.Native("mu" + std::to_string(i + 1) + ".pgm"), true).samples;
        const std::string pp =
            shadingpage::ReadImage(folder.Native("pp-" + std::to_string(i + 1) + ".pgm"), true).samples;
        ASSERT_EQ(mu.size(), static_cast<size_t>(kWidth));
        ASSERT_EQ(pp.size(), static_cast<size_t>(kWidth));
        double muWorst = 0;
        double ppWorst = 0;
        for (int k = 0; k < kWidth; ++k) {
            const double want = 255 * expected[i][static_cast<size_t>(k)];
            muWorst = std::max(muWorst, std::fabs(static_cast<uint8_t>(mu[static_cast<size_t>(k)]) - want));
            ppWorst = std::max(ppWorst, std::fabs(static_cast<uint8_t>(pp[static_cast<size_t>(k)]) - want));
        }
        EXPECT_LE(muWorst, 2.0) << "mutool";
        EXPECT_LE(ppWorst, 2.0) << "pdftoppm";
    }
}

}  // namespace
