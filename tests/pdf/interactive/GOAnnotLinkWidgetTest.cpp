/*
 * Exercises link and widget annotations on a fresh three-page document: highlight modes, link
 * actions and the ways a widget is tied to a form field. The tests first check the dictionaries in
 * memory. Two of them then hand the annotations to a page, save the file and let mutool or qpdf
 * read it, so that the result is also confirmed by an independent reader. Those last steps run
 * only where the tools are available.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/core/GException.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOAnnotLink.h"
#include "pdf/interactive/GOAnnotWidget.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

std::string Text(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The fixture owns one document per test; annotations and fields made in a test belong to it
// through Doc() and Manager().
class LinkWidgetTest : public PdfDocTest {
protected:
    LinkWidgetTest() : PdfDocTest("linkwidget") {}

    // A new document of three pages.
    void SetUp() override {
        PdfDocTest::SetUp();
        document = std::make_unique<GODocument>();
        for (int i = 0; i < 3; ++i) document->InsertNewPage(i, GRect{0, 0, 612, 792});
    }
    void TearDown() override {
        // The document is released before the base class cleans up, the reverse of SetUp. Left to
        // the member's destructor, it would outlive the base TearDown.
        document.reset();
        PdfDocTest::TearDown();
    }
    GADoc& Doc() { return document->GetGADoc(); }
    GOInteractiveFormManager& Manager() {
        return *GOObjectFactory::GetInstance()->GetInteractiveFormManager(Doc());
    }
    // Returns the native path because the tests paste it into shell commands, where it stands
    // between single quotes.
    std::string Save(const std::string& name) {
        const std::string path = folder.Native(name);
        document->Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }

    std::unique_ptr<GODocument> document;
};

// A false result means that the mode is the default and not an entry of the dictionary; the buffer
// is still filled with "I". Once a mode is set, the same call answers true.
TEST_F(LinkWidgetTest, HighlightModeDefaultsToInvert) {
    GOAnnotLink link(Doc(), GRect{0, 0, 10, 10});
    GOAnnotWidget widget(Doc(), GRect{0, 0, 10, 10});
    GBuffer mode;
    EXPECT_FALSE(link.GetHighlightMode(mode));
    EXPECT_EQ(Text(mode), "I");
    EXPECT_FALSE(widget.GetHighlightMode(mode));
    EXPECT_EQ(Text(mode), "I");
    link.SetHighlightMode(GBuffer("P"));
    widget.SetHighlightMode(GBuffer("O"));
    EXPECT_TRUE(link.GetHighlightMode(mode));
    EXPECT_EQ(Text(mode), "P");
    EXPECT_TRUE(widget.GetHighlightMode(mode));
    EXPECT_EQ(Text(mode), "O");
    // Put works on a GADict made from the link's dictionary, yet the link sees the change: its
    // next read meets a number where a name belongs and throws instead of falling back to "I".
    GADict(link.GetDict()).Put(GName("H"), GANumber(Doc(), kGADirect, 1));
    EXPECT_THROW(link.GetHighlightMode(mode), GException);
}

// GoTo and Named give kNone just like a link without an action, so kNone does not mean that the
// link does nothing.
TEST_F(LinkWidgetTest, ActionKindsBySubtypeOfAction) {
    const struct {
        const char* type;
        int32_t kind;
    } rows[] = {{nullptr, GOLinkActionKind::kNone},       {"", GOLinkActionKind::kNone},
                {"URI", GOLinkActionKind::kURI},          {"Launch", GOLinkActionKind::kLaunch},
                {"GoToR", GOLinkActionKind::kGoToRemote}, {"GoTo", GOLinkActionKind::kNone},
                {"Named", GOLinkActionKind::kNone}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type ? row.type : "no action");
        GOAnnotLink link(Doc(), GRect{0, 0, 10, 10});
        if (row.type) {
            GADict action(Doc(), kGADirect);
            // The row with an empty type stores an action dictionary that has no S entry, as
            // distinct from the nullptr row, which sets no action at all.
            if (*row.type) action.Put(GName("S"), GAName(Doc(), GBuffer(row.type), kGADirect));
            link.SetAction(action);
        }
        EXPECT_EQ(link.GetActionKind(), row.kind);
    }
}

// The GoTo action names its page by the page object, as mutool reads it.
TEST_F(LinkWidgetTest, GoToOpensTheRightPage) {
    auto held = std::make_unique<GOAnnotLink>(Doc(), GRect{10, 10, 100, 30});
    // The plain pointer keeps the link reachable while held owns it. Ownership moves to the page
    // further down, and the pointer is not used after that.
    GOAnnotLink* link = held.get();
    // Page indexes start at 0, so 2 is the last of the three pages. The destination becomes [page
    // /XYZ 72 720 0], five elements with the page dictionary first.
    link->SetGoToAction(2, GPoint{72, 720});
    const GAArray destination = link->GetDict().GetDict(GName("A")).GetArray(GName("D"));
    ASSERT_EQ(destination.GetCount(), 5);
    EXPECT_TRUE(destination.GetDict(0).IsSame(document->GetPage(2)->GetDict()));
    EXPECT_TRUE(destination.GetName(1) == "XYZ");
    EXPECT_EQ(destination.GetNumber(2).GetValue(), 72);
    EXPECT_EQ(destination.GetNumber(3).GetValue(), 720);
    EXPECT_EQ(destination.GetNumber(4).GetValue(), 0);
    EXPECT_EQ(link->GetActionKind(), GOLinkActionKind::kNone);
    // Index 3 is one past the last page and must fail with an exception.
    EXPECT_EQ(testsupport::CodeOf([&] {
                  link->SetGoToAction(3, GPoint{0, 0});
              }),
              GOExceptionCode::kCouldNotAcquirePage);
    // The link goes on page index 0, which is why the mutool paths below start at Kids/1/Annots/1.
    document->GetPage(0)->AddAnnot(std::move(held));
    const std::string path = Save("goto.pdf");
    if (!tooltest::RequireTool("mutool")) return;
    // The page object the destination names is the third of the tree
    // (mutool counts array elements from 1).
    const std::string third =
        tooltest::RunCommand("mutool show '" + path + "' trailer/Root/Pages/Kids/3 2>&1");
    const std::string target =
        tooltest::RunCommand("mutool show '" + path + "' trailer/Root/Pages/Kids/1/Annots/1/A/D/1 2>&1");
    EXPECT_EQ(target, third);
    // Both commands also capture error output, so two identical error messages would pass the
    // comparison above. This line makes sure that a page was really printed.
    EXPECT_NE(third.find("/Type /Page"), std::string::npos) << third;
    const std::string action =
        tooltest::RunCommand("mutool show '" + path + "' trailer/Root/Pages/Kids/1/Annots/1/A 2>&1");
    EXPECT_NE(action.find("/S /GoTo"), std::string::npos) << action;
    EXPECT_NE(action.find("/XYZ 72 720 0"), std::string::npos) << action;
}

// Widgets join their fields as kids or merged; qpdf reads the form built so.
TEST_F(LinkWidgetTest, WidgetsJoinFieldsAsKidOrMerged) {
    GOInteractiveFormManager& manager = Manager();
    GRef<GOInteractiveFormField> group = manager.CreateField(GBuffer("Btn"), GString("group"), nullptr);
    // The text field is a child of group, which gives it the full name "group.text" that qpdf
    // reports at the end.
    GRef<GOInteractiveFormField> text = manager.CreateField(GBuffer("Tx"), GString("text"), group.Get());
    GRef<GOInteractiveFormField> solo = manager.CreateField(GBuffer("Tx"), GString("solo"), nullptr);
    ASSERT_TRUE(group && text && solo);

    auto kid = std::make_unique<GOAnnotWidget>(Doc(), GRect{0, 0, 50, 20});
    EXPECT_EQ(kid->GetDict().GetDict(GName("MK")).GetCount(), 0);
    // A widget of no field looks once.
    EXPECT_FALSE(kid->GetField());
    // The failed lookup is remembered, so a Parent entry put in by hand afterwards changes
    // nothing. It is removed again so that the Parent checked below can only come from SetField.
    GADict(kid->GetDict()).Put(GName("Parent"), text->GetDict());
    EXPECT_FALSE(kid->GetField());
    GADict(kid->GetDict()).Remove(GName("Parent"));
    // With false the widget keeps its own dictionary: it gets a Parent entry and the field lists
    // it in Kids. The field still counts as terminal, since its only kid is a widget and not
    // another field.
    kid->SetField(text, false);
    EXPECT_EQ(kid->GetField(), text);
    EXPECT_TRUE(kid->GetDict().GetDict(GName("Parent")).IsSame(text->GetDict()));
    ASSERT_EQ(text->GetDict().GetArray(GName("Kids")).GetCount(), 1);
    EXPECT_TRUE(text->GetDict().GetArray(GName("Kids")).GetDict(0).IsSame(kid->GetDict()));
    EXPECT_TRUE(text->IsTerminal());

    auto merged = std::make_unique<GOAnnotWidget>(Doc(), GRect{0, 40, 50, 60});
    merged->SetHighlightMode(GBuffer("N"));
    // With true the widget takes over the field's dictionary. The highlight mode was set
    // beforehand to show that existing entries move along, as Rect, Subtype and MK do too.
    merged->SetField(solo, true);
    EXPECT_TRUE(merged->GetDict().IsSame(solo->GetDict()));
    GBuffer mode;
    EXPECT_TRUE(merged->GetHighlightMode(mode));
    EXPECT_EQ(Text(mode), "N");
    EXPECT_TRUE(solo->GetDict().GetName(GName("Subtype")) == "Widget");
    EXPECT_EQ(merged->GetRect(), (GRect{0, 40, 50, 60}));
    EXPECT_TRUE(solo->GetDict().Has(GName("MK")));
    EXPECT_TRUE(solo->IsTerminal());

    // A fresh widget object over the saved dictionaries finds the same
    // fields through the manager.
    GOAnnotWidget kidAgain(kid->GetDict());
    GOAnnotWidget mergedAgain(solo->GetDict());
    EXPECT_EQ(kidAgain.GetField(), text);
    EXPECT_EQ(mergedAgain.GetField(), solo);

    GRef<GOPage> page = document->GetPage(0);
    // The page takes ownership here and leaves kid and merged empty, so everything that needs
    // their dictionaries has to come before.
    page->AddAnnot(std::move(kid));
    page->AddAnnot(std::move(merged));
    const std::string path = Save("widgets.pdf");
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return;
    // The script prints one line per field, sorted by full name, so the comparison does not depend
    // on the order in which qpdf lists them.
    const std::string script = folder.Native("fields.py");
    filetest::WriteFile(script,
                        "import json, sys\n"
                        "form = json.load(sys.stdin)['acroform']\n"
                        "for f in sorted(form['fields'], key=lambda f: f['fullname']):\n"
                        "    print(f['fullname'], f['fieldtype'], f['pageposfrom1'])\n");
    // Only the two fields with widgets are expected, not group itself. Pages count from 1 in this
    // output, so page index 0 appears as 1.
    EXPECT_EQ(tooltest::RunCommand("qpdf --json=2 --json-key=acroform '" + path + "' | python3 '" + script +
                                   "' 2>&1"),
              "group.text /Tx 1\nsolo /Tx 1");
}

}  // namespace
