#include <gtest/gtest.h>

#include "GvTestSupport.h"
#include "base/core/GSubjectT.h"

using gvtest::Int;
using gvtest::Leaf;

namespace {

class Watcher : public GObserverT<> {
public:
    void Update(GSubjectT<>*) override { ++calls; }
    int calls = 0;
};

GvOperatorPtr Op(int tag) { return Leaf(Int(tag)); }

class GvOperatorGraphTest : public gvtest::EngineTest {
protected:
    void SetUp() override { graph.Attach(&watcher, 0); }
    void TearDown() override { graph.Detach(&watcher); }

    GvOperatorGraph graph;
    Watcher watcher;
};

TEST_F(GvOperatorGraphTest, OnlyKeysAreRoots) {
    GvOperatorPtr lone = Op(1);
    EXPECT_EQ(graph.GetRoot(), nullptr);
    graph.AppendChild(Op(0), lone);
    graph.Clear();
    EXPECT_EQ(graph.GetRoot(), nullptr);
    graph.AddOperator(lone);
    EXPECT_EQ(graph.GetRoot(), lone);
    graph.AddOperator(lone);
    EXPECT_EQ(watcher.calls, 3);
    EXPECT_EQ(graph.GetChildren(Op(9)).GetCount(), 0);
    EXPECT_EQ(graph.GetRoots().GetCount(), 1);
}

TEST_F(GvOperatorGraphTest, SetChildPadsWithEmptyHandles) {
    GvOperatorPtr p = Op(0);
    GvOperatorPtr c = Op(1);
    GvOperatorPtr x = Op(2);
    graph.AppendChild(p, c);
    graph.SetChild(p, 3, x);
    const GvOperatorList& list = graph.GetChildren(p);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], c);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[2], nullptr);
    EXPECT_EQ(list[3], x);
    EXPECT_EQ(graph.GetChild(p, 3), x);
    EXPECT_EQ(graph.GetChild(p, 4), nullptr);
    int before = watcher.calls;
    graph.SetChild(p, 3, x);
    EXPECT_EQ(watcher.calls, before);
    // An empty child removes the slot.
    graph.SetChild(p, 1, nullptr);
    EXPECT_EQ(graph.GetChildren(p).GetCount(), 3);
}

TEST_F(GvOperatorGraphTest, ParentsAndPositions) {
    GvOperatorPtr a = Op(0), b = Op(1), d = Op(2);
    graph.AppendChild(a, b);
    graph.AppendChild(b, d);
    graph.AppendChild(b, d);
    EXPECT_EQ(graph.GetParent(d), b);
    EXPECT_EQ(graph.GetPosition(d).index, -1);
    EXPECT_EQ(graph.GetPosition(b).parent, a);
    EXPECT_EQ(graph.GetPosition(b).index, 0);
    EXPECT_TRUE(graph.IsChild(d));
    EXPECT_FALSE(graph.IsChild(a));
    GvOperatorSet parents;
    graph.GetParents(nullptr, parents);
    EXPECT_EQ(parents.GetCount(), 0);
    graph.AppendChild(a, d);
    graph.GetParents(d, parents);
    EXPECT_EQ(parents.GetCount(), 2);
    EXPECT_EQ(graph.GetParent(d), nullptr);
}

TEST_F(GvOperatorGraphTest, RemoveOperatorRemovesOrphansRecursively) {
    GvOperatorPtr root = Op(0), inner = Op(1), only = Op(2), shared = Op(3), deep = Op(4);
    graph.AppendChild(root, inner);
    graph.AppendChild(root, shared);
    graph.AppendChild(inner, only);
    graph.AppendChild(inner, shared);
    graph.AppendChild(only, deep);
    int before = watcher.calls;
    graph.RemoveOperator(inner);
    EXPECT_EQ(watcher.calls, before + 1);
    EXPECT_FALSE(graph.HasEntry(inner));
    EXPECT_FALSE(graph.HasEntry(only));
    EXPECT_EQ(graph.GetChildren(root).GetCount(), 1);
    EXPECT_EQ(graph.GetChildren(root)[0], shared);
    EXPECT_EQ(graph.GetEntryCount(), 1);
}

TEST_F(GvOperatorGraphTest, ReplaceOperator) {
    GvOperatorPtr root = Op(0), old = Op(1), replacement = Op(2), leaf = Op(3);
    graph.AppendChild(root, old);
    graph.AppendChild(old, leaf);
    int before = watcher.calls;
    graph.ReplaceOperator(old, old);
    EXPECT_EQ(watcher.calls, before);
    graph.ReplaceOperator(old, replacement);
    EXPECT_EQ(watcher.calls, before + 1);
    EXPECT_EQ(graph.GetChild(root, 0), replacement);
    EXPECT_EQ(graph.GetChild(replacement, 0), leaf);
    EXPECT_FALSE(graph.HasEntry(old));
    graph.ReplaceOperator(replacement, nullptr);
    EXPECT_EQ(graph.GetChildren(root).GetCount(), 0);
    EXPECT_FALSE(graph.HasEntry(leaf));
}

TEST_F(GvOperatorGraphTest, InsertOperator) {
    GvOperatorPtr p = Op(0), c = Op(1), n = Op(2), m = Op(3);
    graph.AppendChild(p, c);
    int before = watcher.calls;
    graph.InsertOperator({p, 0}, n);
    EXPECT_EQ(watcher.calls, before + 1);
    EXPECT_EQ(graph.GetChild(p, 0), n);
    EXPECT_EQ(graph.GetChild(n, 0), c);
    graph.InsertOperator({p, 3}, m);
    EXPECT_EQ(graph.GetChildren(p).GetCount(), 4);
    EXPECT_EQ(graph.GetChild(p, 3), m);
    EXPECT_FALSE(graph.HasEntry(m));
}

TEST_F(GvOperatorGraphTest, MergeAt) {
    GvOperatorPtr p = Op(0), a = Op(1), c = Op(2), b = Op(3), x = Op(4), y = Op(5), n = Op(6), top = Op(7);
    graph.AppendChild(top, p);
    graph.AppendChild(p, a);
    graph.AppendChild(p, c);
    graph.AppendChild(p, b);
    graph.AppendChild(c, x);
    graph.AppendChild(c, y);
    graph.MergeAt({p, 1}, n);
    const GvOperatorList& list = graph.GetChildren(n);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], x);
    EXPECT_EQ(list[2], y);
    EXPECT_EQ(list[3], b);
    EXPECT_FALSE(graph.HasEntry(p));
    EXPECT_FALSE(graph.HasEntry(c));
    EXPECT_EQ(graph.GetChild(top, 0), n);
}

TEST_F(GvOperatorGraphTest, CopySubtreeKeepsSharingInsideTheCopy) {
    GvOperatorPtr root = Op(0), twice = Op(1), below = Op(2);
    graph.AppendChild(root, twice);
    graph.AppendChild(root, twice);
    graph.AppendChild(twice, below);
    int before = watcher.calls;
    GvOperatorPtr copy = graph.CopySubtree(root);
    EXPECT_EQ(watcher.calls, before + 1);
    ASSERT_NE(copy, root);
    const GvOperatorList& list = graph.GetChildren(copy);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], list[1]);
    EXPECT_NE(list[0], twice);
    EXPECT_NE(graph.GetChild(list[0], 0), below);
    EXPECT_EQ(graph.GetChildren(root)[0], twice);
    EXPECT_EQ(graph.GetRoots().GetCount(), 2);
}

TEST_F(GvOperatorGraphTest, MakeTreeClonesSharedChildrenAndRefusesCycles) {
    GvOperatorPtr a = Op(0), b = Op(1), c = Op(2), d = Op(3), e = Op(4);
    graph.AppendChild(a, b);
    graph.AppendChild(a, c);
    graph.AppendChild(b, d);
    graph.AppendChild(c, d);
    graph.AppendChild(d, e);
    int before = watcher.calls;
    graph.MakeTree();
    EXPECT_EQ(watcher.calls, before + 1);
    EXPECT_EQ(graph.GetChild(b, 0), d);
    GvOperatorPtr clone = graph.GetChild(c, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, d);
    EXPECT_EQ(clone->GetID(), d->GetID());
    // The clone's children are cloned too on the way down.
    GvOperatorPtr below = graph.GetChild(clone, 0);
    EXPECT_NE(below, nullptr);
    EXPECT_NE(below, e);
    // A tree is left alone.
    before = watcher.calls;
    graph.MakeTree();
    EXPECT_EQ(watcher.calls, before);

    GvOperatorGraph cyclic;
    GvOperatorPtr x = Op(5), y = Op(6), z = Op(7);
    cyclic.AppendChild(x, y);
    cyclic.AppendChild(y, z);
    cyclic.AppendChild(z, y);
    try {
        cyclic.MakeTree();
        FAIL();
    } catch (const GvException& ex) {
        EXPECT_EQ(ex.GetCode(), 4380110);
    }
    // A -> B -> A has no root at all.
    GvOperatorGraph loop;
    loop.AppendChild(x, y);
    loop.AppendChild(y, x);
    EXPECT_EQ(loop.GetRoot(), nullptr);
    EXPECT_NO_THROW(loop.MakeTree());
}

TEST_F(GvOperatorGraphTest, SeveralRoots) {
    graph.AddOperator(Op(0));
    graph.AddOperator(Op(1));
    for (auto call : {+[](GvOperatorGraph& g) { g.GetRoot(); }, +[](GvOperatorGraph& g) { g.MakeTree(); }}) {
        try {
            call(graph);
            FAIL();
        } catch (const GvException& e) {
            EXPECT_EQ(e.GetCode(), 4380109);
        }
    }
}

TEST_F(GvOperatorGraphTest, BracketsNotifyOnce) {
    graph.Clear();
    EXPECT_EQ(watcher.calls, 0);
    graph.BeginChanges();
    graph.BeginChanges();
    GvOperatorPtr p = Op(0);
    for (int i = 0; i < 5; ++i) graph.AppendChild(p, Op(i + 1));
    graph.EndChanges();
    EXPECT_EQ(watcher.calls, 0);
    graph.EndChanges();
    EXPECT_EQ(watcher.calls, 1);
    graph.EndChanges();
    EXPECT_EQ(watcher.calls, 1);
    graph.Clear();
    EXPECT_EQ(watcher.calls, 2);
}

TEST_F(GvOperatorGraphTest, CopiesShareOperators) {
    GvOperatorPtr p = Op(0), c = Op(1);
    graph.AppendChild(p, c);
    GvOperatorGraph copy(graph);
    EXPECT_EQ(copy.GetChild(p, 0), c);
    EXPECT_EQ(copy.GetObserverCount(), 0);
    GvOperatorGraph other;
    Watcher w;
    other.Attach(&w, 0);
    other = graph;
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(other.GetRoot(), p);
    other.Detach(&w);
}

TEST_F(GvOperatorGraphTest, RemoveChildAndReferences) {
    GvOperatorPtr p = Op(0), c = Op(1), d = Op(2);
    graph.AppendChild(p, c);
    graph.AppendChild(p, d);
    graph.AppendChild(p, c);
    graph.RemoveReferences(c);
    EXPECT_EQ(graph.GetChildren(p).GetCount(), 1);
    int before = watcher.calls;
    graph.RemoveChild(p, 5);
    EXPECT_EQ(watcher.calls, before);
    graph.RemoveChild(p, 0);
    EXPECT_EQ(graph.GetChildren(p).GetCount(), 0);
    graph.InsertChild(p, 0, c);
    graph.InsertChild(p, 0, d);
    EXPECT_EQ(graph.GetChild(p, 0), d);
}

}  // namespace
