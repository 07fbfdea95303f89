/*
 * Tests the document part tree of a PDF: its level names, child lists, page ranges, iteration,
 * metadata and node copying. A test typically builds a small PDF, opens it as a GODocument, edits
 * through GODPartTree and GODPartNode, and then compares the node API with the dictionaries
 * underneath. Tests that change the structure also save the file and pass it to a Python walker
 * over qpdf's JSON, so links are judged by code other than the library's. The hand-written files
 * refer to their objects by fixed numbers, so the order in which objects are added to a builder
 * matters. The copy tests at the end add a comparison of rendered pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GODocumentPages.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GODPartTree.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/DirtyHeap.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Gives the text of an indirect reference of generation 0, so 13 becomes "13 0 R".
std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

GString Text(const char* utf8) { return GString::FromUTF8(utf8); }

// The string is built from the buffer's own length, so the result does not depend on a terminating
// zero.
std::string Utf8(const GString& text) {
    GBuffer out;
    text.ConvertTo(out, GEncoding::GetUTF8());
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

// Names of the children of node, in order, from their Title entries.
std::vector<int> Objects(const GODPartNode& node) {
    // Collects the object number of each child's dictionary. The numbers identify nodes, so a test
    // can compare them with the references it wrote into the file.
    std::vector<int> out;
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        out.push_back(node.GetChild(i)->GetDict().GetObjectNumber());
    return out;
}

// The sizes of the inner arrays of a node's DParts.
std::vector<int> Blocks(const GADict& node) {
    // Empty inner arrays are reported as 0, so 8193 children give {8192, 1}, and {8192, 0} shows a
    // second array that has become empty but is still listed.
    std::vector<int> sizes;
    const GAArray groups = node.GetArray("DParts");
    for (int32_t g = 0; g < groups.GetCount(); ++g) sizes.push_back(groups.GetArray(g).GetCount());
    return sizes;
}

// Checks, from qpdf's view of a saved file, that every DPart names the node
// listing it as Parent, that inner arrays hold at most 8192 entries and are
// full before the last non-empty one, and that each page with DPart lies in
// its node's Start..End range. Prints "ok" or the first fault.
const char* kWalker = R"PY(
import json, sys
objs = json.load(sys.stdin)['qpdf'][1]
def get(v):
    if isinstance(v, str) and v.endswith(' R'): return objs['obj:' + v]['value']
    return v
root = get(objs['trailer']['value']['/Root'])
pages = []
def walk(ref):
    n = get(ref)
    if n.get('/Type') == '/Pages':
        for k in n['/Kids']: walk(k)
    else: pages.append(ref)
walk(root['/Pages'])
dproot = root['/DPartRoot']
seen = set()
def check(ref, parent):
    if ref in seen: sys.exit('repeat ' + ref)
    seen.add(ref)
    node = get(ref)
    if node.get('/Parent') != parent: sys.exit('parent of ' + ref)
    groups = [get(g) for g in get(node.get('/DParts', []))]
    sizes = [len(g) for g in groups]
    last = max([i for i, s in enumerate(sizes) if s] or [-1])
    for i, s in enumerate(sizes):
        if s > 8192 or (i < last and s != 8192): sys.exit('blocks of ' + ref + ' ' + str(sizes))
    for g in groups:
        for c in g: check(c, ref)
check(get(dproot)['/DPartRootNode'], dproot)
for i, ref in enumerate(pages):
    p = get(ref)
    if '/DPart' not in p: continue
    node = get(p['/DPart'])
    first = pages.index(node['/Start'])
    last = pages.index(node['/End']) if '/End' in node else first
    if not first <= i <= last: sys.exit('page %d outside its node' % i)
print('ok')
)PY";

// Fixture for the tree tests. It adds helpers that write a blank file, save a document into the
// test's folder and run the walker script on the result.
class GODPartTreeTest : public PdfDocTest {
protected:
    GODPartTreeTest() : PdfDocTest("godpart") {}

    // Returns what the walker printed. Without qpdf or python3 it returns "ok", so the callers'
    // comparison passes and the rest of the test still counts.
    std::string Walk(const std::string& path) {
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "ok";
        const std::string script = folder.Native("walk.py");
        filetest::WriteFile(script, kWalker);
        // The script reports a fault through sys.exit with a message, which Python writes to
        // stderr. Redirecting that into the output lets the failing test show the message.
        return tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "' | python3 '" + script +
                                    "' 2>&1");
    }

    // Returns the path it wrote, so that a test can hand it straight to Walk or open it again.
    std::string Save(GODocument& doc, const std::string& name) {
        const std::string path = folder.Native(name);
        doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
        return path;
    }

    // A blank document of n pages with a new tree of level names.
    std::string Blank(int n, const std::string& version = "1.7") {
        // The file holds just the n pages. A test that needs a tree calls CreateDPartTree on the
        // opened document.
        PdfBuilder pdf;
        for (int i = 0; i < n; ++i) pdf.AddPage();
        return Write("blank.pdf", pdf.Build("", version));
    }
};

// Checks IsValidNodeName against a table and against xmllint's reading of NMTOKEN, then checks
// that SetNodeNameList takes a list as a whole or not at all.
TEST_F(GODPartTreeTest, LevelNamesAreXmlNameTokens) {
    struct Case {
        const char* name;
        bool valid;
        bool askXmllint;  // xmllint strips end blanks of attribute values
    };
    // An NMTOKEN may start with a digit and may contain a colon, full stop, hyphen, underscore or
    // a letter such as é, but no blank or slash, and it has at least one character. Names with
    // leading or trailing white space skip xmllint, because attribute normalisation would strip it
    // and make them look valid.
    const std::vector<Case> cases = {
        {"123", true, true},     {"Rec:ord", true, true},
        {"a-b.c_d", true, true}, {"a b", false, true},
        {"", false, true},       {"\t", false, false},
        {" a", false, false},    {"a ", false, false},
        {"a/b", false, true},    {"\xC3\xA9t\xC3\xA9", true, true},
    };
    // The tool is optional: without it the table still tests IsValidNodeName, and just the
    // cross-check is left out.
    const bool xmllint = tooltest::RequireTool("xmllint");
    for (const Case& c : cases) {
        EXPECT_EQ(GODPartTree::IsValidNodeName(Text(c.name)), c.valid) << c.name;
        if (!xmllint || !c.askXmllint) continue;
        // The inline DTD declares the attribute as NMTOKEN, so the document validates exactly when
        // the name is a token.
        const std::string doc =
            Write("nmtoken.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<!DOCTYPE r [<!ELEMENT r EMPTY>"
                                             "<!ATTLIST r a NMTOKEN #REQUIRED>]>\n<r a=\"") +
                                     c.name + "\"/>\n");
        // The shell echoes the exit status, and 0 means the document was valid. Error text is
        // discarded so that the status is the whole output.
        const std::string status =
            tooltest::RunCommand("xmllint --valid --noout '" + doc + "' 2>/dev/null; echo $?");
        EXPECT_EQ(status == "0", c.valid) << c.name << " xmllint: " << status;
    }

    GODocument doc(filetest::P(Blank(1)));
    const GRef<GODPartTree> tree = doc.Catalog().CreateDPartTree();
    GArray<GString> names;
    names.Append(Text("Doc"));
    names.Append(Text("Record"));
    tree->SetNodeNameList(names);
    // A bad name anywhere in the list changes neither the tree nor the file.
    GArray<GString> bad;
    bad.Append(Text("Doc"));
    bad.Append(Text("Re cord"));
    // The first entry of the list is valid and the second is not, so a setter that stored names
    // while checking them would leave a trace here. The checks that follow look at both the tree's
    // list and the stored array.
    EXPECT_EQ(testsupport::CodeOf([&] { tree->SetNodeNameList(bad); }), 1122400);
    ASSERT_EQ(tree->GetNodeNameList().GetCount(), 2);
    EXPECT_EQ(Utf8(tree->GetNodeNameList()[1]), "Record");
    const GAArray stored = tree->GetDPartRoot().GetArray("NodeNameList");
    ASSERT_EQ(stored.GetCount(), 2);
    EXPECT_EQ(stored.GetName(1).GetBytes(), GBuffer("Record"));
    // With the list {Doc, Record}, the root takes the first name and the leaf level takes the
    // last.
    EXPECT_EQ(Utf8(tree->GetLeafLevelName()), "Record");
    EXPECT_EQ(Utf8(tree->GetRootNode()->GetName()), "Doc");
}

// The name checks read the name and nothing after it, whatever the free
// memory its buffer comes from holds.
TEST_F(GODPartTreeTest, NameChecksStopAtTheNameOverDirtyMemory) {
    // The blocks are dirtied again before each name is made, so a read past the end of a name
    // would meet leftover bytes instead of zeros that happen to stop it.
    GArray<GString> levels;
    for (int i = 0; i < 200; ++i) {
        testsupport::DirtyPooledBlocks();
        const GString name = Text(("N" + std::to_string(i)).c_str());
        EXPECT_TRUE(GODPartTree::IsValidNodeName(name)) << i;
        levels.Append(name);
    }
    GODocument doc(filetest::P(Blank(1)));
    const GRef<GODPartTree> tree = doc.Catalog().CreateDPartTree();
    testsupport::DirtyPooledBlocks();
    // The setter checks the 200 names again after another round of dirtying. The code 0 means that
    // no exception came out.
    EXPECT_EQ(testsupport::CodeOf([&] { tree->SetNodeNameList(levels); }), 0);

    // Keys the process has not seen yet, so that each name's own copy of
    // its text is made here.
    GADoc ga = doc.GetGADoc();
    GADict metadata(ga, kGADirect);
    for (int i = 0; i < 300; ++i) {
        const std::string key = "dirty" + std::to_string(i);
        testsupport::DirtyPooledBlocks();
        metadata.Put(GName(key.c_str()), GANumber(ga, kGADirect, i));
    }
    const GRef<GODPartNode> node = tree->GetRootNode();
    testsupport::DirtyPooledBlocks();
    // The metadata check goes through the 300 distinct keys. Finding 300 entries afterwards shows
    // that none was refused or merged with another.
    ASSERT_EQ(testsupport::CodeOf([&] { node->SetMetadata(metadata); }), 0);
    EXPECT_EQ(node->GetMetadata().GetCount(), 300);
}

// The record level is a depth counted from the root at 0. It may lie beyond the list of names, in
// which case it has no name but still marks the nodes at that depth.
TEST_F(GODPartTreeTest, RecordLevelWithinAndOutsideTheNames) {
    GODocument doc(filetest::P(Blank(1)));
    const GRef<GODPartTree> tree = doc.Catalog().CreateDPartTree();
    GArray<GString> names;
    names.Append(Text("Doc"));
    names.Append(Text("Rec"));
    tree->SetNodeNameList(names);
    const GRef<GODPartNode> root = tree->GetRootNode();
    const GRef<GODPartNode> child = root->AppendChild();
    const GRef<GODPartNode> grandchild = child->AppendChild();
    // Until a level is set no node is a record, not even the root at depth 0.
    EXPECT_FALSE(tree->HasRecordLevel());
    EXPECT_FALSE(root->IsRecordNode() || child->IsRecordNode());
    struct Case {
        uint32_t level;
        const char* name;
        int recordDepth;
    };
    // With the names {Doc, Rec}, level 1 is "Rec" and selects the child. Level 2 has an empty name
    // yet selects the grandchild, and level 7 is stored although no node here is that deep.
    for (const Case& c : std::vector<Case>{{1, "Rec", 1}, {0, "Doc", 0}, {2, "", 2}, {7, "", 7}}) {
        tree->SetRecordLevel(c.level);
        EXPECT_EQ(tree->GetRecordLevel(), static_cast<int32_t>(c.level));
        EXPECT_EQ(Utf8(tree->GetRecordLevelName()), c.name) << c.level;
        EXPECT_EQ(root->IsRecordNode(), c.recordDepth == 0) << c.level;
        EXPECT_EQ(child->IsRecordNode(), c.recordDepth == 1) << c.level;
        EXPECT_EQ(grandchild->IsRecordNode(), c.recordDepth == 2) << c.level;
        // The grandchild lies at depth 2, past the two names, so its own name is empty whatever
        // the record level is.
        EXPECT_EQ(Utf8(grandchild->GetName()), "");
    }
    EXPECT_TRUE(tree->GetDPartRoot().Get("RecordLevel").GetType() == kGANumberType);
}

// A node's children are stored as inner arrays of at most 8192 entries, and an array must be full
// before the next one is used. The test edits around that boundary and compares the nodes and the
// stored arrays with a plain vector.
TEST_F(GODPartTreeTest, ChildBlocksStayFullThroughEdits) {
    GODocument doc(filetest::P(Blank(1)));
    const GRef<GODPartTree> tree = doc.Catalog().CreateDPartTree();
    const GRef<GODPartNode> root = tree->GetRootNode();
    // These are raw pointers, and the reference returned by AppendChild is dropped at once. They
    // stay usable because the tree holds its children, so an entry must leave the vector when its
    // node is removed.
    std::vector<GODPartNode*> expected;
    // One child more than a full block, so the boundary lies inside the list from the start.
    for (int i = 0; i < 8193; ++i) expected.push_back(root->AppendChild().Get());
    EXPECT_EQ(Blocks(root->GetDict()), (std::vector<int>{8192, 1}));
    // Compares the child count, each child's identity, its place in the stored arrays and its
    // sibling links with the vector. A failed ASSERT returns from the lambda alone, so the test
    // itself goes on with its next step.
    auto agrees = [&](const char* what) {
        ASSERT_EQ(root->GetChildCount(), static_cast<int32_t>(expected.size())) << what;
        const GAArray groups = root->GetDict().GetArray("DParts");
        for (size_t i = 0; i < expected.size(); ++i) {
            // Maps a flat index to a block and a slot: 8191 is block 0, slot 8191, and 8192 is
            // block 1, slot 0.
            const int32_t b = static_cast<int32_t>(i / 8192);
            const int32_t at = static_cast<int32_t>(i % 8192);
            ASSERT_EQ(root->GetChild(static_cast<int32_t>(i)).Get(), expected[i]) << what << " " << i;
            ASSERT_TRUE(groups.GetArray(b).GetDict(at).IsSame(expected[i]->GetDict())) << what << " " << i;
            ASSERT_EQ(expected[i]->GetPreviousSibling(), i == 0 ? nullptr : expected[i - 1]) << what << i;
            ASSERT_EQ(expected[i]->GetNextSibling(), i + 1 == expected.size() ? nullptr : expected[i + 1]);
        }
    };
    // The places are the front, the last slot of the first block, the first slot of the second
    // block, and the end. Inserting at 0 or 8191 has to push an entry over the boundary to keep
    // the first block at 8192.
    for (int32_t place : {0, 8191, 8192, -1}) {
        // -1 stands for the end. For an insertion that is the current count, one past the last
        // child, while the removal loop below uses the count less one.
        const int32_t at = place < 0 ? root->GetChildCount() : place;
        GODPartNode* made = root->InsertChild(at).Get();
        expected.insert(expected.begin() + at, made);
        agrees("insert");
        EXPECT_EQ(made->GetParent().Get(), root.Get());
        EXPECT_TRUE(made->GetDict().GetDict("Parent").IsSame(root->GetDict()));
    }
    // Four insertions make 8193 + 4 = 8197 children, which is 8192 + 5.
    EXPECT_EQ(Blocks(root->GetDict()), (std::vector<int>{8192, 5}));
    // The same places in reverse effect: taking a child from the first block must pull the first
    // entry of the second block back into it. Four removals return the count to 8193.
    for (int32_t place : {0, 8191, 8192, -1}) {
        const int32_t at = place < 0 ? root->GetChildCount() - 1 : place;
        root->RemoveChild(at, false);
        // The pointer has to go before agrees runs, since agrees reads the dictionary of each node
        // in the vector.
        expected.erase(expected.begin() + at);
        agrees("remove");
    }
    EXPECT_EQ(Blocks(root->GetDict()), (std::vector<int>{8192, 1}));
    root->RemoveChild(0, false);
    expected.erase(expected.begin());
    agrees("remove to one block");
    // 8192 children fit one block. The second inner array stays in the file as an empty one, which
    // the walker accepts because it asks for full blocks only before the last non-empty one.
    EXPECT_EQ(Blocks(root->GetDict()), (std::vector<int>{8192, 0}));
    EXPECT_EQ(Walk(Save(doc, "blocks.pdf")), "ok");
}

// Reads a tree whose inner arrays do not follow the full-block rule, and checks that an insertion
// brings them into that form without changing the order of the children.
TEST_F(GODPartTreeTest, BlocksWrittenByOthersAreReadAndReblocked) {
    PdfBuilder pdf;
    pdf.AddPage();
    // Both objects are added empty first to obtain their numbers, because the two refer to each
    // other and the children need the root node as Parent. SetBody fills them in once the list of
    // children is complete.
    const int rootDict = pdf.Add("");
    const int rootNode = pdf.Add("");
    std::string dparts = "[";
    int made = 0;
    std::vector<int> numbers;
    // The arrays hold 100 + 5 + 8192 = 8297 children. The first two are far from full although
    // others follow them.
    for (int size : {100, 5, 8192}) {
        dparts += "[";
        for (int i = 0; i < size; ++i, ++made) {
            const int n = pdf.Add("<< /Type /DPart /Parent " + Ref(rootNode) + " >>");
            numbers.push_back(n);
            dparts += Ref(n) + " ";
        }
        dparts += "]";
    }
    dparts += "]";
    pdf.SetBody(rootDict, "<< /Type /DPartRoot /DPartRootNode " + Ref(rootNode) + " >>");
    pdf.SetBody(rootNode, "<< /Type /DPart /Parent " + Ref(rootDict) + " /DParts " + dparts + " >>");
    GODocument doc(filetest::P(Write("others.pdf", pdf.Build("/DPartRoot " + Ref(rootDict)))));
    const GRef<GODPartNode> root = doc.Catalog().GetDPartTree()->GetRootNode();
    ASSERT_TRUE(root);
    // Reading joins the inner arrays into one list of children in file order, whatever their
    // sizes.
    EXPECT_EQ(Objects(*root), numbers);
    // Inserting at 105 (the first of the third array) re-blocks first.
    const GRef<GODPartNode> added = root->InsertChild(105);
    numbers.insert(numbers.begin() + 105, added->GetDict().GetObjectNumber());
    EXPECT_EQ(Objects(*root), numbers);
    // 8297 children and the new one make 8298, which is 8192 + 106.
    EXPECT_EQ(Blocks(root->GetDict()), (std::vector<int>{8192, 106}));
    const GAArray groups = root->GetDict().GetArray("DParts");
    // After re-blocking, flat index 105 lies in the first array, and index 8192 is the first entry
    // of the second.
    EXPECT_EQ(groups.GetArray(0).GetDict(105).GetObjectNumber(), numbers[105]);
    EXPECT_EQ(groups.GetArray(1).GetDict(0).GetObjectNumber(), numbers[8192]);
    EXPECT_EQ(Walk(Save(doc, "reblocked.pdf")), "ok");
}

// Three leaves under one record: pages 0-2, 3-4 and 5; page 6 has none.
// leafExtra goes into the first two leaves; an XMP packet, when given, is the
// catalog's Metadata.
std::string ThreeLeaves(PdfBuilder& pdf, const std::string& version = "1.7",
                        const std::string& rootExtra = "", const std::string& leafExtra = "",
                        const std::string& packet = "") {
    // The references below are written by hand and rely on the builder's numbering: the seven
    // pages take objects 3 to 9, so the first Add gives 10. Another object added before the leaves
    // would make the references point elsewhere.
    std::vector<int> pages;
    for (int i = 0; i < 7; ++i)
        pages.push_back(pdf.AddPage(i < 6 ? "/DPart " + Ref(i < 3 ? 13 : i < 5 ? 14 : 15) : ""));
    // 10: DPartRoot, 11: root, 12: record, 13-15: leaves
    pdf.Add("<< /Type /DPartRoot /DPartRootNode 11 0 R /NodeNameList [/Doc /Rec /Leaf] /RecordLevel 1 >>");
    pdf.Add("<< /Type /DPart /Parent 10 0 R /DParts [[12 0 R]] " + rootExtra + " >>");
    pdf.Add("<< /Type /DPart /Parent 11 0 R /DParts [[13 0 R 14 0 R 15 0 R]] >>");
    pdf.Add("<< /Type /DPart /Parent 12 0 R /Start " + Ref(pages[0]) + " /End " + Ref(pages[2]) + " " +
            leafExtra + " >>");
    pdf.Add("<< /Type /DPart /Parent 12 0 R /Start " + Ref(pages[3]) + " /End " + Ref(pages[4]) + " " +
            leafExtra + " >>");
    // A leaf with one page carries Start alone, without End. The tests on deleting and inserting
    // pages depend on this form.
    pdf.Add("<< /Type /DPart /Parent 12 0 R /Start " + Ref(pages[5]) + " >>");
    // The metadata stream is added after the leaves, so it takes the next number and leaves 10 to
    // 15 unchanged.
    const std::string metadata =
        packet.empty() ? "" : " /Metadata " + Ref(pdf.AddStream("/Type /Metadata /Subtype /XML", packet));
    return pdf.Build("/DPartRoot 10 0 R" + metadata, version);
}

// Deletes one page per case from a fresh file and checks the range of the leaf that held it. The
// leaf is fetched before the deletion, so the test also shows that a node already in use follows
// the change.
TEST_F(GODPartTreeTest, PageRangesFollowDeletedPages) {
    struct Case {
        const char* what;
        int deleted;  // document page index
        int leaf;     // child index of the record
        int first, last;
        bool hasEnd;
    };
    // Deleting page 3 leaves the second leaf its former page 4, now at index 3, and End stays
    // although it names the same page as Start. Deleting page 4 instead removes End. A leaf that
    // loses its sole page reports -1 for both ends.
    const std::vector<Case> cases = {
        {"first of three", 0, 0, 0, 1, true},  {"last of three", 2, 0, 0, 1, true},
        {"middle of three", 1, 0, 0, 1, true}, {"first of two", 3, 1, 3, 3, true},
        {"last of two", 4, 1, 3, 3, false},    {"only page", 5, 2, -1, -1, false},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        GODocument doc(filetest::P(Write("leaves.pdf", ThreeLeaves(pdf))));
        const GRef<GODPartNode> leaf =
            doc.Catalog().GetDPartTree()->GetRootNode()->GetChild(0)->GetChild(c.leaf);
        doc.RemovePage(c.deleted);
        int32_t first = 0;
        int32_t last = 0;
        leaf->GetPageRange(first, last);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        EXPECT_EQ(leaf->GetDict().Has("End"), c.hasEnd) << c.what;
        // A range counts both ends, so 0 to 1 is two pages. The empty leaf is treated apart
        // because -1 to -1 would come out as one.
        EXPECT_EQ(leaf->GetPageCount(), c.first < 0 ? 0 : c.last - c.first + 1) << c.what;
        EXPECT_EQ(Walk(Save(doc, "deleted.pdf")), "ok") << c.what;
    }
}

// Inserting through a leaf has to place the page in the document, set the leaf's Start and End,
// and shift the leaves behind it. The two parts run on one document, so the second sees the page
// added by the first.
TEST_F(GODPartTreeTest, PagesInsertedIntoLeavesAndEmptyLeaves) {
    PdfBuilder pdf;
    GODocument doc(filetest::P(Write("leaves.pdf", ThreeLeaves(pdf))));
    const GRef<GODPartNode> record = doc.Catalog().GetDPartTree()->GetRootNode()->GetChild(0);
    const GRect box{0, 0, 300, 400};
    // A page at the front of the one-page leaf: Start moves, End names the
    // former page.
    const GRef<GODPartNode> single = record->GetChild(2);
    // The page's dictionary is kept because its index is about to change from 5 to 6, and End must
    // name this very page afterwards.
    const GADict former = single->GetDict().GetDict("Start");
    single->InsertPage(0, box);
    int32_t first = 0;
    int32_t last = 0;
    single->GetPageRange(first, last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 6);
    EXPECT_TRUE(single->GetDict().GetDict("End").IsSame(former));
    // An empty new leaf after the second takes its page after page 4.
    const GRef<GODPartNode> empty = record->InsertChild(2);
    // The new leaf has no page to count from, so the position comes from the leaf before it, which
    // ends at page 4. The page lands at 5 and the one-page leaf of before, now with two pages,
    // moves on to 6 and 7.
    empty->InsertPage(0, box);
    empty->GetPageRange(first, last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    EXPECT_TRUE(doc.GetPage(5)->GetDict().GetDict("DPart").IsSame(empty->GetDict()));
    // The new leaf has pages now, but the leaf behind it has some too, so just the latter is the
    // last one with pages.
    EXPECT_FALSE(empty->IsLastWithPages());
    EXPECT_TRUE(single->IsLastWithPages());
    EXPECT_EQ(Walk(Save(doc, "inserted.pdf")), "ok");
}

TEST_F(GODPartTreeTest, IterationIsPreOrderAndFiltered) {
    PdfBuilder pdf;
    GODocument doc(filetest::P(Write("leaves.pdf", ThreeLeaves(pdf))));
    const GRef<GODPartNode> root = doc.Catalog().GetDPartTree()->GetRootNode();
    std::vector<int> all;
    // A default-constructed iterator serves as the end. Pre-order gives a node before its
    // children: root 11, record 12, then the leaves 13 to 15.
    for (GODPartNode::Iterator it(root); it != GODPartNode::Iterator(); ++it)
        all.push_back(it.Get()->GetDict().GetObjectNumber());
    EXPECT_EQ(all, (std::vector<int>{11, 12, 13, 14, 15}));
    std::vector<int> leaves;
    // With a level name the iterator still walks through the upper levels but stops just at nodes
    // of that level.
    for (GODPartNode::Iterator it(root, Text("Leaf")); it != GODPartNode::Iterator(); ++it)
        leaves.push_back(it.Get()->GetDict().GetObjectNumber());
    EXPECT_EQ(leaves, (std::vector<int>{13, 14, 15}));
    // Back from the last leaf to the start node, then the end.
    std::vector<int> back;
    // This form takes the top of the walk and the node to begin at separately, so a walk can start
    // at the last leaf and still be bounded by the root.
    GODPartNode::Iterator it(root, root->GetChild(0)->GetChild(2), GString());
    for (; it != GODPartNode::Iterator(); --it) back.push_back(it.Get()->GetDict().GetObjectNumber());
    EXPECT_EQ(back, (std::vector<int>{15, 14, 13, 12, 11}));
    // A subtree's walk ends at its own last node.
    std::vector<int> sub;
    // Node 14 has a following sibling, 15, which must not be visited because it lies outside the
    // subtree the walk was started on.
    for (GODPartNode::Iterator at(root->GetChild(0)->GetChild(1)); at != GODPartNode::Iterator(); ++at)
        sub.push_back(at.Get()->GetDict().GetObjectNumber());
    EXPECT_EQ(sub, (std::vector<int>{14}));
    // Pages name their node.
    EXPECT_EQ(doc.GetPage(3)->GetDPartNode().Get(), root->GetChild(0)->GetChild(1).Get());
    // Page 6 has no DPart entry, so the result is a null reference.
    EXPECT_FALSE(doc.GetPage(6)->GetDPartNode());
}

// A save drops the tree: a node a host kept has no parent or siblings any
// more (they are gone), never freed ones, and the tree read again is whole.
TEST_F(GODPartTreeTest, ANodeKeptAcrossASaveLosesItsGoneLinks) {
    PdfBuilder pdf;
    GODocument doc(filetest::P(Write("kept-node.pdf", ThreeLeaves(pdf))));
    // Just this leaf is held. The references to the tree, the root and the record are temporaries
    // that end with the statement, so those nodes have no owner here once the document drops its
    // tree.
    GRef<GODPartNode> leaf = doc.Catalog().GetDPartTree()->GetRootNode()->GetChild(0)->GetChild(1);
    ASSERT_TRUE(leaf);
    ASSERT_NE(leaf->GetParent(), nullptr);
    ASSERT_NE(leaf->GetNextSibling(), nullptr);
    doc.Save(GADocSaveParams(0, filetest::P(folder.Native("kept-node-saved.pdf")), 0, 0));
    // The links must read as null after the save, even though the caller still holds the node they
    // belonged to.
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(leaf->GetNextSibling(), nullptr);
    EXPECT_EQ(leaf->GetPreviousSibling(), nullptr);
    // The save numbered the objects anew; the kept node's dictionary is
    // still the second leaf's.
    std::vector<int> all;
    for (GODPartNode::Iterator it(doc.Catalog().GetDPartTree()->GetRootNode()); it != GODPartNode::Iterator();
         ++it)
        all.push_back(it.Get()->GetDict().GetObjectNumber());
    ASSERT_EQ(all.size(), 5u);
    // In pre-order the nodes are root, record, first leaf, second leaf, so the second leaf has
    // index 3. Comparing with the kept node's own number works whatever numbers the save gave out.
    EXPECT_EQ(all[3], leaf->GetDict().GetObjectNumber());
}

// Opens files whose node links repeat or form loops, and checks that the walk ends with the
// expected number of nodes and that the tree can still be removed.
TEST_F(GODPartTreeTest, CraftedTreesOpenAndIterateToAnEnd) {
    struct Case {
        const char* what;
        const char* recordParent;  // Parent of node 11
        const char* recordParts;   // DParts of node 11
        bool hasRoot;
        int nodes;
    };
    // Listing an ancestor or the same leaf twice adds no nodes: the count stays at root, record
    // and three leaves. In the last case the record names leaf 13 as Parent while 13 names the
    // record 12, a cycle that leaves the tree without a root node.
    const std::vector<Case> cases = {
        {"plain", "11 0 R", "[[13 0 R 14 0 R 15 0 R]]", true, 5},
        {"DParts lists an ancestor", "11 0 R", "[[13 0 R 11 0 R 14 0 R 12 0 R 15 0 R]]", true, 5},
        {"leaf listed twice", "11 0 R", "[[13 0 R 14 0 R 13 0 R 15 0 R]]", true, 5},
        {"Parent cycle", "13 0 R", "[[13 0 R 14 0 R 15 0 R]]", false, 0},
    };
    for (const Case& c : cases) {
        PdfBuilder pdf;
        std::string file = ThreeLeaves(pdf);
        PdfBuilder again;
        // The pages are laid out as in ThreeLeaves, so the numbers 10 to 15 fall on the same kinds
        // of node.
        for (int i = 0; i < 7; ++i) again.AddPage(i < 6 ? "/DPart " + Ref(i < 3 ? 13 : i < 5 ? 14 : 15) : "");
        again.Add("<< /Type /DPartRoot /DPartRootNode 11 0 R /NodeNameList [/Doc /Rec /Leaf] >>");
        again.Add("<< /Type /DPart /Parent 10 0 R /DParts [[12 0 R]] >>");
        // Both strings of the case go into object 12, the record between the root 11 and the
        // leaves.
        again.Add(std::string("<< /Type /DPart /Parent ") + c.recordParent + " /DParts " + c.recordParts +
                  " >>");
        // The page at index i is object 3 + i. This leaf therefore covers pages 0 to 2 and the
        // next one, from object 5 to object 7, pages 2 to 4. The page at index 2 lies in both
        // ranges, while its own DPart names leaf 13.
        again.Add("<< /Type /DPart /Parent 12 0 R /Start 3 0 R /End 5 0 R >>");
        // A page in two nodes: page 5 (object 7) is also in the second leaf.
        again.Add("<< /Type /DPart /Parent 12 0 R /Start 5 0 R /End 7 0 R >>");
        again.Add("<< /Type /DPart /Parent 12 0 R /Start 8 0 R >>");
        GODocument doc(filetest::P(Write("crafted.pdf", again.Build("/DPartRoot 10 0 R"))));
        // The tree object exists even when its root node is refused, so the two are checked
        // separately.
        const GRef<GODPartTree> tree = doc.Catalog().GetDPartTree();
        ASSERT_TRUE(tree) << c.what;
        EXPECT_EQ(static_cast<bool>(tree->GetRootNode()), c.hasRoot) << c.what;
        int count = 0;
        // The bound of 100 turns a walk that does not end into a wrong count instead of a hanging
        // test. Starting from a null root gives the end at once, and so a count of 0.
        for (GODPartNode::Iterator it(tree->GetRootNode()); it != GODPartNode::Iterator() && count < 100;
             ++it)
            ++count;
        EXPECT_EQ(count, c.nodes) << c.what;
        // Removal must also work for the case without a root node. The check reads the document's
        // root dictionary directly, not through the catalog object.
        doc.Catalog().RemoveDPartTree();
        EXPECT_FALSE(doc.GetGADoc().GetRoot().Has("DPartRoot")) << c.what;
    }
}

// Metadata keys must be NMTOKENs at any depth. The test checks that the three setters refuse a bad
// key without storing anything, and then how managed entries move into the suspect ones.
TEST_F(GODPartTreeTest, MetadataKeysAreCheckedDeeply) {
    GODocument doc(filetest::P(Blank(1)));
    const GRef<GODPartNode> node = doc.Catalog().CreateDPartTree()->GetRootNode();
    GADoc ga = doc.GetGADoc();
    auto dict = [&](std::initializer_list<std::pair<const char*, GAObject>> entries) {
        GADict made(ga, kGADirect);
        for (const auto& [key, value] : entries) made.Put(GName(key), value);
        return made;
    };
    auto text = [&](const char* value) { return GAString(ga, GBuffer(value), kGADirect); };
    // Nested keys through an array and an indirect dictionary.
    GADict inner(ga, kGAIndirect);
    // A key made of digits is a valid NMTOKEN. The value is read back later through the array and
    // the indirect dictionary.
    inner.Put("123", text("digits"));
    GAArray list(ga, kGADirect);
    list.Append(inner);
    const GADict good = dict({{"Record:Id", text("7")}, {"Items", list}});
    node->SetMetadata(good);
    EXPECT_TRUE(node->GetMetadata().GetArray("Items").GetDict(0).GetString("123").GetBytes() ==
                GBuffer("digits"));

    struct Case {
        const char* key;
        bool nested;
    };
    // A nested case puts the bad key in an indirect dictionary inside an array under the valid key
    // Fine, so a check of the top level alone would miss it. The other case has the bad key at the
    // top.
    for (const Case& c :
         std::vector<Case>{{"bad key", true}, {"bad key", false}, {"", true}, {"a/b", true}}) {
        GADict deep(ga, kGAIndirect);
        deep.Put(GName(c.key), text("x"));
        GAArray holder(ga, kGADirect);
        holder.Append(deep);
        const GADict given = c.nested ? dict({{"Fine", holder}}) : deep;
        for (int which = 0; which < 3; ++which) {
            // After the handler this pointer is compared with null and nothing more, because the
            // exception object is gone by then. Anything read from the exception belongs inside
            // the handler.
            GException* caught = nullptr;
            try {
                if (which == 0) node->SetMetadata(given);
                if (which == 1) node->SetManagedMetadata(given);
                if (which == 2) node->SetSuspectMetadata(given);
            } catch (GException& e) {
                caught = &e;
                EXPECT_EQ(e.GetCode(), 1122401);
                const std::string full = Utf8(e.GetFullMessageText());
                EXPECT_NE(full.find("Invalid DPart metadata key name ( not a valid XML NMTOKEN )"),
                          std::string::npos)
                    << full;
                // An empty key would be found in any message, so that case has nothing to check
                // here.
                if (*c.key) {
                    EXPECT_NE(full.find(c.key), std::string::npos) << full;
                }
            }
            EXPECT_NE(caught, nullptr) << c.key << " " << which;
            // The dictionary set before the loop must still be the stored one, and the managed and
            // suspect entries must not have been created by the failed calls.
            EXPECT_TRUE(node->GetMetadata().IsSame(good)) << c.key;
            EXPECT_FALSE(node->HasManagedMetadata());
            EXPECT_FALSE(node->HasSuspectMetadata());
        }
    }
    node->RemoveMetadata();
    EXPECT_FALSE(node->GetManagedMetadata().IsValid());
    // Without metadata the getters differ: the managed one returns an invalid dictionary, while
    // GetMetadata throws.
    EXPECT_EQ(testsupport::CodeOf([&] { node->GetMetadata(); }), GAExceptionCode::kWrongObjectType);
    node->SetManagedMetadata(dict({{"Copies", GANumber(ga, kGADirect, 3)}}));
    // Setting managed entries creates the metadata dictionary on demand, and the single entry in
    // it is the managed dictionary itself.
    EXPECT_EQ(node->GetMetadata().GetCount(), 1);
    // Demotion moves every entry; a managed value replaces a suspect one.
    node->SetSuspectMetadata(dict({{"Copies", GANumber(ga, kGADirect, 1)}, {"Old", text("o")}}));
    // The returned dictionary is the stored one, so Put adds to the node directly. The demotion
    // below counts on that entry.
    node->GetManagedMetadata().Put("Name", text("n"));
    node->DemoteManagedMetadata();
    EXPECT_FALSE(node->HasManagedMetadata());
    // Managed {Copies 3, Name} over suspect {Copies 1, Old} gives Copies 3, Old and Name: three
    // entries, with the managed value winning for the shared key.
    EXPECT_EQ(node->GetSuspectMetadata().GetNumber("Copies").GetInt(), 3);
    EXPECT_EQ(node->GetSuspectMetadata().GetCount(), 3);
    // Without managed entries nothing is made.
    node->RemoveMetadata();
    node->DemoteManagedMetadata();
    EXPECT_FALSE(node->HasMetadata());
}

// A save moves managed metadata into the suspect entries when the file is PDF 2.0 or declares
// PDF/VT, unless the node was marked as confirmed. A plain 1.7 file keeps it as it is.
TEST_F(GODPartTreeTest, SavesOfPdf2AndPdfVtDemoteUnconfirmedMetadata) {
    // The XMP packet declares GTS_PDFVTVersion. The PDF/VT case has version 1.6, so this packet
    // and not the version number is what calls for demotion there.
    const std::string vtPacket =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:pdfvtid=\"http://www.npes.org/pdfvt/ns/id/\">"
        "<pdfvtid:GTS_PDFVTVersion>PDF/VT-1</pdfvtid:GTS_PDFVTVersion></rdf:Description></rdf:RDF></"
        "x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    struct Case {
        const char* what;
        const char* version;
        bool vt;
        bool demoted;
    };
    for (const Case& c : std::vector<Case>{
             {"1.7", "1.7", false, false}, {"2.0", "2.0", false, true}, {"PDF/VT", "1.6", true, true}}) {
        PdfBuilder pdf;
        const std::string managed = "/DPM << /GTS_Managed << /Job (j) >> >>";
        // PDF/VT: the leaves carry managed metadata of their own too.
        const std::string file =
            ThreeLeaves(pdf, c.version, managed, c.vt ? managed : "", c.vt ? vtPacket : "");
        const std::string path = Write("meta.pdf", file);
        std::string saved;
        {
            GODocument doc(filetest::P(path));
            const GRef<GODPartNode> root = doc.Catalog().GetDPartTree()->GetRootNode();
            // The non-VT files have no managed metadata on their leaves, so an empty managed
            // dictionary is set here. In the PDF/VT case it must come from the file, so that nodes
            // the test has not touched are covered too.
            if (!c.vt) root->GetChild(0)->GetChild(0)->SetManagedMetadata(GADict(doc.GetGADoc(), kGADirect));
            // A confirmed node keeps its managed entries.
            GRef<GODPartNode> confirmed = root->GetChild(0)->GetChild(1);
            if (!c.vt) confirmed->SetManagedMetadata(GADict(doc.GetGADoc(), kGADirect));
            confirmed->GetManagedMetadata().Put("Kept", GAString(doc.GetGADoc(), GBuffer("k"), kGADirect));
            // The confirmation is set after the last change to the entries and before the save,
            // which is when it is consulted.
            confirmed->SetManagedMetadataConfirmed(true);
            saved = Save(doc, "meta-saved.pdf");
        }
        GODocument doc(filetest::P(saved));
        const GRef<GODPartNode> root = doc.Catalog().GetDPartTree()->GetRootNode();
        // The root is not confirmed, so exactly one of the two kinds is present after the save:
        // managed for 1.7, suspect for the other cases.
        EXPECT_EQ(root->HasManagedMetadata(), !c.demoted) << c.what;
        EXPECT_EQ(root->HasSuspectMetadata(), c.demoted) << c.what;
        if (c.demoted) {
            EXPECT_EQ(root->GetSuspectMetadata().GetString("Job").GetBytes(), GBuffer("j")) << c.what;
        }
        // The first leaf was not confirmed and follows the root. The second was confirmed and
        // keeps its managed entries in all three cases.
        EXPECT_EQ(root->GetChild(0)->GetChild(0)->HasManagedMetadata(), !c.demoted) << c.what;
        EXPECT_TRUE(root->GetChild(0)->GetChild(1)->HasManagedMetadata()) << c.what;
        EXPECT_EQ(Walk(saved), "ok") << c.what;
    }
}

}  // namespace

namespace {

// Two pages inheriting Resources (a form drawing a red box), MediaBox and
// Rotate from their Pages node, in two leaves of one root.
std::string InheritingFile() {
    const std::string form = "1 0 0 rg 10 10 80 40 re f";
    // The two pages share the form but add squares of different colour and place, blue here and
    // green below, so their renderings can be told apart.
    const std::string first = "q /Fm1 Do Q 0 0 1 rg 100 50 20 20 re f";
    const std::string second = "/Fm1 Do 0 1 0 rg 150 60 30 30 re f";
    // Length counts the data alone, without the line break before endstream: 25 for the form's
    // content.
    auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    // Objects are numbered by their place in the list, from the catalog as 1 to the second leaf as
    // 11. The references inside the strings depend on this, so a new object belongs at the end.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /DPartRoot 8 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /XObject << /Fm1 5 0 R >> >> /Rotate 90 "
        "/MediaBox [0 0 200 100] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /DPart 10 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 7 0 R /DPart 11 0 R >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 200 100]", form),
        stream("", first),
        stream("", second),
        "<< /Type /DPartRoot /DPartRootNode 9 0 R /NodeNameList [/Doc /Leaf] >>",
        "<< /Type /DPart /Parent 8 0 R /DParts [[10 0 R 11 0 R]] >>",
        "<< /Type /DPart /Parent 9 0 R /Start 3 0 R /DPM << /GTS_Managed << /A 1 >> >> >>",
        "<< /Type /DPart /Parent 9 0 R /Start 4 0 R >>",
    });
}

// Adds rendering to the tree fixture, so that a copied page can be compared with its source by
// appearance as well as by its dictionary.
class GODPartCopyTest : public GODPartTreeTest {
protected:
    // A digest of page (from 1) rendered by pdftoppm; empty without it.
    std::string Render(const std::string& path, int page) {
        if (!tooltest::RequireTool("pdftoppm")) return "";
        const std::string n = std::to_string(page);
        // Without an output name pdftoppm writes the image to stdout, where md5sum reduces it to a
        // short text. Equal digests mean the same pixels at this low resolution.
        return tooltest::RunCommand("pdftoppm -r 30 -f " + n + " -l " + n + " -singlefile '" + path +
                                    "' 2>/dev/null | md5sum");
    }
};

// Copies a leaf onto a new sibling in the same document, after checking that a node cannot be
// filled from itself or from a node that contains it.
TEST_F(GODPartCopyTest, ANodeIsCopiedWithinItsFile) {
    const std::string source = Write("inherit.pdf", InheritingFile());
    std::string saved;
    {
        GODocument doc(filetest::P(source));
        const GRef<GODPartNode> root = doc.Catalog().GetDPartTree()->GetRootNode();
        const GRef<GODPartNode> first = root->GetChild(0);
        // Into its own subtree: refused before anything changes.
        EXPECT_EQ(testsupport::CodeOf([&] { first->CopyFrom(*root); }), GAExceptionCode::kWrongObjectType);
        EXPECT_EQ(testsupport::CodeOf([&] { first->CopyFrom(*first); }), GAExceptionCode::kWrongObjectType);
        // The refused calls must not have cleared the target first: its page and its managed
        // metadata are still there.
        EXPECT_EQ(doc.GetPageCount(), 2);
        EXPECT_EQ(first->GetPageCount(), 1);
        EXPECT_TRUE(first->HasManagedMetadata());

        // The target is created empty under the root and filled afterwards. CopyFrom replaces what
        // the node holds, while its Parent stays the root.
        const GRef<GODPartNode> copy = root->AppendChild();
        copy->CopyFrom(*first);
        EXPECT_EQ(doc.GetPageCount(), 3);
        int32_t from = 0;
        int32_t to = 0;
        ASSERT_TRUE(copy->GetPageRange(from, to));
        // The document had pages 0 and 1, and the copy follows the last leaf, so its page is at
        // index 2.
        EXPECT_EQ(from, 2);
        EXPECT_EQ(to, 2);
        EXPECT_TRUE(copy->HasManagedMetadata());
        EXPECT_TRUE(copy->GetDict().GetDict("Parent").IsSame(root->GetDict()));
        const GADict page = doc.Pages().GetPageDict(2);
        EXPECT_TRUE(page.GetDict("DPart").IsSame(copy->GetDict()));
        // The source page has none of these entries itself but inherits them from its Pages node.
        // The copy must carry them directly so that it does not depend on where it is placed.
        for (const char* key : {"Resources", "MediaBox", "Rotate"}) EXPECT_TRUE(page.Has(key)) << key;
        saved = Save(doc, "copied.pdf");
    }
    EXPECT_EQ(Walk(saved), "ok");
    const std::string original = Render(source, 1);
    EXPECT_EQ(Render(saved, 3), original);
    // Page 2 is the other source page and must look different. This shows that the digest can tell
    // pages apart, so the match above means something.
    EXPECT_NE(Render(saved, 2), original);
}

// Copies the root of one file, with its leaves, onto an inner node of another file's tree.
TEST_F(GODPartCopyTest, ANodeWithChildrenIsCopiedAcrossFiles) {
    const std::string source = Write("inherit.pdf", InheritingFile());
    PdfBuilder blank;
    blank.AddPage();
    const std::string targetPath = Write("target.pdf", blank.Build(""));
    std::string saved;
    {
        GODocument from(filetest::P(source));
        GODocument doc(filetest::P(targetPath));
        const GRef<GODPartTree> tree = doc.Catalog().CreateDPartTree();
        // Three names are needed because the source root lands one level down: its leaves, at
        // depth 1 in their own file, are at depth 2 here.
        GArray<GString> names;
        names.Append(Text("Doc"));
        names.Append(Text("Set"));
        names.Append(Text("Leaf"));
        tree->SetNodeNameList(names);
        const GRef<GODPartNode> set = tree->GetRootNode()->AppendChild();
        set->CopyFrom(*from.Catalog().GetDPartTree()->GetRootNode());
        // The target's one blank page and the two copied ones make three.
        EXPECT_EQ(doc.GetPageCount(), 3);
        ASSERT_EQ(set->GetChildCount(), 2);
        for (int32_t i = 0; i < 2; ++i) {
            const GRef<GODPartNode> leaf = set->GetChild(i);
            EXPECT_TRUE(leaf->GetDict().GetDict("Parent").IsSame(set->GetDict()));
            // The copied pages come before the blank page, which belongs to no node, so leaf i
            // starts at document page i.
            EXPECT_EQ(leaf->GetPageIndex(0), i) << i;
            EXPECT_TRUE(doc.Pages().GetPageDict(i).GetDict("DPart").IsSame(leaf->GetDict())) << i;
        }
        saved = Save(doc, "across.pdf");
    }
    EXPECT_EQ(Walk(saved), "ok");
    // The red box on both pages comes from a form in the inherited resources, so the digests match
    // only if that form came across with the page.
    EXPECT_EQ(Render(saved, 1), Render(source, 1));
    EXPECT_EQ(Render(saved, 2), Render(source, 2));
}

}  // namespace
