/*
 * Exercises tiling patterns from dictionary text to rendered page: the pattern resource that reads
 * the stream's entries, the coloured and uncoloured colour spaces over it, and the cell content
 * those spaces parse on request. The fixture turns text into an indirect pattern stream, a space
 * is made over that stream, and GetContent then yields the cell and its resource manager, which
 * the space keeps. The later tests edit that cell or manager and follow the change out through
 * Regenerate, ClearCachedState, SetPatternResource, destruction or a visitor's walk. Failures are
 * compared by numeric code through CodeOf, and saved files are read back with qpdf and pdftoppm
 * where those are installed. Tests that open a second document let go of its spaces first, then
 * release it from the factory, then let it close.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ColorSpaceTestSupport.h"
#include "PatternTestSupport.h"
#include "base/core/GHashMap.h"
#include "base/core/GMatrix.h"
#include "base/core/GString.h"
#include "base/core/GTraceSettings.h"
#include "base/io/GMemoryOutStream.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using colortest::CodeOf;
using colortest::ColorSpaceTest;
using patterntest::FamilyVisitor;

// The trace lines written while it lives (the started library's settings
// are replaced by fresh ones at its end).
class TraceCapture {
public:
    // The groups are applied before SetInstance, so the first line traced through the new settings
    // already follows them. Time and location are set to 0 in the Defaults group, which leaves the
    // tests plain message text to search.
    TraceCapture() {
        auto* settings = new GTraceSettings(std::make_unique<GMemoryOutStream>(sink));
        GHashMap<GString, GString> defaults;
        defaults.Set(GString("LogTime"), GString("0"));
        defaults.Set(GString("LogLocation"), GString("0"));
        GTraceGroups groups;
        groups.Set(GBuffer("Defaults"), defaults);
        settings->ApplySettings(groups);
        GTraceSettings::SetInstance(settings);
    }
    // The body runs before the member sink is destroyed, so the global settings stop writing to
    // the buffer while it still exists.
    ~TraceCapture() { GTraceSettings::SetInstance(new GTraceSettings()); }
    // The installed stream refers to this object's own sink, and a copy would replace the global
    // settings a second time when it ends, so copying is ruled out.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Takes a copy of what has arrived so far, by length and not up to a zero byte, so it can be
    // called in the middle of a capture.
    std::string Text() const {
        return std::string(reinterpret_cast<const char*>(sink.GetData()), sink.GetLength());
    }

private:
    GBuffer sink;
};

// The least content object that can be instantiated: it collects what the interpreter appends.
// Clone gives null and Accept visits nothing, so it serves as a target for parsing and not for
// walks or copies.
class PlainContent : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

// Selects an ExtGState, then fills and strokes one rectangle, so a parsed cell holds exactly one
// path. Parsing it usefully needs a /GS0 in the pattern's Resources, which Colored supplies;
// ResourceEntries uses it without one because that test doesn't parse the cell.
constexpr const char* kCell = "/GS0 gs 0 0 5 5 re B";

class GOTilingPatternTest : public ColorSpaceTest {
protected:
    // An indirect pattern stream of the dictionary text (PatternType 1 and
    // the rest) and cell.
    GAStream Pattern(const std::string& entries, const std::string& cell = kCell, GADoc* in = nullptr) {
        // A null document means the fixture's own; RegenerateNeedsTheModifyRight passes a second
        // one so that the stream belongs to the restricted file.
        GADoc& doc = in != nullptr ? *in : Doc();
        const GBuffer bytes =
            colortest::Bytes("<< /PatternType 1 /TilingType 1 /XStep 10 /YStep 10 " + entries + " >>");
        // The text is first parsed as a free-standing inline object, then imported, so that the
        // dictionary belongs to the target document before a stream is built on it.
        GMemoryInStream stream(bytes);
        GAInlineObjectBuilder builder;
        GAObject dict = GAParseInlineObject(&stream, builder);
        GAImportInto(dict, doc, false);
        GAObject made = GAStream(doc, GADict(dict), colortest::Bytes(cell), GArray<GAFilter>(), false);
        // Turning the stream indirect gives it an object number, so several places can refer to
        // one and the same stream. The IsSame checks and the shared-stream tests depend on that.
        made.SetStorage(kGAIndirect, doc);
        return GAStream(made);
    }
    // The GS0 state sets line width 3, which differs from the default 1 and from the widths the
    // tests set, so a width of 3 shows that the cell's own ExtGState was applied.
    GAStream Colored(const std::string& more = "") {
        return Pattern("/PaintType 1 /BBox [0 0 10 10] /Resources << /ExtGState << /GS0 << /LW 3 >> >> >> " +
                       more);
    }
    GRef<GOColoredTilingColorSpace> SpaceOf(const GAStream& stream) {
        return Make<GOColoredTilingColorSpace>(stream);
    }
    static GBuffer Data(const GAStream& stream) {
        GBuffer out;
        stream.GetData(out);
        return out;
    }
    // qpdf's JSON of a saved file names no private tiling array.
    static void ExpectNoPrivateArrays(const std::string& path) {
        // Without qpdf the helper returns and checks nothing, so callers that need the tool for
        // later steps ask for it themselves.
        if (!tooltest::RequireTool("qpdf")) return;
        const std::string json = tooltest::RunCommand("qpdf --json '" + path + "' 2>&1");
        // Proves that qpdf really printed objects. Error text is merged into the same output, and
        // without this check a failed run would pass the two searches below simply by not
        // containing the names.
        EXPECT_NE(json.find("\"obj:"), std::string::npos) << path;
        EXPECT_EQ(json.find("ColoredPattern"), std::string::npos) << path;
        EXPECT_EQ(json.find("UncoloredPattern"), std::string::npos) << path;
    }
    static std::string Text(const GBuffer& bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetLength());
    }
};

TEST_F(GOTilingPatternTest, ResourceEntries) {
    struct BBoxCase {
        const char* entry;
        GRect box;
        int32_t code;
    };
    // Corners may come in any order: [10 10 0 0] is read as the box 0 0 10 10. A missing entry, a
    // short array, a number in place of the array and a name among the numbers all raise the same
    // code.
    const BBoxCase boxes[] = {
        {"/BBox [10 10 0 0]", GRect{0, 0, 10, 10}, 0},
        {"/BBox [0 0 4 8]", GRect{0, 0, 4, 8}, 0},
        {"", GRect{}, 1118002},
        {"/BBox [0 0 1]", GRect{}, 1118002},
        {"/BBox 5", GRect{}, 1118002},
        {"/BBox [0 0 1 /X]", GRect{}, 1118002},
    };
    for (const BBoxCase& c : boxes) {
        // Making the resource succeeds even for a bad BBox, because the entry is read when GetBBox
        // is called. That is why the call inside CodeOf is GetBBox and not the factory's.
        GRef<GOTilingPatternResource> resource =
            Factory().GetTilingPattern(Pattern(std::string("/PaintType 1 ") + c.entry));
        GRect box;
        EXPECT_EQ(CodeOf([&] { box = resource->GetBBox(); }), c.code) << c.entry;
        // After a failure box was never assigned, so its value is compared just for the entries
        // that can be read.
        if (c.code == 0) {
            EXPECT_EQ(box, c.box) << c.entry;
        }
    }
    struct PaintCase {
        const char* entry;
        bool colored;
        int32_t code;
    };
    // A number other than 1 counts as uncoloured, so 1.5 gives false without an error, while a
    // missing entry or a name raises 1118000.
    const PaintCase paints[] = {
        {"/PaintType 1", true, 0}, {"/PaintType 2", false, 0},          {"/PaintType 1.5", false, 0},
        {"", false, 1118000},      {"/PaintType /One", false, 1118000},
    };
    for (const PaintCase& c : paints) {
        GRef<GOTilingPatternResource> resource = Factory().GetTilingPattern(Pattern(c.entry));
        // Starts as false so that the failing cases, where the lambda throws before assigning,
        // match the false in their table row.
        bool colored = false;
        EXPECT_EQ(CodeOf([&] { colored = resource->IsColored(); }), c.code) << c.entry;
        EXPECT_EQ(colored, c.colored) << c.entry;
    }
    // A Matrix that is not an array is no error: the default matrix comes back, in contrast to
    // BBox and PaintType, which raise.
    GRef<GOTilingPatternResource> resource = Factory().GetTilingPattern(Pattern("/PaintType 1 /Matrix 2"));
    EXPECT_EQ(resource->GetMatrix(), GMatrix());
    resource->SetMatrix(GMatrix{2, 0, 0, 2, 1, 1});
    EXPECT_EQ(resource->GetMatrix(), (GMatrix{2, 0, 0, 2, 1, 1}));
    EXPECT_TRUE(resource->GetKindSet().Contains(GOObjectKind::kTilingPatternResource));
    // One resource per stream; another PatternType is refused.
    EXPECT_EQ(Factory().GetTilingPattern(resource->GetStream()).Get(), resource.Get());
    GAStream shading = Stream("<< /PatternType 2 >>", "");
    EXPECT_EQ(CodeOf([&] { Factory().GetTilingPattern(shading); }), 1111008);
}

TEST_F(GOTilingPatternTest, SpacesOverTheirArrays) {
    GAStream stream = Colored();
    GRef<GOColoredTilingColorSpace> colored = SpaceOf(stream);
    ASSERT_TRUE(colored);
    // The family numbers tell the kinds apart: 0x1000 for the coloured space, 0x2000 for the
    // uncoloured one and 0x4000 for the [/Pattern base] space. FamilyVisitor records the same
    // numbers in AcceptRegeneratesThroughTheStrategy.
    EXPECT_EQ(colored->GetFamily(), 0x1000);
    GBuffer name;
    colored->GetFamilyName(name);
    EXPECT_EQ(name, GBuffer("TilingPattern"));
    EXPECT_TRUE(colored->IsColored());
    // A coloured pattern brings its own colours and has no base. Asking for the base raises,
    // whereas GetResolvedSpace answers null, so callers need to handle the two differently.
    EXPECT_EQ(CodeOf([&] { colored->GetBaseSpace(); }), 1118000);
    EXPECT_EQ(colored->GetResolvedSpace(), nullptr);
    EXPECT_EQ(colored->GetBBox(), (GRect{0, 0, 10, 10}));
    EXPECT_EQ(colored->GetPatternResource(), Factory().GetTilingPattern(stream).Get());
    // The private array names the stream.
    GAArray array(colored->GetObject());
    EXPECT_EQ(GAName(array.Get(0)).GetBytes(), GBuffer("ColoredPattern"));
    EXPECT_TRUE(array.Get(1).IsSame(stream));
    // The factory makes the space of the private array too; the two are equal.
    GRef<GOColoredTilingColorSpace> again =
        Make<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(stream));
    // Made from the stream and from its array, the two are separate objects, so pointer comparison
    // is not enough to tell whether two colours use the same pattern; IsEqual is needed.
    EXPECT_NE(again.Get(), colored.Get());
    EXPECT_TRUE(again->IsEqual(*colored));

    // [/Pattern /DeviceRGB] and an uncoloured space over it.
    GRef<GOTilingBaseSpace> base = Make<GOTilingBaseSpace>("[/Pattern /DeviceRGB]");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetFamily(), 0x4000);
    EXPECT_EQ(base->GetComponentCount(), 3);
    // The stream here has PaintType 1, yet the space over it reports uncoloured below: the class
    // of the space decides, not the entry in the stream.
    GRef<GOUncoloredTilingColorSpace> uncolored =
        Make<GOUncoloredTilingColorSpace>(GOUncoloredTilingColorSpace::MakeArray(stream, base->GetObject()));
    ASSERT_TRUE(uncolored);
    EXPECT_EQ(uncolored->GetFamily(), 0x2000);
    uncolored->GetFamilyName(name);
    EXPECT_EQ(name, GBuffer("UncoloredTilingPattern"));
    EXPECT_FALSE(uncolored->IsColored());
    EXPECT_EQ(uncolored->GetBaseSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    // The default value takes its length from the base, so DeviceRGB gives three components, each
    // of them 0.
    std::unique_ptr<GOColorValue> value = uncolored->CreateDefaultValue();
    ASSERT_NE(value, nullptr);
    GOColor black(uncolored.Get(), std::move(value));
    EXPECT_EQ(black.GetComponents().GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(black.GetComponents()[i], 0);
    GArray<double> wild;
    for (double v : {-1.0, 0.5, 7.0}) wild.Append(v);
    GOColor clamped(uncolored.Get(), wild);
    // NormalizeValue changes the value it is given, so it works on a clone and clamped keeps its
    // own numbers. With DeviceRGB as base, -1 rises to 0 and 7 falls to 1.
    std::unique_ptr<GOColorValue> copy = clamped.GetColorValue()->Clone();
    uncolored->NormalizeValue(*copy);
    GOColor normal(uncolored.Get(), std::move(copy));
    EXPECT_EQ(normal.GetComponents()[0], 0);
    EXPECT_EQ(normal.GetComponents()[2], 1);
    // Both spaces share one stream but differ in kind. Equality is tried from either side because
    // each class has to reject the other.
    EXPECT_FALSE(uncolored->IsEqual(*colored));
    EXPECT_FALSE(colored->IsEqual(*uncolored));

    // A space whose element 1 is no stream has no pattern.
    GAArray empty(Doc(), kGADirect);
    empty.Append(GAName(Doc(), GBuffer("ColoredPattern"), kGADirect));
    empty.Append(GANull());
    GRef<GOColoredTilingColorSpace> none = Make<GOColoredTilingColorSpace>(empty);
    ASSERT_TRUE(none);
    // With a null in the stream's place, the pointer getters answer null while GetBBox and
    // GetMatrix raise, since no value could stand for a missing box or matrix.
    EXPECT_EQ(none->GetPatternResource(), nullptr);
    EXPECT_EQ(none->GetContent(), nullptr);
    EXPECT_EQ(none->GetResourceManager(), nullptr);
    EXPECT_EQ(CodeOf([&] { none->GetBBox(); }), 1118002);
    EXPECT_EQ(CodeOf([&] { none->GetMatrix(); }), 1118003);
    // A space over an object the array cannot be read from: the cell's
    // manager fails with 1118001.
    GRef<GOColoredTilingColorSpace> unreadable = GMakeRef<GOColoredTilingColorSpace>(Obj("<< /A 1 >>"));
    EXPECT_EQ(CodeOf([&] { unreadable->GetResourceManager(); }), 1118001);
}

TEST_F(GOTilingPatternTest, CellParsesFromTheRecordedState) {
    GAStream stream = Colored();
    // A page's content selects the pattern under a matrix, a clip and a
    // line width.
    GADict resources(Obj("<< /Pattern << >> >>"));
    // The pattern is entered under P1 before the manager is made, because the interpreter resolves
    // the scn operand through that manager.
    GADict(resources.Get(GName("Pattern"))).Put(GName("P1"), stream);
    GOResourceManager manager(resources);
    PlainContent page;
    // Before the pattern is chosen, the matrix, a clip, line width 9 and stroke grey 0.5 are in
    // force. The first rectangle ends in n and paints nothing, so the page holds one object, the
    // filled one.
    const std::string text = "2 0 0 2 5 5 cm 0 0 8 8 re W n 9 w 0.5 G /Pattern cs /P1 scn 0 0 1 1 re f";
    GOContentInterpreter interpreter;
    interpreter.Interpret(std::vector<GBuffer>{colortest::Bytes(text)}, &manager, &page, 65536);
    ASSERT_EQ(page.GetCount(), 1);
    GOColorSpaceResource* fill = static_cast<GOPath*>(page.GetObject(0))->GetFillColor().GetColorSpace();
    ASSERT_TRUE(fill != nullptr && fill->GetKindSet().Contains(GOObjectKind::kColoredTilingColorSpace));
    auto* space = static_cast<GOColoredTilingColorSpace*>(fill);

    // What the interpreter recorded at scn: the width survives, while the matrix and clip are
    // gone, since the cell is drawn in pattern space and not in that of the page. The page sets no
    // soft mask; the next test covers that part.
    const GOGraphicState& recorded = space->GetPatternGraphicState();
    EXPECT_EQ(recorded.GetMatrix(), GMatrix());
    EXPECT_EQ(recorded.GetClip(), nullptr);
    EXPECT_EQ(recorded.GetSoftMask(), nullptr);
    EXPECT_EQ(recorded.GetLineWidth(), 9);

    GOContent* cell = space->GetContent();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->GetCount(), 1);
    EXPECT_TRUE(cell->GetKindSet().Contains(GOObjectKind::kTilingPatternContent));
    // The container link from cell to space is what later shows which space owns the cell, once
    // Regenerate or a walk has moved it.
    EXPECT_EQ(cell->GetContainer(), static_cast<GOContainer*>(space));
    auto* path = static_cast<GOPath*>(cell->GetObject(0));
    EXPECT_EQ(path->GetMatrix(), GMatrix());
    EXPECT_EQ(path->GetClip(), nullptr);
    // The cell's own ExtGState on top of the recorded line width.
    EXPECT_EQ(path->GetLineWidth(), 3);
    // The cell sets no stroke colour, so the grey 0.5 must come from the page's G operator through
    // the recorded state.
    ASSERT_EQ(path->GetStrokeColor().GetComponents().GetCount(), 1);
    EXPECT_EQ(path->GetStrokeColor().GetComponents()[0], 0.5);
    // Once the cell exists the recorded state stays.
    GOGraphicState other;
    // The cell was parsed with width 9, so taking width 4 now would leave the state out of step
    // with the objects already made from it. The call is ignored and the same cell remains.
    other.SetLineWidth(4);
    space->SetPatternGraphicState(other);
    EXPECT_EQ(space->GetPatternGraphicState().GetLineWidth(), 9);
    EXPECT_EQ(space->GetContent(), cell);
}

TEST_F(GOTilingPatternTest, RecordedStateDropsMatrixClipAndSoftMask) {
    GRef<GOColoredTilingColorSpace> space = SpaceOf(Colored());
    GOGraphicState first;
    first.SetLineWidth(2);
    GOGraphicState second;
    second.SetLineWidth(5);
    second.SetMatrix(GMatrix{3, 0, 0, 3, 1, 1});
    GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(GADict(Obj("<< /S /Alpha >>")));
    second.SetSoftMask(mask.Get());
    second.SetFillAlpha(0.5);
    ASSERT_NE(second.GetSoftMask(), nullptr);
    // Until the cell exists a later state replaces the earlier one: width 5 is expected, not 2.
    space->SetPatternGraphicState(first);
    space->SetPatternGraphicState(second);
    const GOGraphicState& recorded = space->GetPatternGraphicState();
    EXPECT_EQ(recorded.GetLineWidth(), 5);
    EXPECT_EQ(recorded.GetFillAlpha(), 0.5);
    EXPECT_EQ(recorded.GetMatrix(), GMatrix());
    EXPECT_EQ(recorded.GetSoftMask(), nullptr);
    // The state given keeps its own parts.
    EXPECT_NE(second.GetSoftMask(), nullptr);
    // The parts are dropped from the space's own copy, so the caller's graphic state can go on
    // being used for the page.
    EXPECT_EQ(second.GetMatrix(), (GMatrix{3, 0, 0, 3, 1, 1}));

    // ClearCachedState resets the state and parses again from it.
    GOContent* cell = space->GetContent();
    ASSERT_NE(cell, nullptr);
    // Clearing also lifts the lock seen in the previous test: the width is back at its default 1,
    // and a new state is accepted before the next parse, here with width 2.
    space->ClearCachedState();
    EXPECT_EQ(space->GetPatternGraphicState().GetLineWidth(), 1);
    space->SetPatternGraphicState(first);
    ASSERT_NE(space->GetContent(), nullptr);
    EXPECT_EQ(space->GetPatternGraphicState().GetLineWidth(), 2);
}

TEST_F(GOTilingPatternTest, RegenerateWritesANewFlateStream) {
    GAStream stream = Colored("/Matrix [1 0 0 1 3 3]");
    // Bytes and Resources are noted before any edit, so the checks after Regenerate can show that
    // the original stream was left alone.
    const GBuffer oldData = Data(stream);
    const GAObject oldResources = stream.GetDict().Get(GName("Resources"));
    GRef<GOColoredTilingColorSpace> space = SpaceOf(stream);
    GOContent* cell = space->GetContent();
    ASSERT_NE(cell, nullptr);
    // Unchanged: nothing is written.
    EXPECT_FALSE(space->Regenerate(nullptr));

    auto* path = static_cast<GOPath*>(cell->GetObject(0));
    // The two edits take different routes in the output. Width can be written as the operator 6 w,
    // while PDF has no operator for overprint, so it needs an ExtGState entry and makes the
    // generator add to the Resources.
    path->SetFillOverprint(true);
    path->SetLineWidth(6);
    ASSERT_TRUE(cell->IsModified());
    GRef<GOTilingColorSpace> made = space->Regenerate(nullptr);
    ASSERT_TRUE(made);
    EXPECT_NE(made.Get(), space.Get());
    EXPECT_TRUE(made->GetKindSet().Contains(GOObjectKind::kColoredTilingColorSpace));
    // The new space holds the edited cell; the old one parses its stream again.
    EXPECT_EQ(made->GetContent(), cell);
    EXPECT_EQ(cell->GetContainer(), static_cast<GOContainer*>(made.Get()));
    EXPECT_FALSE(cell->IsModified());
    GOContent* reparsed = space->GetContent();
    ASSERT_NE(reparsed, nullptr);
    EXPECT_NE(reparsed, cell);
    EXPECT_EQ(static_cast<GOPath*>(reparsed->GetObject(0))->GetLineWidth(), 3);

    // The old stream is as it was.
    EXPECT_EQ(Data(stream), oldData);
    EXPECT_TRUE(stream.GetDict().Get(GName("Resources")).IsSame(oldResources));
    // The fixture writes its streams without filters, so a Filter entry here would mean that the
    // old stream had been rewritten.
    EXPECT_FALSE(stream.GetDict().Has(GName("Filter")));
    // The new one: Flate, the old entries, the old Resources and what the
    // generator added.
    GOTilingPatternResource* pattern = made->GetPatternResource();
    ASSERT_NE(pattern, nullptr);
    const GAStream fresh = pattern->GetStream();
    EXPECT_FALSE(fresh.IsSame(stream));
    EXPECT_EQ(GAName(fresh.GetDict().Get(GName("Filter"))).GetBytes(), GBuffer("FlateDecode"));
    EXPECT_EQ(pattern->GetMatrix(), (GMatrix{1, 0, 0, 1, 3, 3}));
    EXPECT_EQ(pattern->GetBBox(), (GRect{0, 0, 10, 10}));
    const GADict written(fresh.GetDict().Get(GName("Resources")));
    // GS0 must still be there because the old Resources are carried over, and the overprint state
    // makes at least a second entry.
    const GADict states(written.Get(GName("ExtGState")));
    EXPECT_TRUE(states.Has(GName("GS0")));
    EXPECT_GE(states.GetCount(), 2);
    const std::string text = Text(Data(fresh));
    EXPECT_NE(text.find("6 w"), std::string::npos) << text;
    EXPECT_NE(text.find(" re"), std::string::npos) << text;
    // The written cell parses back as edited.
    GOContent* back = Make<GOColoredTilingColorSpace>(fresh)->GetContent();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetCount(), 1);
    EXPECT_EQ(static_cast<GOPath*>(back->GetObject(0))->GetLineWidth(), 6);
    EXPECT_TRUE(static_cast<GOPath*>(back->GetObject(0))->GetFillOverprint());

    // qpdf reads the old stream unchanged and the new one decoded.
    const std::string path0 = folder.Native("regenerated.pdf");
    // Hanging both streams in the catalog makes them reachable from the root of the saved file and
    // fixes their positions: 0 is the old stream, 1 the new.
    GADict root = Doc().GetRoot();
    GAArray both(Doc(), kGADirect);
    both.Append(stream);
    both.Append(fresh);
    root.Put(GName("VQTRTestPatterns"), both);
    Doc().Save(GADocSaveParams(0, filetest::P(path0), 0, 0));
    if (!tooltest::RequireTool("qpdf")) TOOLTEST_ORACLE_UNAVAILABLE("qpdf missing");
    ExpectNoPrivateArrays(path0);
    // The saved file numbers its objects anew: the two are found in the
    // catalog's array.
    const std::string script = Write("numbers.py",
                                     "import json, sys\n"
                                     "objs = json.load(sys.stdin)['qpdf'][1]\n"
                                     "root = objs['obj:' + objs['trailer']['value']['/Root']]['value']\n"
                                     "print(root['/VQTRTestPatterns'][int(sys.argv[1])].split()[0])\n");
    auto number = [&](int i) {
        return tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path0 + "' | python3 '" + script +
                                    "' " + std::to_string(i));
    };
    const std::string oldNumber = number(0);
    const std::string newNumber = number(1);
    // An empty option prints the object's dictionary; --filtered-stream-data prints the stream
    // after its filters are undone, so the Flate stream can be compared as plain text.
    auto show = [&](const std::string& number, const char* how) {
        return tooltest::RunCommand("qpdf --show-object=" + number + " " + how + " '" + path0 + "'");
    };
    EXPECT_EQ(show(oldNumber, "--filtered-stream-data"), Text(oldData));
    const std::string oldShown = show(oldNumber, "");
    EXPECT_EQ(oldShown.find("/Filter"), std::string::npos) << oldShown;
    EXPECT_NE(oldShown.find("/GS0"), std::string::npos) << oldShown;
    // The comparison is made without closing newlines, since the generator's text may end in some
    // that the captured command output doesn't have.
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    EXPECT_EQ(show(newNumber, "--filtered-stream-data"), trimmed);
    EXPECT_NE(show(newNumber, "").find("/FlateDecode"), std::string::npos);
    // The tool's own output is thrown away and the shell prints its exit status, so the expected
    // text is a plain 0.
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path0 + "' >/dev/null 2>&1; echo $?"), "0");
}

TEST_F(GOTilingPatternTest, RegenerateNeedsTheModifyRight) {
    const std::string raw = RawPagesPdf(1, [](int) { return "/Pattern cs /P1 scn 0 0 10 10 re f"; });
    const std::string restricted =
        QpdfFixture("restricted.pdf", raw, "--encrypt \"\" owner 256 --modify=none --");
    // No fixture could be made, so there is nothing to open and the test ends here.
    if (restricted.empty()) return;
    GODocument doc{filetest::P(restricted)};
    GADoc& pdf = doc.GetGADoc();
    // The cell needs no Resources, so the missing permission is the one obstacle that Regenerate
    // meets.
    GAStream stream = Pattern("/PaintType 1 /BBox [0 0 10 10]", "0 0 5 5 re f", &pdf);
    const GBuffer before = Data(stream);
    GRef<GOColoredTilingColorSpace> space = SpaceOf(stream);
    GOContent* cell = space->GetContent();
    ASSERT_NE(cell, nullptr);
    // The edit gives Regenerate something to write. With an unmodified cell it returns null, as
    // the test above shows, and the refusal would not be seen.
    static_cast<GOPath*>(cell->GetObject(0))->SetLineWidth(4);
    // Asked of the walk's document, or else of the stream's.
    EXPECT_EQ(CodeOf([&] { space->Regenerate(nullptr); }), 1122100);
    // The first call had no document on the traversal context and went by the stream's; from here
    // on the walk's document is there to be asked. Both lead to the same restricted file and to
    // the same code.
    GOTraversalScope entered(GOTraversalContext::PushDocument(&doc));
    EXPECT_EQ(CodeOf([&] { space->Regenerate(nullptr); }), 1122100);
    // Refused before anything was written.
    EXPECT_TRUE(cell->IsModified());
    EXPECT_EQ(space->GetContent(), cell);
    EXPECT_EQ(Data(stream), before);
    // The space refers to objects of this document, so it is dropped first, and then the factory
    // gives up what it holds for the document while doc is still open.
    space.Reset();
    Factory().ReleaseDocument(pdf);
}

// A changed cell manager over a pattern without Resources is written into a
// copy of the stream, never into the stream that other users share.
TEST_F(GOTilingPatternTest, ChangedResourcesAreWrittenBackThroughACopy) {
    enum Point { kClear, kSetPattern, kDestroy };
    for (Point point : {kClear, kSetPattern, kDestroy}) {
        SCOPED_TRACE(point);
        GAStream stream = Pattern("/PaintType 1 /BBox [0 0 10 10]", "0 0 5 5 re f");
        // Named elsewhere too: shared.
        GAArray elsewhere(Doc(), kGAIndirect);
        elsewhere.Append(stream);
        // Built directly and not by Make, so the factory is not asked to hold it and the Reset in
        // kDestroy can really end the space.
        GRef<GOColoredTilingColorSpace> space =
            GMakeRef<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(stream));
        ASSERT_NE(space->GetContent(), nullptr);
        GOResourceManager* manager = space->GetResourceManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(manager->HasResourcesDict());
        GRef<GOExtGStateResource> state = manager->NewExtGState();
        // GetName does more than look up: for a state the manager doesn't know yet it assigns a
        // name in the ExtGState resources, which is what marks the manager as modified.
        const GName name = manager->GetName(state.Get());
        ASSERT_TRUE(manager->IsModified());
        GOTilingPatternResource* old = space->GetPatternResource();
        // Started after the set-up, so the captured text belongs to the chosen case alone.
        TraceCapture trace;
        switch (point) {
            case kClear: {
                space->ClearCachedState();
                // The space's pattern is now the copy that holds the entry.
                GOTilingPatternResource* now = space->GetPatternResource();
                ASSERT_NE(now, nullptr);
                EXPECT_NE(now, old);
                const GADict resources(now->GetStream().GetDict().Get(GName("Resources")));
                EXPECT_TRUE(GADict(resources.Get(GName("ExtGState"))).Get(name).IsSame(state->GetObject()));
                // The copy differs from the shared stream in its Resources and not in its cell
                // bytes.
                EXPECT_EQ(Data(now->GetStream()), Data(stream));
                // The private array has to be switched along with the resource, otherwise a space
                // made again from that array would return to the stream without the entry.
                EXPECT_TRUE(GAArray(space->GetObject()).Get(1).IsSame(now->GetStream()));
                // The cell is parsed again, with the written Resources.
                EXPECT_NE(space->GetContent(), nullptr);
                EXPECT_TRUE(space->GetResourceManager()->HasResourcesDict());
                break;
            }
            case kSetPattern: {
                GRef<GOTilingPatternResource> other =
                    Factory().GetTilingPattern(Pattern("/PaintType 1 /BBox [0 0 4 4]", "0 0 1 1 re f"));
                // The pending entry belonged to the old pattern, so it must not follow to the new
                // one: the manager fetched afterwards is unmodified, and the loss shows up in the
                // trace.
                space->SetPatternResource(other.Get());
                EXPECT_EQ(space->GetPatternResource(), other.Get());
                EXPECT_EQ(space->GetBBox(), (GRect{0, 0, 4, 4}));
                EXPECT_TRUE(GAArray(space->GetObject()).Get(1).IsSame(other->GetStream()));
                ASSERT_NE(space->GetContent(), nullptr);
                EXPECT_FALSE(space->GetResourceManager()->IsModified());
                // Null is a valid argument that unbinds the space. Element 1 of the array becomes
                // a null object, the same form that SpacesOverTheirArrays starts from.
                space->SetPatternResource(nullptr);
                EXPECT_EQ(space->GetPatternResource(), nullptr);
                EXPECT_EQ(GAArray(space->GetObject()).Get(1).GetType(), kGANullType);
                break;
            }
            case kDestroy:
                space.Reset();
                break;
        }
        // The shared stream stays as it was; where the pattern goes, the trace
        // says that the Resources were not written.
        EXPECT_FALSE(stream.GetDict().Has(GName("Resources")));
        // One comparison covers the three cases: the message is expected for kSetPattern and
        // kDestroy, and must be absent for kClear, where the entry did reach a stream.
        EXPECT_EQ(trace.Text().find("Resources not written back") != std::string::npos, point != kClear)
            << trace.Text();
    }
}

// In a document that cannot be written the write-back fails: ClearCachedState
// and SetPatternResource raise and keep the cell; destruction traces what it
// did not write.
TEST_F(GOTilingPatternTest, FailedWriteBackIsRaisedNotDropped) {
    GAStream stream = Pattern("/PaintType 1 /BBox [0 0 10 10]", "0 0 5 5 re f");
    GADict root = Doc().GetRoot();
    // Both patterns go into the catalog so that the saved file contains them and they can be found
    // by key after reopening.
    root.Put(GName("VQTRTestPattern"), stream);
    root.Put(GName("VQTRTestOther"), Pattern("/PaintType 1 /BBox [0 0 4 4]", "0 0 1 1 re f"));
    const std::string path = folder.Native("readonly.pdf");
    Doc().Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    ExpectNoPrivateArrays(path);

    // The three rounds are ClearCachedState, SetPatternResource and plain destruction. The
    // document is opened anew in each, so no round sees what an earlier one left behind.
    for (int point = 0; point < 3; ++point) {
        SCOPED_TRACE(point);
        GADoc readOnly(filetest::P(path), GBuffer(), false);
        {
            // The inner block ends the handles, spaces and resources of this document before it is
            // released from the factory and closed.
            const GADict catalog = readOnly.GetRoot();
            const GAStream saved(catalog.Get(GName("VQTRTestPattern")));
            GRef<GOColoredTilingColorSpace> space =
                GMakeRef<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(saved));
            GOContent* cell = space->GetContent();
            ASSERT_NE(cell, nullptr);
            GOResourceManager* manager = space->GetResourceManager();
            GRef<GOTilingPatternResource> other =
                Factory().GetTilingPattern(GAStream(catalog.Get(GName("VQTRTestOther"))));
            // Naming a pattern that the manager hasn't seen leaves it with an unwritten entry,
            // which is the change that the write-back will fail on.
            manager->GetName(other.Get());
            ASSERT_TRUE(manager->IsModified());
            if (point == 0) {
                EXPECT_THROW(space->ClearCachedState(), GAException);
            } else if (point == 1) {
                // Binding the space to the pattern it already has is not a shortcut past the
                // write-back: the pending entry is still due, so the call raises.
                GRef<GOTilingPatternResource> same = Factory().GetTilingPattern(saved);
                // Bound again to its own pattern, which takes the write.
                EXPECT_THROW(space->SetPatternResource(same.Get()), GAException);
                EXPECT_EQ(space->GetPatternResource(), same.Get());
            }
            // The capture begins after the calls that throw, so the text checked below comes from
            // dropping the space.
            TraceCapture trace;
            if (point < 2) {
                // Nothing was dropped.
                EXPECT_EQ(space->GetContent(), cell);
                EXPECT_EQ(space->GetResourceManager(), manager);
                EXPECT_TRUE(manager->IsModified());
            }
            // A space that goes away has no caller to raise to, so here the unwritten Resources
            // may lead to a trace line but not to an exception.
            EXPECT_NO_THROW(space.Reset());
            if (point == 2) {
                EXPECT_NE(trace.Text().find("Resources not written back"), std::string::npos);
                // No failure was caught: no cause follows.
                EXPECT_EQ(trace.Text().find("shared ("), std::string::npos) << trace.Text();
            }
            EXPECT_FALSE(saved.GetDict().Has(GName("Resources")));
        }
        Factory().ReleaseDocument(readOnly);
    }
}

// A page filled with a coloured and an uncoloured tiling pattern renders the
// same after its content and the coloured cell are written again without a
// change; no saved file holds a private tiling array.
TEST_F(GOTilingPatternTest, RegeneratedPageRendersTheSame) {
    // Two diagonal squares of grey 0.25 and 0.75 give the coloured cell its own shades, which can
    // be told apart in the rendered image.
    GAStream colored = Pattern("/PaintType 1 /BBox [0 0 10 10] /Matrix [1 0 0 1 0 0]",
                               "0.25 g 0 0 5 5 re f 0.75 g 5 5 5 5 re f");
    // The cell names no colour, as an uncoloured pattern requires; the grey 0.5 comes from the
    // page's scn. Its left half is painted, so the result is stripes 4 units wide, repeating every
    // 8.
    GAStream uncolored = Pattern("/PaintType 2 /BBox [0 0 8 8] /XStep 8 /YStep 8", "0 0 4 8 re f");
    document->InsertNewPage(0, GRect{0, 0, 40, 40});
    GRef<GOPage> page = document->GetPage(0);
    GADict resources(Obj("<< /Pattern << >> /ColorSpace << /CsP [/Pattern /DeviceGray] >> >>"));
    GADict patterns(resources.Get(GName("Pattern")));
    patterns.Put(GName("P1"), colored);
    patterns.Put(GName("P2"), uncolored);
    GADict pageDict = page->GetDict();
    pageDict.Put(GName("Resources"), resources);
    // The left half of the page is filled through the plain /Pattern space. The right half goes
    // through CsP, whose DeviceGray base is what lets scn take a number before the pattern name.
    const std::string text = "/Pattern cs /P1 scn 0 0 20 40 re f /CsP cs 0.5 /P2 scn 20 0 20 40 re f";
    pageDict.Put(GName("Contents"), GAStream(Doc(), GADict(Doc(), kGADirect), colortest::Bytes(text),
                                             GArray<GAFilter>(), false));
    const std::string before = folder.Native("before.pdf");
    Doc().Save(GADocSaveParams(0, filetest::P(before), 0, 0));

    // The saved file, opened: its page's content parsed and written again
    // by the generator.
    GODocument opened{filetest::P(before)};
    GADoc& doc = opened.GetGADoc();
    page = opened.GetPage(0);
    pageDict = page->GetDict();
    GOContent* content = page->GetContent();
    // One object for each filled rectangle; index 1 is the right half with the uncoloured pattern.
    ASSERT_EQ(content->GetCount(), 2);
    GOColorSpaceResource* fill = static_cast<GOPath*>(content->GetObject(1))->GetFillColor().GetColorSpace();
    ASSERT_TRUE(fill != nullptr && fill->GetKindSet().Contains(GOObjectKind::kUncoloredTilingColorSpace));
    GBuffer written;
    {
        // The generator gets the page's own manager so that the names it writes, such as /P1, are
        // those of the page's Resources. Its result is taken before the generator goes out of
        // scope.
        GOContentGenerator generator(page->GetResourceManager());
        content->Accept(&generator);
        written = generator.GetResult();
    }
    EXPECT_NE(Text(written).find("/P1 scn"), std::string::npos) << Text(written);
    // The coloured cell, written again unchanged.
    GADict pageResources = page->GetResourceManager()->GetResourcesDict();
    GADict pagePatterns(pageResources.Get(GName("Pattern")));
    GRef<GOColoredTilingColorSpace> space = SpaceOf(GAStream(pagePatterns.Get(GName("P1"))));
    ASSERT_NE(space->GetContent(), nullptr);
    // Nothing in the cell changed, so it is marked by hand; otherwise Regenerate would return null
    // and there would be no new stream to compare.
    space->GetContent()->SetModified();
    GRef<GOTilingColorSpace> made = space->Regenerate(nullptr);
    ASSERT_TRUE(made);
    // Regenerate leaves the page's dictionaries alone, so the new stream is put under the name
    // that the written content uses.
    pagePatterns.Put(GName("P1"), made->GetPatternResource()->GetStream());
    pageDict.Put(GName("Contents"),
                 GAStream(doc, GADict(doc, kGADirect), written, GArray<GAFilter>(), false));
    const std::string after = folder.Native("after.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(after), 0, 0));
    // The spaces and the page of the opened document are let go before the factory releases that
    // document.
    space.Reset();
    made.Reset();
    page.Reset();
    Factory().ReleaseDocument(doc);

    if (!tooltest::RequireTool("pdftoppm") || !tooltest::RequireTool("qpdf"))
        TOOLTEST_ORACLE_UNAVAILABLE("pdftoppm or qpdf missing");
    for (const std::string& file : {before, after}) {
        ExpectNoPrivateArrays(file);
        std::string out;
        // At 72 dpi one PDF unit is one pixel, so the 40 by 40 page has cell edges on pixel
        // borders. The tool adds the page number and extension to the given prefix, hence the
        // -1.pgm read below.
        ASSERT_TRUE(tooltest::RunTool("pdftoppm -r 72 -gray '" + file + "' '" + file + "' 2>&1", out)) << out;
    }
    const std::string first = filetest::ReadFile(before + "-1.pgm");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, filetest::ReadFile(after + "-1.pgm"));
    // The page is not blank: both patterns painted.
    EXPECT_NE(first.find('\x40'), std::string::npos);
}

// A walk that enters tiling cells regenerates a changed cell and records the
// new space as the replacement; one that does not leaves the cell alone.
TEST_F(GOTilingPatternTest, AcceptRegeneratesThroughTheStrategy) {
    // Both kinds of space go over the same sort of stream, so a difference in outcome can come
    // from the space class alone.
    for (bool uncolored : {false, true}) {
        SCOPED_TRACE(uncolored);
        GAStream stream = Colored();
        GRef<GOTilingColorSpace> space;
        if (uncolored)
            space = GMakeRef<GOUncoloredTilingColorSpace>(
                GOUncoloredTilingColorSpace::MakeArray(stream, Obj("[/Pattern /DeviceGray]")));
        else
            space = GMakeRef<GOColoredTilingColorSpace>(GOColoredTilingColorSpace::MakeArray(stream));
        GOContent* cell = space->GetContent();
        ASSERT_NE(cell, nullptr);
        static_cast<GOPath*>(cell->GetObject(0))->SetLineWidth(8);

        // A visitor with its strategy as it comes: the space itself is visited and its family
        // noted, but the cell is not entered, so the edit stays pending and the cell keeps its
        // container.
        FamilyVisitor plain;
        space->Accept(&plain);
        ASSERT_FALSE(plain.visited.empty());
        EXPECT_EQ(plain.visited.front(), uncolored ? 0x2000 : 0x1000);
        EXPECT_TRUE(cell->IsModified());
        EXPECT_EQ(cell->GetContainer(), static_cast<GOContainer*>(space.Get()));

        FamilyVisitor entering;
        // Adding the cell's kind to the strategy is the one difference from the visitor above, and
        // it is what makes Accept go into the cell and regenerate it.
        entering.strategy.AddKinds(GOObjectKindSet(GOObjectKind::kTilingPatternContent));
        space->Accept(&entering);
        EXPECT_FALSE(cell->IsModified());
        ASSERT_NE(cell->GetContainer(), static_cast<GOContainer*>(space.Get()));
        // Accept hands nothing back to the test, so the new space is reached through the container
        // of the cell that moved into it.
        auto* made = dynamic_cast<GOTilingColorSpace*>(cell->GetContainer());
        ASSERT_NE(made, nullptr);
        // The replacement must be of the same kind as the space it stands in for, although both
        // kinds share the same PaintType 1 stream.
        EXPECT_EQ(made->IsColored(), !uncolored);
        ASSERT_NE(made->GetPatternResource(), nullptr);
        EXPECT_FALSE(made->GetPatternResource()->GetStream().IsSame(stream));
    }
}

// A pattern whose cell paints with the pattern itself: the space and its
// cell hold each other until the document's release breaks the cycle.
TEST_F(GOTilingPatternTest, SelfReferentialPatternParses) {
    GAStream stream = Pattern("/PaintType 1 /BBox [0 0 10 10] /Resources << /Pattern << >> >>",
                              "/Pattern cs /P1 scn 0 0 5 5 re f");
    // The reference to itself can be entered only now, since the stream has to exist as an
    // indirect object before its own Resources can name it.
    GADict(GADict(stream.GetDict().Get(GName("Resources"))).Get(GName("Pattern"))).Put(GName("P1"), stream);
    GRef<GOColoredTilingColorSpace> space = SpaceOf(stream);
    GOContent* cell = space->GetContent();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->GetCount(), 1);
    // The scn inside the cell leads back to the space being parsed and not to a second one, which
    // is what keeps a pattern that names itself from being expanded again and again.
    EXPECT_EQ(static_cast<GOPath*>(cell->GetObject(0))->GetFillColor().GetColorSpace(), space.Get());
    // Beside the local reference there are two more, and both go with ReleaseDocument: the count
    // falls from 3 to 1. Without that call the cycle between space and cell would keep the two
    // alive.
    EXPECT_EQ(space->GetRefCount(), 3);
    Factory().ReleaseDocument(Doc());
    EXPECT_EQ(space->GetRefCount(), 1);
}

}  // namespace
