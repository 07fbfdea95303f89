/*
 * Checks what a document offers through its Catalog(): form fields, the document part tree,
 * optional content properties and the PDF version. Each test builds a PDF with fixed object
 * numbers, opens it as a GODocument, acts through the catalog and then looks at the dictionaries
 * underneath. The part tree and the optional content properties are cached objects over those
 * dictionaries, so much of the checking is about when the same object comes back, when a new one
 * is made and when the file itself changes. Where qpdf is installed it confirms saved results, and
 * it makes the restricted files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GODocumentCatalogTest : public PdfDocTest {
protected:
    GODocumentCatalogTest() : PdfDocTest("godoccatalog") {}

    static std::string Tool(const std::string& command) { return tooltest::RunCommand(command + " 2>&1"); }
};

// The fields come in the order of the Fields array, not by object number: alpha, beta and gamma
// are objects 4, 5 and 6, so [6 4 5] gives gamma, alpha, beta. A missing or wrongly typed Fields
// means no fields, but a wrong entry inside the array is an error.
TEST_F(GODocumentCatalogTest, FormFieldsFollowTheAcroFormsFieldsArray) {
    struct Case {
        const char* name;
        std::string acroForm;  // catalog entry; the fields are objects 4 to 6
        std::vector<std::string> names;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"fields in order", "/AcroForm << /Fields [6 0 R 4 0 R 5 0 R] >>", {"gamma", "alpha", "beta"}, 0},
        {"no AcroForm", "", {}, 0},
        {"no Fields", "/AcroForm << /DA (/Helv 0 Tf 0 g) >>", {}, 0},
        {"Fields no array", "/AcroForm << /Fields 7 >>", {}, 0},
        {"an entry no dictionary",
         "/AcroForm << /Fields [4 0 R 12] >>",
         {},
         GAExceptionCode::kWrongObjectType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        // The page names its annotations before they exist. This works because the page becomes
        // object 3 and the three fields added next get 4, 5 and 6.
        const int page = pdf.AddPage("/Annots [4 0 R 5 0 R 6 0 R]");
        for (const char* field : {"alpha", "beta", "gamma"})
            pdf.Add(std::string("<< /FT /Tx /T (") + field +
                    ") /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P " + std::to_string(page) +
                    " 0 R >>");
        const std::string path = Write("form.pdf", pdf.Build(c.acroForm));
        GODocument doc(filetest::P(path));
        GArray<GRef<GOInteractiveFormField>> fields;
        // One null entry is put in beforehand. GetFormFields has to replace the array and not
        // append to it; otherwise the loop below would meet this null entry.
        fields.Append(GRef<GOInteractiveFormField>());
        EXPECT_EQ(testsupport::CodeOf([&] { doc.Catalog().GetFormFields(fields); }), c.code);
        // After an exception the content of the array is not defined by this test, so it is not
        // looked at.
        if (c.code != 0) continue;
        std::vector<std::string> names;
        for (const GRef<GOInteractiveFormField>& field : fields) {
            const GBuffer bytes = field->GetDict().GetString("T").GetBytes();
            names.emplace_back(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        }
        EXPECT_EQ(names, c.names);
        if (!c.names.empty() && tooltest::RequireTool("qpdf")) {
            // qpdf lists the same fields (in its own order).
            const std::string json = Tool("qpdf --json --json-key=acroform '" + path + "'");
            for (const std::string& name : c.names)
                EXPECT_NE(json.find("\"fullname\": \"" + name + "\""), std::string::npos) << name;
        }
    }
}

// Pages 3 to 6 (four pages) in two document parts: a leaf of pages 0 and 1
// and a leaf of page 2; page 3 has none.
std::string DPartFile(PdfBuilder& pdf, const std::string& extraLeaf = "") {
    // The object numbers are written into the texts by hand, so the order of the Add calls must
    // not change: four pages take 3 to 6, and the pages already point to the leaves 10 and 11 that
    // come later.
    const int p0 = pdf.AddPage("/DPart 10 0 R");
    const int p1 = pdf.AddPage("/DPart 10 0 R");
    const int p2 = pdf.AddPage("/DPart 11 0 R");
    pdf.AddPage();
    // Takes up number 7, so that the root becomes 8 and its node 9 as the texts expect. The body
    // is set to null before the file is built.
    pdf.Add("");                                                                           // 7
    pdf.Add("<< /Type /DPartRoot /DPartRootNode 9 0 R /RecordLevel 1 >>");                 // 8
    // DParts is an array of arrays. extraLeaf goes into the inner one behind the two leaves and
    // needs its own leading blank, as in " 9 0 R".
    pdf.Add("<< /Type /DPart /DParts [[10 0 R 11 0 R" + extraLeaf + "]] >>");              // 9
    pdf.Add("<< /Type /DPart /Parent 9 0 R /Start " + std::to_string(p0) + " 0 R /End " +  // 10
            std::to_string(p1) + " 0 R /DPM << /Name (first) >> >>");
    // A part of a single page has a Start and no End.
    pdf.Add("<< /Type /DPart /Parent 9 0 R /Start " + std::to_string(p2) + " 0 R >>");  // 11
    pdf.SetBody(7, "null");
    return pdf.Build("/DPartRoot 8 0 R");
}

TEST_F(GODocumentCatalogTest, DocumentPartTreesLoadAreMadeAndRemoved) {
    PdfBuilder withTree;
    const std::string treePath = Write("dpart.pdf", DPartFile(withTree));
    PdfBuilder plain;
    plain.AddPage();
    const std::string plainPath = Write("nodpart.pdf", plain.Build());

    {
        // No DPartRoot: nothing is loaded and nothing made.
        GODocument doc(filetest::P(plainPath));
        // Asking for the tree never creates one: the result is null, and the catalog stays as it
        // was.
        EXPECT_FALSE(doc.Catalog().GetDPartTree());
        EXPECT_FALSE(doc.GetGADoc().GetRoot().Has("DPartRoot"));
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // Removing a tree that is not there does nothing, so the file does not count as changed.
        doc.Catalog().RemoveDPartTree();
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // Made new: an empty indirect root in the catalog.
        GRef<GODPartTree> made = doc.Catalog().CreateDPartTree();
        ASSERT_TRUE(made);
        const GADict root = doc.GetGADoc().GetRoot().GetDict("DPartRoot");
        EXPECT_TRUE(root.IsIndirect());
        EXPECT_TRUE(root.IsSame(made->GetRootDict()));
        EXPECT_EQ(root.GetName("Type").GetBytes(), GBuffer("DPartRoot"));
        // The tree just made is also the cached one, so later calls share it.
        EXPECT_EQ(doc.Catalog().GetDPartTree().Get(), made.Get());
        // Its root node names the new root as Parent.
        ASSERT_TRUE(made->GetRootNode());
        const GADict node = made->GetRootNode()->GetDict();
        EXPECT_TRUE(node.IsIndirect());
        EXPECT_TRUE(root.GetDict("DPartRootNode").IsSame(node));
        EXPECT_TRUE(node.GetDict("Parent").IsSame(root));
        EXPECT_EQ(node.GetName("Type").GetBytes(), GBuffer("DPart"));
    }
    const std::string removed = folder.Native("removed.pdf");
    {
        GODocument doc(filetest::P(treePath));
        GRef<GODPartTree> loaded = doc.Catalog().GetDPartTree();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(doc.Catalog().GetDPartTree().Get(), loaded.Get());
        // The const document gives the same cached tree and not a second one.
        EXPECT_EQ(static_cast<const GODocument&>(doc).Catalog().GetDPartTree().Get(), loaded.Get());
        EXPECT_FALSE(doc.GetGADoc().IsModified());
        // A new tree object over the same root replaces the loaded one.
        GRef<GODPartTree> made = doc.Catalog().CreateDPartTree();
        // loaded is still held here, so its address cannot be used again, and different pointers
        // really mean different objects.
        EXPECT_NE(made.Get(), loaded.Get());
        // Object 8 is the DPartRoot already in the file: making a tree over an existing root keeps
        // that dictionary.
        EXPECT_EQ(made->GetRootDict().GetObjectNumber(), 8);
        EXPECT_EQ(doc.Catalog().GetDPartTree().Get(), made.Get());
        // The cached tree goes with the cached state and comes back.
        doc.ClearCachedState(false);
        GRef<GODPartTree> again = doc.Catalog().GetDPartTree();
        ASSERT_TRUE(again);
        // made is still held as well, so this cannot be the old tree at the same address.
        EXPECT_NE(again.Get(), made.Get());

        // The node and its leaves are fetched before the removal, because afterwards the catalog
        // no longer leads to them.
        const GADict node = again->GetRootNode()->GetDict();
        const GAArray leaves = node.GetArray("DParts").GetArray(0);
        const std::vector<GADict> leafDicts = {leaves.GetDict(0), leaves.GetDict(1)};
        doc.Catalog().RemoveDPartTree();
        GADict catalog = doc.GetGADoc().GetRoot();
        EXPECT_FALSE(catalog.Has("DPartRoot"));
        EXPECT_FALSE(doc.Catalog().GetDPartTree());
        const GAArray kids = catalog.GetDict("Pages").GetArray("Kids");
        // Every page loses its DPart entry, including the fourth, which never had one. The pages
        // stand directly in Kids here, so one loop reaches them all.
        for (int i = 0; i < kids.GetCount(); ++i) EXPECT_FALSE(kids.GetDict(i).Has("DPart")) << i;
        // The part dictionaries are taken apart as well as unlinked: the inner array is emptied,
        // and the leaves lose Start and End, so nothing in them still refers to a page.
        EXPECT_EQ(node.GetArray("DParts").GetArray(0).GetCount(), 0);
        for (const GADict& leaf : leafDicts) {
            EXPECT_FALSE(leaf.Has("Start")) << leaf.GetObjectNumber();
            EXPECT_FALSE(leaf.Has("End")) << leaf.GetObjectNumber();
            // DPM is left alone. Only leaf 10 had one, so leaf 11 must not have gained any.
            EXPECT_EQ(leaf.Has("DPM"), leaf.GetObjectNumber() == 10);
        }
        doc.GetGADoc().Save(GADocSaveParams(0, filetest::P(removed), 0, 0));
    }
    if (!tooltest::RequireTool("qpdf")) return;
    // The redirection added by Tool applies to grep, the last command of the pipe. grep -c prints
    // the number of matching lines, so "1" means that qpdf reported a clean check.
    EXPECT_EQ(Tool("qpdf --check '" + removed + "' | grep -c 'No syntax or stream encoding errors'"), "1");
    // The parts are gone, but all four pages remain.
    EXPECT_EQ(Tool("qpdf --show-npages '" + removed + "'"), "4");
    EXPECT_EQ(Tool("qpdf --show-object=1 '" + removed + "'").find("DPartRoot"), std::string::npos);
}

TEST_F(GODocumentCatalogTest, DocumentPartEditsNeedTheModifyRight) {
    PdfBuilder pdf;
    const std::string raw = Write("dpart-raw.pdf", DPartFile(pdf));
    // qpdf is needed to make the restricted file, so without it there is nothing to test.
    if (!tooltest::RequireTool("qpdf")) return;
    const std::string restricted = folder.Native("dpart-locked.pdf");
    // The user password is empty, so the file opens without one, but with the user's rights and
    // not the owner's. Those rights exclude every modification.
    Tool("qpdf --encrypt \"\" owner 256 --modify=none -- '" + raw + "' '" + restricted + "'");
    GODocument doc(filetest::P(restricted));
    // Reading the tree needs no modify right.
    EXPECT_TRUE(doc.Catalog().GetDPartTree());
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Catalog().CreateDPartTree(); }),
              GOExceptionCode::kNoModifyPermission);
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Catalog().RemoveDPartTree(); }),
              GOExceptionCode::kNoModifyPermission);
    // The right has to be checked before the first change. A check in the middle would leave the
    // file marked as changed or the tree half removed.
    EXPECT_FALSE(doc.GetGADoc().IsModified());
    EXPECT_TRUE(doc.GetGADoc().GetRoot().Has("DPartRoot"));
}

TEST_F(GODocumentCatalogTest, CyclicDocumentPartsAreDissolvedOnce) {
    PdfBuilder pdf;
    // The root node lists itself among its own parts: no child of its own.
    const std::string path = Write("dpart-cycle.pdf", DPartFile(pdf, " 9 0 R"));
    GODocument doc(filetest::P(path));
    ASSERT_TRUE(doc.Catalog().GetDPartTree()->GetRootNode());
    // Only the two leaves count as children; the entry that leads back to node 9 is skipped when
    // the tree is loaded.
    EXPECT_EQ(doc.Catalog().GetDPartTree()->GetRootNode()->GetChildCount(), 2);
    // The removal has to come to an end in spite of the cycle and still reach every page.
    doc.Catalog().RemoveDPartTree();
    EXPECT_FALSE(doc.GetGADoc().GetRoot().Has("DPartRoot"));
    const GAArray kids = doc.GetGADoc().GetRoot().GetDict("Pages").GetArray("Kids");
    for (int i = 0; i < kids.GetCount(); ++i) EXPECT_FALSE(kids.GetDict(i).Has("DPart")) << i;
}

TEST_F(GODocumentCatalogTest, OptionalContentPropertiesAreLoadedOrMadeOnRequest) {
    PdfBuilder plain;
    plain.AddPage();
    const std::string plainPath = Write("nooc.pdf", plain.Build());
    {
        GODocument doc(filetest::P(plainPath));
        // The argument says whether missing properties may be created. With false the answer is
        // null, and the catalog gets no entry.
        EXPECT_EQ(doc.Catalog().GetOCProperties(false), nullptr);
        GOOCProperties* made = doc.Catalog().GetOCProperties(true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetGroupCount(), 0);
        EXPECT_EQ(doc.Catalog().GetOCProperties(false), made);
        EXPECT_TRUE(doc.GetGADoc().GetRoot().GetDict("OCProperties").IsSame(made->GetDict()))
            << "new properties go into the catalog";
        // Drops the object but not its dictionary, so the next call with false finds properties
        // again, even with no groups in them. Clearing the cached state is stricter, as the cases
        // below show.
        doc.Catalog().ReleaseOCProperties();
        GOOCProperties* bound = doc.Catalog().GetOCProperties(false);
        ASSERT_NE(bound, nullptr) << "bound again from the catalog";
        EXPECT_EQ(bound->GetGroupCount(), 0);
    }
    // Two groups; when every one is gone by the next clearing, so is
    // OCProperties.
    struct Case {
        const char* name;
        int keep;  // groups left in OCGs
        bool dropOCGs;
        bool propertiesStay;
    };
    // The deciding point is whether a group is left, not whether OCGs exists: an empty array and a
    // missing one both make OCProperties go away.
    for (const Case& c : std::vector<Case>{{"groups kept", 2, false, true},
                                           {"one left", 1, false, true},
                                           {"none left", 0, false, false},
                                           {"OCGs gone", 0, true, false}}) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf;
        pdf.AddPage();
        pdf.Add("<< /Type /OCG /Name (one) >>");
        pdf.Add("<< /Type /OCG /Name (two) >>");
        const std::string path = Write(
            "oc.pdf", pdf.Build("/OCProperties << /OCGs [4 0 R 5 0 R] /D << /Order [4 0 R 5 0 R] >> >>"));
        GODocument doc(filetest::P(path));
        GOOCProperties* properties = doc.Catalog().GetOCProperties(false);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->GetGroupCount(), 2);
        EXPECT_TRUE(properties->GetDict().IsSame(doc.GetGADoc().GetRoot().GetDict("OCProperties")));
        // groups refers to the array in the document and is not a copy, so these removals are what
        // the clearing sees. They bypass the properties object on purpose of the case, from the
        // end of the array forwards.
        GAArray groups = properties->GetDict().GetArray("OCGs");
        while (groups.GetCount() > c.keep) groups.Remove(groups.GetCount() - 1);
        // The copied GADict is another handle to the same dictionary, so the removal reaches the
        // catalog's entry.
        if (c.dropOCGs) GADict(properties->GetDict()).Remove("OCGs");
        doc.ClearCachedState(false);
        EXPECT_EQ(doc.GetGADoc().GetRoot().Has("OCProperties"), c.propertiesStay);
        // A dropped entry is not created again by asking with false.
        EXPECT_EQ(doc.Catalog().GetOCProperties(false) != nullptr, c.propertiesStay);
    }
}

TEST_F(GODocumentCatalogTest, TheVersionIsWrittenOnlyWithTheModifyRight) {
    PdfBuilder pdf;
    pdf.AddPage();
    const std::string raw = Write("version.pdf", pdf.Build("", "1.4"));
    const std::string saved = folder.Native("version-saved.pdf");
    {
        GODocument doc(filetest::P(raw));
        doc.Catalog().SetPDFVersion(1, 7);
        int32_t major = 0;
        int32_t minor = 0;
        doc.GetGADoc().GetVersion(major, minor);
        // Both numbers are folded into one for the comparison: 1 and 7 give 17.
        EXPECT_EQ(major * 10 + minor, 17);
        doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    }
    if (!tooltest::RequireTool("qpdf")) return;
    // The saved file is read by another program, which shows that the new version was written and
    // not just kept in memory.
    EXPECT_NE(Tool("qpdf --check '" + saved + "'").find("PDF Version: 1.7"), std::string::npos);
    const std::string restricted = folder.Native("version-locked.pdf");
    Tool("qpdf --encrypt \"\" owner 256 --modify=none -- '" + raw + "' '" + restricted + "'");
    GODocument doc(filetest::P(restricted));
    int32_t major = 0;
    int32_t minor = 0;
    doc.GetGADoc().GetVersion(major, minor);
    // The version is read and not assumed to be 1.4, because qpdf may raise it when it encrypts
    // with 256 bits.
    const int32_t before = major * 10 + minor;
    // The refused call must leave both the version and the modified flag as they were.
    EXPECT_EQ(testsupport::CodeOf([&] { doc.Catalog().SetPDFVersion(2, 0); }),
              GOExceptionCode::kNoModifyPermission);
    doc.GetGADoc().GetVersion(major, minor);
    EXPECT_EQ(major * 10 + minor, before);
    EXPECT_FALSE(doc.GetGADoc().IsModified());
}

// Locks are counted. After two of them, one unlock is not enough, and a release in between is
// ignored without an error.
TEST_F(GODocumentCatalogTest, LockedOptionalContentPropertiesStayUntilUnlocked) {
    PdfBuilder pdf;
    pdf.AddPage();
    pdf.Add("<< /Type /OCG /Name (one) >>");
    GODocument doc(
        filetest::P(Write("oc-lock.pdf", pdf.Build("/OCProperties << /OCGs [4 0 R] /D << >> >>"))));
    GOOCProperties* made = doc.Catalog().GetOCProperties(false);
    ASSERT_NE(made, nullptr);
    doc.Catalog().LockOCProperties();
    doc.Catalog().LockOCProperties();
    doc.Catalog().ReleaseOCProperties();
    // While locked, the properties survive both ways of dropping them: the direct release and the
    // clearing of the document's cached state.
    doc.ClearCachedState(false);
    EXPECT_EQ(doc.Catalog().GetOCProperties(false), made) << "kept through a release and a cleared state";
    doc.Catalog().UnlockOCProperties();
    doc.Catalog().ReleaseOCProperties();
    EXPECT_EQ(doc.Catalog().GetOCProperties(false), made) << "one unlock for each lock";
    doc.Catalog().UnlockOCProperties();
    // The count is back at zero, so this release takes effect, and made must not be used any more.
    doc.Catalog().ReleaseOCProperties();
    GOOCProperties* bound = doc.Catalog().GetOCProperties(false);
    ASSERT_NE(bound, nullptr) << "bound again from the catalog";
    // The dictionary is compared and not the pointer, since a new object could happen to get the
    // address of the old one.
    EXPECT_TRUE(bound->GetDict().IsSame(doc.GetGADoc().GetRoot().GetDict("OCProperties")));
}

// A save drops the unlocked properties with the document's cached state; a
// host that kept them (and their groups, configurations and membership
// dictionaries) finds every use failing with 1000102, never freed memory.
// Locked ones stay the document's and go on working.
TEST_F(GODocumentCatalogTest, OptionalContentKeptAcrossASaveAnswersReleasedUnlessLocked) {
    PdfBuilder pdf;
    pdf.AddPage();
    // The first object after the page is number 4, the group, and the next is 5, the membership
    // dictionary that is fetched by number below.
    pdf.Add("<< /Type /OCG /Name (one) >>");
    pdf.Add("<< /Type /OCMD /OCGs [4 0 R] >>");
    const std::string source =
        Write("oc-kept.pdf", pdf.Build("/OCProperties << /OCGs [4 0 R] /D << /Order [4 0 R] >> >>"));
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        GODocument doc(filetest::P(source));
        // This reference keeps the object alive after the document has let go of it; a plain
        // pointer would not. The group, configuration and membership pointers below depend on kept
        // in the same way.
        GRef<GOOCProperties> kept(doc.Catalog().GetOCProperties(false));
        ASSERT_TRUE(kept);
        GOOCGroup* group = kept->GetGroupByName(GString("one"), false);
        ASSERT_NE(group, nullptr);
        GOOCConfigDict* config = kept->GetDefaultConfig();
        GOOCMemberDict* member = kept->GetMemberDict(GADict(doc.GetGADoc().GetObject(5)));
        ASSERT_NE(member, nullptr);
        // The lock has to be in place before the save, because the save clears the cached state.
        if (locked) doc.Catalog().LockOCProperties();
        doc.Save(GADocSaveParams(0, filetest::P(folder.Native(locked ? "oc-l.pdf" : "oc-u.pdf")), 0, 0));

        // CodeOf gives 0 when nothing is thrown, so the locked run expects every use to succeed.
        const int32_t expected = locked ? 0 : GAExceptionCode::kNoDocument;
        EXPECT_EQ(kept->IsReleased(), !locked);
        GOOCGroupStates states;
        // Each use is wrapped in a function so that its exception can be caught on its own; the
        // returned values are not looked at. The order matters in the locked run: the default
        // states are filled before the membership test reads them.
        const std::vector<std::pair<const char*, std::function<void()>>> uses = {
            {"group count", [&] { kept->GetGroupCount(); }},
            {"all groups",
             [&] {
                 GArray<GOOCGroup*> all;
                 kept->GetAllGroups(all);
             }},
            {"default states", [&] { kept->GetDefaultGroupStates(states); }},
            {"group name", [&] { group->GetName(); }},
            {"group print state", [&] { group->GetPrintState(); }},
            {"configuration name", [&] { config->GetName(); }},
            {"configuration state", [&] { config->IsGroupOn(group); }},
            {"membership", [&] { member->IsVisible(states); }},
            {"membership groups", [&] { member->Uses(group); }},
        };
        for (const auto& use : uses) EXPECT_EQ(testsupport::CodeOf(use.second), expected) << use.first;

        GOOCProperties* now = doc.Catalog().GetOCProperties(false);
        ASSERT_NE(now, nullptr);
        // kept still holds the old object, so its address is not free for a new one. The pointers
        // are equal exactly when the lock kept the object in the document.
        EXPECT_EQ(now == kept.Get(), locked);
        EXPECT_FALSE(now->IsReleased());
        // Whichever object it is, the one the document now hands out works and finds the single
        // group again.
        EXPECT_EQ(now->GetGroupCount(), 1);
        ASSERT_NE(now->GetGroupByName(GString("one"), false), nullptr);
        // Balances the lock before the document goes away at the end of this round.
        if (locked) doc.Catalog().UnlockOCProperties();
    }
}

}  // namespace
