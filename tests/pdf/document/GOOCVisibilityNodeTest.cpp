/*
 * Checks the tree of AND, OR and NOT nodes over optional content groups: how it is written as text
 * and what is left once a group is removed. The fixture makes three groups, A, B and C, and turns
 * short prefix expressions into node trees that point at them. The nodes refer to the groups by
 * raw pointer, so a tree must be gone before TearDown clears them. A last test runs both
 * operations on a very deep chain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOOCVisibilityNode.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GAString.h"
#include "support/PdfDocTestSupport.h"

namespace {

using Node = GOOCVisibilityNode;

class GOOCVisibilityNodeTest : public PdfDocTest {
protected:
    GOOCVisibilityNodeTest() : PdfDocTest("govisibility") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        doc = std::make_unique<GODocument>(1);
        for (const char* name : {"A", "B", "C"}) {
            GADict dict(doc->GetGADoc(), kGAIndirect);
            dict.Put(GName("Name"), GAString(doc->GetGADoc(), GBuffer(name), kGADirect));
            groups.push_back(std::make_unique<GOOCGroup>(dict));
        }
    }
    void TearDown() override {
        // The groups wrap dictionaries created in doc, so they are cleared before the document
        // goes, and both go before the base class cleans up.
        groups.clear();
        doc.reset();
        PdfDocTest::TearDown();
    }
    // An expression from a prefix text: "&" AND, "|" OR, "!" NOT, a letter a
    // group, "(" and ")" around each operator's operands.
    std::unique_ptr<Node> Parse(const char*& text, Node* parent = nullptr) {
        // Consumes exactly one expression and leaves text just behind it, which lets the operand
        // loop call it again for the next one. For "&(AB)" it reads the operator, skips the
        // opening parenthesis, parses A and B as children and skips the closing one. The loop
        // stops only at ")", so each "(" in the input needs its partner.
        const char c = *text++;
        // A letter is a leaf and picks its group by distance from 'A', so 'B' gives index 1.
        // Letters beyond C would fall through to the operator branch and become an OR.
        if (c >= 'A' && c <= 'C') return std::make_unique<Node>(parent, Node::kGroup, groups[c - 'A'].get());
        auto node = std::make_unique<Node>(parent, c == '!' ? Node::kNot : c == '&' ? Node::kAnd : Node::kOr);
        if (*text == '(') {
            ++text;
            while (*text != ')') node->children.Append(Parse(text, node.get()));
            ++text;
        }
        return node;
    }
    std::unique_ptr<Node> Parse(const char* text) { return Parse(text, nullptr); }
    static std::string Text(const Node* node) {
        GString text;
        Node::GetText(node, text);
        const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }

    std::unique_ptr<GODocument> doc;
    std::vector<std::unique_ptr<GOOCGroup>> groups;
};

TEST_F(GOOCVisibilityNodeTest, TextForms) {
    // Parentheses follow the operands that are really written. An operator with a single operand
    // passes it through unchanged, so "|(A)" is just A, while an AND of two is bracketed once it
    // stands beside something else. An operand without text still keeps its separators, which
    // gives the two spaces in the last row.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"&(AB)", "A AND B"},
        {"!(|(AB))", "NOT ( A OR B )"},
        {"|(&(AB)C)", "( A AND B ) OR C"},
        {"|(A)", "A"},
        {"|(&(AB))", "A AND B"},
        {"&(|(&(AB))C)", "( A AND B ) AND C"},
        {"!(!(A))", "NOT ( NOT A )"},
        {"&()", ""},
        {"|(A&()B)", "A OR  OR B"},
    };
    for (const auto& [expression, text] : rows) {
        auto root = Parse(expression);
        EXPECT_EQ(Text(root.get()), text) << expression;
    }
}

TEST_F(GOOCVisibilityNodeTest, RemovingGroups) {
    struct Row {
        const char* expression;
        int group;
        bool removed;
        const char* after;
        int32_t rootKind;
    };
    // Pruning climbs upwards. Removing A from "|(&(AB)C&(AA))" leaves an AND with B alone and an
    // AND with nothing; the empty one is dropped and the text becomes "B OR C". An expression with
    // nothing left turns its root to kEmpty, even when no group was found, as in "&()".
    const std::vector<Row> rows = {
        {"!(A)", 0, true, "", Node::kEmpty}, {"&(AB)", 0, true, "B", Node::kAnd},
        {"&(B)", 1, true, "", Node::kEmpty}, {"&(AB)", 2, false, "A AND B", Node::kAnd},
        {"&()", 0, false, "", Node::kEmpty}, {"|(&(AB)C&(AA))", 0, true, "B OR C", Node::kOr},
        {"A", 0, true, "", Node::kEmpty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        auto root = Parse(row.expression);
        EXPECT_EQ(Node::RemoveGroup(root.get(), groups[row.group].get()), row.removed);
        EXPECT_EQ(Text(root.get()), row.after);
        // The test owns the root, so an emptied tree is marked by its kind and the node itself
        // stays.
        EXPECT_EQ(root->kind, row.rootKind);
    }
}

// A deep expression is written, pruned and deleted without recursion.
TEST_F(GOOCVisibilityNodeTest, DeepExpressionsNeedNoStack) {
    auto root = std::make_unique<Node>(nullptr, Node::kNot);
    Node* at = root.get();
    for (int i = 0; i < 200000; ++i) {
        auto child = std::make_unique<Node>(at, Node::kNot);
        // The plain pointer is taken before the move, because child is null afterwards.
        Node* next = child.get();
        at->children.Append(std::move(child));
        at = next;
    }
    at->children.Append(std::make_unique<Node>(at, Node::kGroup, groups[0].get()));
    GString text;
    Node::GetText(root.get(), text);
    // Each of the 200001 NOT nodes writes at least one character, so this bound proves that the
    // whole chain was visited.
    EXPECT_GT(text.GetBuffer().GetLength(), 200000);
    EXPECT_TRUE(Node::RemoveGroup(root.get(), groups[0].get()));
    // The only group sits at the very bottom, so its removal has to empty each NOT in turn up to
    // the root.
    EXPECT_EQ(root->kind, Node::kEmpty);
}

}  // namespace
