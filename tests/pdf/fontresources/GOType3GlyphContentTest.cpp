// Glyph procedures parsed into glyph contents: the metrics d0 and d1 leave,
// and the procedures the generator writes back from them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/objects/GADoc.h"
#include "pdf/processing/GOContentGenerator.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GOType3GlyphContentTest : public PdfDocTest {
protected:
    GOType3GlyphContentTest() : PdfDocTest("vandrel-glyph") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        resources = std::make_unique<GOResourceManager>(doc);
    }
    void TearDown() override {
        resources.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // The procedure parsed into a new glyph; false when the parse failed.
    bool Parse(const std::string& procedure, GOType3GlyphContent& glyph) {
        GOContentInterpreter interpreter;
        try {
            interpreter.Interpret({GBuffer(procedure.c_str())}, resources.get(), &glyph, 4096);
        } catch (const GException&) {
            return false;
        }
        return true;
    }
    std::string Generate(GOType3GlyphContent& glyph) {
        GOContentGenerator generator(resources.get());
        glyph.Accept(&generator);
        const GBuffer bytes = generator.GetResult();
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }

    GADoc doc;
    std::unique_ptr<GOResourceManager> resources;
};

TEST_F(GOType3GlyphContentTest, TheFirstOperatorGivesWidthBoxAndColour) {
    struct Case {
        const char* procedure;
        bool parses;
        double width;
        GRect box;
        bool colored;
        int32_t objects;
    };
    const Case cases[] = {
        {"750 0 d0 0 0 m 10 10 l S", true, 750, {0, 0, 0, 0}, true, 1},
        // The corners come ordered, the smaller first.
        {"600 0 500 700 100 -10 d1 0 0 100 100 re f", true, 600, {100, -10, 500, 700}, false, 1},
        {"250 0 -5 -6 7 8 d1", true, 250, {-5, -6, 7, 8}, false, 0},
        // No d0 or d1: the defaults.
        {"0 0 m 5 5 l S", true, 0, {0, 0, 0, 0}, true, 1},
        // A vertical component is read and dropped.
        {"300 40 d0", true, 300, {0, 0, 0, 0}, true, 0},
        // Too few operands fail the parse and set nothing.
        {"600 d0", false, 0, {0, 0, 0, 0}, true, 0},
        {"600 0 1 2 3 d1", false, 0, {0, 0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        GOType3GlyphContent glyph;
        EXPECT_EQ(Parse(c.procedure, glyph), c.parses);
        EXPECT_EQ(glyph.GetWidth(), c.width);
        const GRect box = glyph.GetBBox();
        EXPECT_EQ(box.x0, c.box.x0);
        EXPECT_EQ(box.y0, c.box.y0);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(glyph.IsColored(), c.colored);
        EXPECT_EQ(glyph.GetCount(), c.objects);
        // What the parse set is no edit.
        EXPECT_FALSE(glyph.IsModified());
        EXPECT_EQ(glyph.IsWriteBackEnabled(), c.parses);
    }
}

TEST_F(GOType3GlyphContentTest, SettersMarkTheGlyphModifiedAndKeepTheBoxAsGiven) {
    GOType3GlyphContent glyph;
    ASSERT_TRUE(Parse("500 0 d0", glyph));
    glyph.SetBBox({10, 20, 1, 2});
    EXPECT_TRUE(glyph.IsModified());
    EXPECT_EQ(glyph.GetBBox().x0, 10);
    EXPECT_EQ(glyph.GetBBox().y1, 2);
    glyph.ClearModified();
    glyph.SetWidth(12);
    EXPECT_TRUE(glyph.IsModified());
    glyph.ClearModified();
    glyph.SetColored(false);
    EXPECT_TRUE(glyph.IsModified());
    EXPECT_TRUE(glyph.GetKindSet().Contains(GOObjectKind::kType3GlyphContent));
    EXPECT_TRUE(glyph.GetKindSet().Contains(GOObjectKind::kContent));
}

TEST_F(GOType3GlyphContentTest, RegeneratedProceduresOpenWithTheirMetrics) {
    struct Case {
        const char* procedure;
        const char* prefix;
        // Whether the fill colour is written.
        bool colour;
    };
    const Case cases[] = {
        {"750 0 d0 1 0 0 rg 0 0 100 100 re f", "750 0 d0\n", true},
        {"600 0 500 700 100 -10 d1 1 0 0 rg 0 0 100 100 re f", "600 0 100 -10 500 700 d1\n", false},
        {"0.5 0 0 0 0.25 0.75 d1 0 0 1 1 re f", "0.5 0 0 0 0.25 0.75 d1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        GOType3GlyphContent glyph;
        ASSERT_TRUE(Parse(c.procedure, glyph));
        const std::string written = Generate(glyph);
        EXPECT_EQ(written.rfind(c.prefix, 0), 0u) << written;
        EXPECT_EQ(written.find(" rg") != std::string::npos, c.colour) << written;
        // The written procedure reads back to the same metrics.
        GOType3GlyphContent again;
        ASSERT_TRUE(Parse(written, again)) << written;
        EXPECT_EQ(again.GetWidth(), glyph.GetWidth());
        EXPECT_EQ(again.IsColored(), glyph.IsColored());
        EXPECT_EQ(again.GetBBox().x0, glyph.GetBBox().x0);
        EXPECT_EQ(again.GetBBox().y1, glyph.GetBBox().y1);
        EXPECT_EQ(again.GetCount(), glyph.GetCount());
    }
    // A coloured glyph after an uncoloured one writes its colours again.
    GOType3GlyphContent shape;
    ASSERT_TRUE(Parse("600 0 0 0 10 10 d1 1 0 0 rg 0 0 5 5 re f", shape));
    GOType3GlyphContent painted;
    ASSERT_TRUE(Parse("600 0 d0 1 0 0 rg 0 0 5 5 re f", painted));
    GOContentGenerator generator(resources.get());
    shape.Accept(&generator);
    painted.Accept(&generator);
    const GBuffer both = generator.GetResult();
    const std::string text(both.GetData(), static_cast<size_t>(both.GetLength()));
    EXPECT_EQ(text.find(" rg"), text.rfind(" rg")) << text;
    EXPECT_GT(text.find(" rg"), text.find("d0")) << text;
}

TEST_F(GOType3GlyphContentTest, ClonesKeepTheMetricsButNotTheResources) {
    GOType3GlyphContent glyph;
    ASSERT_TRUE(Parse("600 0 500 700 100 -10 d1 0 0 5 5 re f", glyph));
    glyph.SetResourceManager(std::make_unique<GOResourceManager>(doc));
    GOCloneStrategyShallow shallow;
    std::unique_ptr<GOObject> copy(glyph.Clone(&shallow));
    auto& clone = static_cast<GOType3GlyphContent&>(*copy);
    EXPECT_EQ(clone.GetWidth(), 600);
    EXPECT_FALSE(clone.IsColored());
    EXPECT_EQ(clone.GetBBox().x0, 100);
    EXPECT_EQ(clone.GetBBox().y0, -10);
    EXPECT_EQ(clone.GetBBox().x1, 500);
    EXPECT_EQ(clone.GetBBox().y1, 700);
    EXPECT_EQ(clone.GetCount(), 1);
    EXPECT_EQ(clone.GetResourceManager(), nullptr);
    EXPECT_NE(glyph.GetResourceManager(), nullptr);
}

TEST_F(GOType3GlyphContentTest, AManagerHandedTwiceStaysAndAnotherReplacesIt) {
    GOType3GlyphContent glyph;
    auto first = std::make_unique<GOResourceManager>(doc);
    GOResourceManager* held = first.get();
    glyph.SetResourceManager(std::move(first));
    // The same manager again: kept, still owned once (ASan would see a
    // second delete).
    glyph.SetResourceManager(std::unique_ptr<GOResourceManager>(held));
    EXPECT_EQ(glyph.GetResourceManager(), held);
    auto second = std::make_unique<GOResourceManager>(doc);
    GOResourceManager* other = second.get();
    glyph.SetResourceManager(std::move(second));
    EXPECT_EQ(glyph.GetResourceManager(), other);
}

}  // namespace
