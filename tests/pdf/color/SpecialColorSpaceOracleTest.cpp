// Separation and DeviceN spaces in saved files, read by others: mutool draws
// their tints as the resolved CMYK colours; qpdf checks the edited arrays
// and shows the new names; ghostscript's tiffsep device writes a separation
// per colorant under the new names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SpecialColorSpaceSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "support/ContentModelSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using specialtest::Renames;

constexpr int kSquare = 10;

struct Pam {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::string pixels;
};

// A binary PAM file of 8-bit samples; depth 0 when it is not one.
Pam ReadPam(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Pam pam;
    const size_t end = bytes.find("ENDHDR\n");
    if (bytes.compare(0, 3, "P7\n") != 0 || end == std::string::npos) return pam;
    const std::string header = bytes.substr(0, end);
    auto field = [&](const char* key) {
        const size_t at = header.find(key);
        return at == std::string::npos ? 0 : std::atoi(header.c_str() + at + std::strlen(key));
    };
    pam.width = field("WIDTH ");
    pam.height = field("HEIGHT ");
    pam.depth = field("DEPTH ");
    pam.pixels = bytes.substr(end + 7);
    if (field("MAXVAL ") != 255 ||
        pam.pixels.size() < static_cast<size_t>(pam.width) * pam.height * pam.depth)
        pam.depth = 0;
    return pam;
}

class SpecialColorSpaceOracleTest : public specialtest::SpecialSpaceTest {
protected:
    SpecialColorSpaceOracleTest() : SpecialSpaceTest("vandrel-specialoracle") {}

    // A new page of width squares whose ColorSpace resources are spaces and
    // whose content is the given operators.
    void AddPage(int32_t index, int32_t squares, GADict spaces, const std::string& content) {
        document->InsertNewPage(index, GRect{0, 0, double(squares * kSquare), double(kSquare)});
        GRef<GOPage> page = document->GetPage(index);
        GADict resources(Doc(), kGADirect);
        resources.Put(GName("ColorSpace"), spaces);
        GADict dict = page->GetDict();
        dict.Put(GName("Resources"), resources);
        dict.Put(GName("Contents"), GAStream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()),
                                             GArray<GAFilter>(), false));
    }
    // The array of the syntax as a new indirect object.
    GAArray Indirect(const GAArray& array) {
        GAArray made(Doc(), kGAIndirect);
        for (int32_t i = 0; i < array.GetCount(); ++i) made.Append(array.Get(i));
        return made;
    }
    std::string Save() {
        const std::string path = folder.Native("special.pdf");
        Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }
    // mutool's CMYK raster of each page of path holds, in the middle of
    // square i of page p, the colour expected[p][i].
    void ExpectMutoolDraws(const std::string& path,
                           const std::vector<std::vector<std::vector<double>>>& expected) {
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool"))
            TOOLTEST_ORACLE_UNAVAILABLE("qpdf or mutool missing");
        EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("mutool draw -q -N -O 0 -A 0 -r 72 -c cmyk -o '" +
                                          folder.Native("page%d.pam") + "' '" + path + "' 2>&1",
                                      out))
            << out;
        for (size_t p = 0; p < expected.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const Pam pam = ReadPam(folder.Native("page" + std::to_string(p + 1) + ".pam"));
            ASSERT_EQ(pam.depth, 4);
            ASSERT_EQ(pam.width, static_cast<int>(expected[p].size()) * kSquare);
            for (size_t i = 0; i < expected[p].size(); ++i) {
                const size_t x = i * kSquare + kSquare / 2;
                const size_t y = kSquare / 2;
                const unsigned char* pixel =
                    reinterpret_cast<const unsigned char*>(pam.pixels.data()) + (y * pam.width + x) * 4;
                for (int c = 0; c < 4; ++c) {
                    EXPECT_NEAR(pixel[c] / 255.0, expected[p][i][c], 2.0 / 255)
                        << "square " << i << " ink " << c;
                }
            }
        }
    }
};

TEST_F(SpecialColorSpaceOracleTest, MutoolDrawsTheResolvedColours) {
    GAArray separation = Indirect(GAArray(Parse(
        "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 0.9 0.1 "
        "0.3] /N 1.7 >>]")));
    GAStream program(
        Parse("<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>stream\n"
              "{ dup mul 4 1 roll 1 exch sub 4 1 roll 0.8 mul 4 1 roll 0.5 mul 4 1 roll }"));
    GAArray deviceN = Indirect(With("[/DeviceN [/A /B /C /D] /DeviceCMYK 0]", 3, program));
    const std::vector<std::vector<double>> tints = {{0}, {0.25}, {0.5}, {0.75}, {1}};
    const std::vector<std::vector<double>> values = {
        {0.4, 0.5, 0.25, 0.6}, {1, 0, 0.5, 0.2}, {0.1, 0.9, 0.8, 0.3}, {0, 0, 0, 0}, {1, 1, 1, 1}};

    std::vector<std::vector<std::vector<double>>> expected(2);
    const GAArray arrays[] = {separation, deviceN};
    for (int32_t p = 0; p < 2; ++p) {
        const auto& inputs = p == 0 ? tints : values;
        GRef<GOUniformColorSpace> space = SpaceOf<GOUniformColorSpace>(arrays[p]);
        ASSERT_TRUE(space);
        std::string content;
        for (size_t i = 0; i < inputs.size(); ++i) {
            GArray<double> components;
            std::string operands;
            for (double v : inputs[i]) {
                components.Append(v);
                operands += std::to_string(v) + " ";
            }
            std::unique_ptr<GOColor> resolved =
                space->CreateResolvedColor(*space->ConvertValue(std::make_unique<GOColorNValue>(components)));
            ASSERT_TRUE(resolved);
            ASSERT_EQ(resolved->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
            const GArray<double> cmyk = resolved->GetComponents();
            expected[p].push_back(std::vector<double>(cmyk.GetData(), cmyk.GetData() + cmyk.GetCount()));
            content += "/CS0 cs " + operands + "scn " + std::to_string(i * kSquare) + " 0 " +
                       std::to_string(kSquare) + " " + std::to_string(kSquare) + " re f\n";
        }
        GADict spaces(Doc(), kGADirect);
        spaces.Put(GName("CS0"), arrays[p]);
        AddPage(p, static_cast<int32_t>(inputs.size()), spaces, content);
    }
    ExpectMutoolDraws(Save(), expected);
}

// A palette over a Separation space: each entry is a tint, drawn as the
// colour the tint transform gives in the alternate.
TEST_F(SpecialColorSpaceOracleTest, MutoolDrawsAnIndexedSeparationInTheAlternate) {
    GAArray indexed = Indirect(GAArray(Parse(
        "[/Indexed [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 "
        "0.8 0.1] /N 1 >>] 2 <FF8000>]")));
    GRef<GOUniformColorSpace> space = SpaceOf<GOUniformColorSpace>(indexed);
    ASSERT_TRUE(space);
    std::vector<std::vector<std::vector<double>>> expected(1);
    std::string content;
    for (int32_t index = 0; index < 3; ++index) {
        std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(GOIndexedValue(index));
        ASSERT_TRUE(resolved);
        ASSERT_EQ(resolved->GetFamily(), GOColorSpaceResource::kDeviceCMYK);
        const GArray<double> cmyk = resolved->GetComponents();
        expected[0].push_back(std::vector<double>(cmyk.GetData(), cmyk.GetData() + cmyk.GetCount()));
        content += "/CS0 cs " + std::to_string(index) + " sc " + std::to_string(index * kSquare) + " 0 " +
                   std::to_string(kSquare) + " " + std::to_string(kSquare) + " re f\n";
    }
    // The full tint is the transform's C1.
    EXPECT_EQ(expected[0][0], (std::vector<double>{0, 0.2, 0.8, 0.1}));
    GADict spaces(Doc(), kGADirect);
    spaces.Put(GName("CS0"), indexed);
    AddPage(0, 3, spaces, content);
    ExpectMutoolDraws(Save(), expected);
}

TEST_F(SpecialColorSpaceOracleTest, EditedNamesReachQpdfAndTheSeparations) {
    const std::string nchannel =
        "[/DeviceN [/Spot1 /Spot2] /DeviceCMYK 0 << /Subtype /NChannel /Colorants << /Spot1 [/Separation "
        "/Spot1 /DeviceCMYK "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.5 0 0 0] /N 1 >>] >> /MixingHints << "
        "/PrintingOrder [/Spot1 /Spot2] /Solidities << /Spot1 0.5 >> /DotGain << /Spot2 /Identity >> >> >>]";
    GAStream program(
        Parse("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>stream\n"
              "{ exch 0.5 mul exch 0.2 mul 0 0 }"));
    GAArray deviceN = Indirect(With(nchannel, 3, program));
    GAArray separation =
        Indirect(GAArray(Parse("[/Separation /Spot1 /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 "
                               "0] /C1 [0 0.7 0 0] /N 1 >>]")));
    GAArray process =
        Indirect(GAArray(Parse("[/DeviceN [/C /M /Y /K] /DeviceCMYK /Identity << /Subtype /NChannel /Process "
                               "<< /ColorSpace /DeviceCMYK "
                               "/Components [/C /M /Y /K] >> >>]")));
    GADict spaces(Doc(), kGADirect);
    spaces.Put(GName("CS0"), deviceN);
    spaces.Put(GName("CS1"), separation);
    spaces.Put(GName("CS2"), process);
    AddPage(0, 3, spaces,
            "/CS0 cs 1 0.5 scn 0 0 10 10 re f /CS1 cs 1 scn 10 0 10 10 re f /CS2 cs 0 0 0 0.5 scn 20 0 10 10 "
            "re f");

    auto editable = [&](const GAArray& array) {
        GRef<GOSpecialColorSpace> space = SpaceOf<GOSpecialColorSpace>(array);
        return GRef<GOSpecialColorSpace>(
            dynamic_cast<GOSpecialColorSpace*>(space->PrepareObjectForChange().Get()));
    };
    const GOColorantRenameMap map = Renames({{"Spot1", "Gold"}, {"Spot2", "Silver"}});
    GRef<GOSpecialColorSpace> editedN = editable(deviceN);
    EXPECT_EQ(editedN.Get(), SpaceOf<GOSpecialColorSpace>(deviceN).Get());
    EXPECT_TRUE(editedN->RenameColorants(map));
    EXPECT_TRUE(editable(separation)->RenameColorants(map));
    auto* merged = dynamic_cast<GODeviceNSpace*>(editable(process).Get());
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->ConvertToDeviceN(), 1);
    auto* withColorants = dynamic_cast<GODeviceNSpace*>(editedN.Get());
    withColorants->AddColorantSpace(SpaceOf<GOSeparationSpace>(separation).Get());
    const std::string path = Save();

    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3") || !tooltest::RequireTool("gs"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf, python3 or gs missing");
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
    // Every name of the page's colour spaces as qpdf reads them, references
    // followed, sorted and unique.
    const std::string script = folder.Native("names.py");
    filetest::WriteFile(script,
                        "import json, re, sys\n"
                        "objs = json.load(sys.stdin)['qpdf'][1]\n"
                        "def get(v):\n"
                        "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v):\n"
                        "        o = objs['obj:' + v]\n"
                        "        return o['value'] if 'value' in o else o['stream']['dict']\n"
                        "    return v\n"
                        "names = set()\n"
                        "def walk(v, depth=0):\n"
                        "    v = get(v)\n"
                        "    if depth > 20: return\n"
                        "    if isinstance(v, str) and v.startswith('/'): names.add(v[1:])\n"
                        "    elif isinstance(v, list): [walk(x, depth + 1) for x in v]\n"
                        "    elif isinstance(v, dict):\n"
                        "        for k, x in v.items():\n"
                        "            names.add(k[1:]); walk(x, depth + 1)\n"
                        "root = get(objs['trailer']['value']['/Root'])\n"
                        "page = get(get(root['/Pages'])['/Kids'][0])\n"
                        "walk(get(page['/Resources'])['/ColorSpace'])\n"
                        "print(' '.join(sorted(names)))\n");
    const std::string names =
        tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path + "' | python3 '" + script + "' 2>&1");
    const std::string padded = " " + names + " ";
    for (const char* name : {"Gold", "Silver", "Cyan", "Magenta", "Yellow", "Black", "Colorants"})
        EXPECT_NE(padded.find(std::string(" ") + name + " "), std::string::npos) << name << " in " << names;
    for (const char* name : {"Spot1", "Spot2", "C", "M", "Y", "K", "Process"})
        EXPECT_EQ(padded.find(std::string(" ") + name + " "), std::string::npos) << name << " in " << names;

    std::string out;
    ASSERT_TRUE(tooltest::RunTool("cd '" + folder.Native("") +
                                      "' && gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=tiffsep -r10 "
                                      "-sOutputFile=sep.tif '" +
                                      path + "' 2>&1",
                                  out))
        << out;
    for (const char* ink : {"Cyan", "Magenta", "Yellow", "Black", "Gold", "Silver"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.Native(std::string("sep(") + ink + ").tif"))) << ink;
    }
    for (const char* old : {"Spot1", "Spot2", "C", "M", "Y", "K"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.Native(std::string("sep(") + old + ").tif"))) << old;
    }
}

}  // namespace
