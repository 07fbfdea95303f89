#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/database/GObservedTree.h"

namespace {

using Tree = GObservedTree<std::string>;
using Node = Tree::Node;
using Change = Tree::Change;

GObservedTreePosition Pos(std::initializer_list<int32_t> indexes) {
    GObservedTreePosition position;
    for (int32_t i : indexes) position.Append(i);
    return position;
}

std::vector<int32_t> Vec(const GObservedTreePosition& position) {
    return std::vector<int32_t>(position.begin(), position.end());
}

// What an observer saw: the aspect with the current record's kind and target.
struct Seen {
    int32_t aspect;
    int32_t kind;
    std::vector<int32_t> target;
    bool operator==(const Seen& other) const = default;
};

class Recorder : public GObserverT<> {
public:
    explicit Recorder(Tree& tree) : tree(tree) { tree.Attach(this, 0); }
    void Update(Subject* subject, int32_t aspect) override {
        EXPECT_EQ(subject, &tree);
        const Change* change = tree.GetCurrentChange();
        EXPECT_NE(change, nullptr);
        seen.push_back(
            {aspect, change ? change->kind : -1, change ? Vec(change->target) : std::vector<int32_t>()});
        if (throwOn == aspect) throw std::runtime_error("observer");
    }
    Tree& tree;
    std::vector<Seen> seen;
    int32_t throwOn = -1;
};

// A tree with an empty root made by a change of kind 5, as the database does.
void MakeRoot(Tree& tree) {
    Change change(Change::kReplaceRoot, Pos({}), Pos({}));
    change.holder = Tree::Holder(std::make_unique<Node>());
    tree.Apply(change);
}

void InsertAt(Tree& tree, const GObservedTreePosition& at, const std::string& name) {
    Change change(Change::kInsert, Pos({}), at);
    change.holder = Tree::Holder(std::make_unique<Node>(name));
    tree.Apply(change);
    EXPECT_FALSE(change.holder.IsOwned());
}

std::vector<std::string> Names(const Node* node) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->GetChildCount(); ++i) names.push_back(node->GetChild(i)->GetEntry());
    return names;
}

// Root with one folder "f" holding "a" .. "g".
void MakeFolder(Tree& tree) {
    MakeRoot(tree);
    InsertAt(tree, Pos({0}), "f");
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int32_t i = 0; i < 7; ++i) InsertAt(tree, Pos({0, i}), names[i]);
}

}  // namespace

TEST(GObservedTree, MovesAdjustTheirTarget) {
    struct Case {
        GObservedTreePosition source;
        GObservedTreePosition target;
        std::vector<int32_t> adjusted;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {Pos({0, 2}), Pos({0, 5}), {0, 4}, {"a", "b", "d", "e", "c", "f", "g"}},
        {Pos({0, 5}), Pos({0, 1}), {0, 1}, {"a", "f", "b", "c", "d", "e", "g"}},
        {Pos({0, 2}), Pos({0, 2, 1}), {0, 2, 1}, {"a", "b", "c", "d", "e", "f", "g"}},
        {Pos({0, 3}), Pos({0, 3}), {0, 3}, {"a", "b", "c", "d", "e", "f", "g"}},
        {Pos({0, 0}), Pos({0, 7}), {0, 6}, {"b", "c", "d", "e", "f", "g", "a"}},
    };
    for (const Case& c : cases) {
        Tree tree;
        MakeFolder(tree);
        Recorder recorder(tree);
        Change change(Change::kMove, c.source, c.target);
        tree.Apply(change);
        EXPECT_EQ(Vec(change.target), c.adjusted);
        EXPECT_EQ(Vec(change.requestedTarget), Vec(c.target));
        EXPECT_EQ(Names(tree.GetRoot()->GetChild(0)), c.after);
        // Observers see the target as given before and adjusted after; also a
        // move into itself, which changes nothing, is announced.
        EXPECT_EQ(recorder.seen, (std::vector<Seen>{{10, 2, Vec(c.target)}, {11, 2, c.adjusted}}));
        EXPECT_EQ(tree.GetCurrentChange(), nullptr);
    }
}

TEST(GObservedTree, MoveBetweenParents) {
    Tree tree;
    MakeFolder(tree);
    InsertAt(tree, Pos({1}), "other");
    Change change(Change::kMove, Pos({0, 1}), Pos({1, 0}));
    tree.Apply(change);
    EXPECT_EQ(Names(tree.GetRoot()->GetChild(1)), std::vector<std::string>{"b"});
    EXPECT_EQ(tree.GetRoot()->GetChild(1)->GetChild(0)->GetParent(), tree.GetRoot()->GetChild(1));
    GObservedTreePosition path;
    tree.PathOf(tree.GetRoot()->GetChild(1)->GetChild(0), path);
    EXPECT_EQ(Vec(path), (std::vector<int32_t>{1, 0}));
}

TEST(GObservedTree, BatchesSendOnePairAndNestedOnesOnlyCount) {
    Tree tree;
    MakeRoot(tree);
    Recorder recorder(tree);
    tree.BeginBatch();
    tree.BeginBatch();
    InsertAt(tree, Pos({0}), "a");
    InsertAt(tree, Pos({1}), "b");
    tree.EndBatch();
    EXPECT_EQ(recorder.seen.size(), 1u);
    InsertAt(tree, Pos({2}), "c");
    tree.EndBatch();
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{{10, 5, {}}, {11, 5, {}}}));
    EXPECT_EQ(tree.GetBatchDepth(), 0);
    EXPECT_EQ(tree.GetCurrentChange(), nullptr);
    EXPECT_EQ(Names(tree.GetRoot()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(GObservedTree, WithoutAnnounceBeforeOnlyAspect11) {
    Tree tree;
    MakeRoot(tree);
    tree.SetAnnounceBefore(false);
    Recorder recorder(tree);
    InsertAt(tree, Pos({0}), "a");
    tree.BeginBatch();
    InsertAt(tree, Pos({1}), "b");
    tree.EndBatch();
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{{11, 3, {0}}, {11, 5, {}}}));
}

TEST(GObservedTree, ReplaceInPlaceKeepsTheNode) {
    Tree tree;
    MakeFolder(tree);
    Node* before = tree.GetRoot()->GetChild(0)->GetChild(3);
    Recorder recorder(tree);
    Change change(Change::kReplace, Pos({}), Pos({0, 3}));
    change.holder = Tree::Holder(std::make_unique<Node>("D"));
    tree.Apply(change);
    EXPECT_EQ(tree.GetRoot()->GetChild(0)->GetChild(3), before);
    EXPECT_EQ(before->GetEntry(), "D");
    ASSERT_NE(change.holder.Get(), nullptr);
    EXPECT_EQ(change.holder.Get()->GetEntry(), "d");
    EXPECT_TRUE(change.holder.IsOwned());
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{{10, 0, {0, 3}}, {11, 0, {0, 3}}}));
}

TEST(GObservedTree, ReplaceWithChildrenRemovesAndInserts) {
    Tree tree;
    MakeFolder(tree);
    InsertAt(tree, Pos({1}), "x");
    Recorder recorder(tree);
    Change change(Change::kReplace, Pos({}), Pos({0}));
    change.holder = Tree::Holder(std::make_unique<Node>("g"));
    tree.Apply(change);
    EXPECT_EQ(tree.GetRoot()->GetChild(0)->GetEntry(), "g");
    EXPECT_EQ(tree.GetRoot()->GetChild(0)->GetChildCount(), 0);
    ASSERT_NE(change.holder.Get(), nullptr);
    EXPECT_EQ(change.holder.Get()->GetChildCount(), 7);
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{{10, 4, {0}}, {11, 4, {0}}, {10, 3, {0}}, {11, 3, {0}}}));

    // Without in-place replaces a childless replace is one pair of kind 1.
    tree.SetReplaceInPlace(false);
    recorder.seen.clear();
    Change plain(Change::kReplace, Pos({}), Pos({1}));
    plain.holder = Tree::Holder(std::make_unique<Node>("y"));
    tree.Apply(plain);
    EXPECT_EQ(tree.GetRoot()->GetChild(1)->GetEntry(), "y");
    EXPECT_EQ(plain.holder.Get()->GetEntry(), "x");
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{{10, 1, {1}}, {11, 1, {1}}}));
}

TEST(GObservedTree, RemovedSubtreeStaysWithTheRecord) {
    Tree tree;
    MakeFolder(tree);
    {
        Change change(Change::kRemove, Pos({}), Pos({0}));
        tree.Apply(change);
        EXPECT_EQ(tree.GetRoot()->GetChildCount(), 0);
        ASSERT_NE(change.holder.Get(), nullptr);
        EXPECT_EQ(change.holder.Get()->GetParent(), nullptr);
        EXPECT_EQ(Names(change.holder.Get()).size(), 7u);
    }  // deleted with the record; ASan reports a leak otherwise
}

TEST(GObservedTree, ObserverExceptionsPassOnAndRestoreTheCurrentChange) {
    Tree tree;
    MakeRoot(tree);
    Recorder recorder(tree);
    recorder.throwOn = 10;
    Change change(Change::kInsert, Pos({}), Pos({0}));
    change.holder = Tree::Holder(std::make_unique<Node>("a"));
    EXPECT_THROW(tree.Apply(change), std::runtime_error);
    EXPECT_EQ(tree.GetCurrentChange(), nullptr);
    EXPECT_THROW(tree.BeginBatch(), std::runtime_error);
    EXPECT_EQ(tree.GetCurrentChange(), nullptr);
    EXPECT_EQ(tree.GetBatchDepth(), 0);
    recorder.throwOn = 11;
    tree.BeginBatch();
    EXPECT_THROW(tree.EndBatch(), std::runtime_error);
    EXPECT_EQ(tree.GetCurrentChange(), nullptr);
    EXPECT_EQ(tree.GetBatchDepth(), 0);
}

TEST(GObservedTree, IteratorWalksDepthFirstAndSkipsSubtrees) {
    Tree tree;
    MakeRoot(tree);
    InsertAt(tree, Pos({0}), "A");
    InsertAt(tree, Pos({0, 0}), "a1");
    InsertAt(tree, Pos({0, 1}), "a2");
    InsertAt(tree, Pos({0, 0, 0}), "a1x");
    InsertAt(tree, Pos({1}), "B");
    InsertAt(tree, Pos({1, 0}), "b1");
    InsertAt(tree, Pos({2}), "C");

    std::vector<std::string> walked;
    GObservedTreeIterator<std::string> all(tree.GetRoot());
    while (all.Next())
        walked.push_back(all.GetCurrent()->GetEntry().empty() ? "root" : all.GetCurrent()->GetEntry());
    EXPECT_EQ(walked, (std::vector<std::string>{"root", "A", "a1", "a1x", "a2", "B", "b1", "C"}));

    walked.clear();
    GObservedTreeIterator<std::string> skipping(tree.GetRoot());
    bool more = skipping.Next() && skipping.Next();
    while (more) {
        walked.push_back(skipping.GetCurrent()->GetEntry());
        more = skipping.GetCurrent()->GetEntry() == "A" ? skipping.NextSibling() : skipping.Next();
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"A", "B", "b1", "C"}));

    GObservedTreeIterator<std::string> leaf(tree.GetRoot()->GetChild(2));
    EXPECT_TRUE(leaf.Next());
    EXPECT_EQ(leaf.GetCurrent()->GetEntry(), "C");
    EXPECT_FALSE(leaf.Next());
    GObservedTreeIterator<std::string> none(nullptr);
    EXPECT_FALSE(none.Next());
}
