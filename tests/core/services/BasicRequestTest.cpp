#include <gtest/gtest.h>

#include "base/filehandler/GBQTree.h"
#include "core/services/BasicRequest.h"

namespace MXCore {
namespace {

using Orvanta::GBQTree;

class CountingRequest : public BasicRequest {
public:
    explicit CountingRequest(BasicRequest* parent = nullptr) : BasicRequest(RequestType(7), parent) {}
    void fillRequestData(GBQTree* node) override { node->addChild("Job", "1"); }
    void processResults(const GBQTree* answer) override {
        ++processed;
        lastAnswer = answer;
    }
    int processed = 0;
    const GBQTree* lastAnswer = nullptr;
};

// An answer node: a "Status" child with the state, then one "Request" per
// child answer.
GBQTree* Answer(GBQTree& parent, const QString& state, const QString& text = "status") {
    GBQTree* node = parent.addChild("Request", "");
    node->addChild("Status", text)->setAttribute("State", state);
    return node;
}

TEST(BasicRequestTest, IdsCountUpAndSkipWhatWasDrawn) {
    RequestGroup first;
    const uint64_t drawn = BasicRequest::generateId();
    RequestGroup second;
    EXPECT_EQ(drawn, first.getId() + 1);
    EXPECT_EQ(second.getId(), drawn + 1);
}

TEST(BasicRequestTest, GroupsWriteTheirDataThenTheirChildren) {
    RequestGroup group;
    GBQTree root;
    group.createRequestElem(root);
    ASSERT_EQ(root.childCount(), 1);
    const GBQTree* node = root.findChild("Request");
    EXPECT_EQ(node->getAttribute("Type"), "30");
    EXPECT_EQ(node->getAttribute("Id"), QString::number(group.getId()));
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->findChild("Data")->getValue(), "");

    auto* a = new CountingRequest(&group);
    auto* b = new CountingRequest(&group);
    EXPECT_TRUE(group.appendRequest(a));
    EXPECT_TRUE(group.appendRequest(b));
    EXPECT_FALSE(group.appendRequest(a));
    EXPECT_EQ(group.getChildCount(RequestType(7)), 2);
    EXPECT_EQ(group.getChildCount(kRequestGroupType), 0);
    GBQTree tree;
    group.createRequestElem(tree);
    const QList<GBQTree*> children = tree.findChild("Request")->findChildren("Request");
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0]->getAttribute("Id"), QString::number(a->getId()));
    EXPECT_EQ(children[1]->findChild("Job")->getValue(), "1");
}

TEST(BasicRequestTest, AnswersCompleteOnceAndMatchChildrenByPosition) {
    RequestGroup group;
    CountingRequest* children[3];
    for (auto*& child : children) {
        child = new CountingRequest(&group);
        group.appendRequest(child);
    }
    int completed = 0;
    QObject::connect(children[0], &BasicRequest::requestCompleted, [&completed] { ++completed; });

    GBQTree answers;
    GBQTree* top = Answer(answers, "3", "working");
    GBQTree* first = Answer(*top, "5", "done");
    Answer(*top, "3", "busy");
    group.readTotalStatus(top);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(children[0]->processed, 1);
    EXPECT_EQ(children[0]->lastAnswer, first);
    EXPECT_EQ(children[1]->getState(), 3);
    EXPECT_EQ(children[2]->getState(), 0);
    EXPECT_TRUE(group.isPerform());
    EXPECT_FALSE(group.isComplete());
    EXPECT_EQ(group.getStatus(), "busy");

    // Once processed a request no longer reads its own status.
    first->findChild("Status")->setAttribute("State", "4");
    group.readTotalStatus(top);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(children[0]->processed, 1);
    EXPECT_EQ(children[0]->getState(), 5);

    GBQTree done;
    GBQTree* all = Answer(done, "4", "group done");
    for (int i = 0; i < 3; ++i) Answer(*all, "4");
    group.readTotalStatus(all);
    EXPECT_TRUE(group.isComplete());
    EXPECT_EQ(group.getStatus(), "group done");
}

TEST(BasicRequestTest, UnreadableStatesReadAsZero) {
    for (const char* state : {"abc", "99999999999", "", "-2147483649"}) {
        CountingRequest request;
        GBQTree answers;
        GBQTree* node = Answer(answers, "3");
        request.readTotalStatus(node);
        ASSERT_EQ(request.getState(), 3);
        node->findChild("Status")->setAttribute("State", state);
        request.readTotalStatus(node);
        EXPECT_EQ(request.getState(), 0) << state;
    }
    CountingRequest request;
    GBQTree noStatus("Request", "");
    request.readTotalStatus(&noStatus);
    EXPECT_EQ(request.getStatus(), "initiate");
}

TEST(BasicRequestTest, AbortNeedsEveryRequestsConsent) {
    RequestGroup group;
    auto* inner = new RequestGroup(&group);
    auto* leaf = new CountingRequest(inner);
    group.appendRequest(inner);
    inner->appendRequest(leaf);
    EXPECT_TRUE(group.canBeAborted());
    leaf->setAbortable(false);
    EXPECT_FALSE(group.canBeAborted());
    EXPECT_STREQ(group.metaObject()->className(), "MXCore::RequestGroup");
    EXPECT_STREQ(BasicRequest::staticMetaObject.className(), "MXCore::BasicRequest");
}

}  // namespace
}  // namespace MXCore
