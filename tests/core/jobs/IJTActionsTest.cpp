// The action list: ids and attributes of new actions, the active action,
// listing, status, dropping an invalid last action, priorities, time-outs
// and groups.
#include <gtest/gtest.h>

#include <memory>

#include "TicketTestSupport.h"
#include "core/jobs/IJT.h"
#include "core/xml/SDocument.h"

using flowtest::Messages;
using MXCore::IJT;
using MXCore::IJTAction;
using tickettest::Ticket;
using tickettest::WithoutSection;

namespace {

// Pairs the Id with the ObjectId, as in "1/e1", so that actions sharing an Id can still be told
// apart.
QStringList Ids(const QList<IJTAction>& actions) {
    QStringList ids;
    for (const IJTAction& action : actions)
        ids << action.getProperty("Id") + "/" + action.getProperty("ObjectId");
    return ids;
}

}  // namespace

TEST(IJTActionsTest, NewActionsGetSequentialIdsAndSixAttributesInOrder) {
    auto ticket = Ticket();
    EXPECT_TRUE(ticket->isActionListEmpty());
    IJTAction first = ticket->addAction("src", "e1", "/in/a.pdf", "Process", "High");
    // Even an action with nothing but empty values takes a number, so the next one gets Id 3.
    ticket->addAction("", "", "", "", "");
    IJTAction third = ticket->addAction("s3", "e3", "/in/c.pdf", "T", "Low");
    EXPECT_EQ(first.getProperty("Id"), "1");
    EXPECT_EQ(third.getProperty("Id"), "3");
    EXPECT_FALSE(ticket->isActionListEmpty());
    const QList<SNode> actions =
        ticket->document().documentElement().firstChildElement("ActionList").childNodes("Action");
    ASSERT_EQ(actions.size(), 3);
    // The attributes are compared as an ordered list, so a change in the order of writing fails
    // here as well as a missing one.
    for (const SNode& action : actions) {
        QStringList names;
        for (const SAttribute& attribute : action.toElement().attributes()) names << attribute.localName();
        EXPECT_EQ(names,
                  (QStringList{"Id", "ObjectId", "SourceFileName", "Type", "Priority", "Sourceobject"}));
    }
    EXPECT_EQ(first.getProperty("Sourceobject"), "src");
    EXPECT_EQ(first.getProperty("ObjectId"), "e1");
    EXPECT_EQ(first.getProperty("SourceFileName"), "/in/a.pdf");
    EXPECT_EQ(first.getProperty("Type"), "Process");
    EXPECT_EQ(first.getProperty("Priority"), "High");
    // The second action was added with an empty type. Its attribute must exist with empty text,
    // which a null check tells apart from an absent one.
    EXPECT_FALSE(actions[1].attribute("Type").isNull());
    // Adding does not move the active action.
    EXPECT_TRUE(ticket->getActiveAction().isNull());
    // With action 1 active, adding a fourth one must leave the choice at e1.
    ticket->setActiveActionId("1");
    ticket->addAction("s", "e4", "", "", "");
    EXPECT_EQ(ticket->getActiveAction().getProperty("ObjectId"), "e1");
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTActionsTest, ActiveActionIsTheNewestWithTheExactId) {
    auto ticket = Ticket();
    ticket->addAction("", "e1", "", "", "");
    ticket->addAction("", "e2", "", "", "");
    // No action is active at this point; the status that counts is the one set after action 2 is
    // made active.
    ticket->setLastActionStatus("Invalid");
    ticket->setActiveActionId("2");
    ticket->setLastActionStatus("Invalid");
    // Dropping action 2 leaves e1 as the last action, and the active id moves back to it.
    ticket->removeLastActionIfInvalid();
    EXPECT_EQ(ticket->getActiveActionId(), "1");
    // The number 2 is free again, so e2b takes it. That shows in the list below, where no third Id
    // turns up.
    ticket->addAction("", "e2b", "", "", "");
    SElement list = ticket->document().documentElement().firstChildElement("ActionList").toElement();
    // The element is built by hand because addAction() picks its own number and could not produce
    // a second action with Id 2.
    SElement again = ticket->document().createElement("Action", nullptr);
    again.setAttribute("Id", "2");
    again.setAttribute("ObjectId", "e2c");
    list.appendChild(again);
    ticket->setActiveActionId("2");
    // Both e2b and e2c carry Id 2, and the one later in the document is found.
    EXPECT_EQ(ticket->getActiveAction().getProperty("ObjectId"), "e2c");
    // Goes through a const reference to check that the lookup gives the same action there.
    const IJT& constant = *ticket;
    EXPECT_EQ(constant.getActiveAction().getProperty("ObjectId"), "e2c");
    // The list holds one entry for each Id, so e2b is hidden behind the newer e2c although its
    // element is still in the document.
    EXPECT_EQ(Ids(ticket->getActionList()), (QStringList{"1/e1", "2/e2c"}));
    // Ids are compared as text here: "02" equals 2 as a number but finds no action.
    ticket->setActiveActionId("02");
    EXPECT_TRUE(ticket->getActiveAction().isNull());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTActionsTest, ListOrdersByNumberWithNonNumbersUnderZero) {
    auto ticket = Ticket();
    SElement list = ticket->document().documentElement().firstChildElement("ActionList").toElement();
    // The ids are appended out of order on purpose. Sorted as text, "10" would come before "2";
    // sorted by number the result is 1, 2, 10, with "x" placed ahead of them.
    for (const char* id : {"10", "x", "2", "1"}) {
        SElement action = ticket->document().createElement("Action", nullptr);
        action.setAttribute("Id", id);
        action.setAttribute("ObjectId", QString("o") + id);
        list.appendChild(action);
    }
    EXPECT_EQ(Ids(ticket->getActionList()), (QStringList{"x/ox", "1/o1", "2/o2", "10/o10"}));
}

TEST(IJTActionsTest, LastStatusAndDroppingAnInvalidLastAction) {
    auto ticket = Ticket();
    // A null status means that there is no action to ask, and it is reported. An existing action
    // without a status gives an empty string that is not null, as checked further down.
    EXPECT_TRUE(ticket->getLastActionStatus().isNull());
    EXPECT_EQ(Messages(), QStringList{"Invalid IJT: The list of actions is empty.|getLastActionStatus"});
    ticket->addAction("", "e1", "", "", "");
    ticket->setActiveActionId("1");
    EXPECT_EQ(ticket->getLastActionStatus(), "");
    EXPECT_FALSE(ticket->getLastActionStatus().isNull());
    // The only action of a list stays even when it is invalid; the attempt is logged and the list
    // keeps its size.
    ticket->setLastActionStatus("Invalid");
    ticket->removeLastActionIfInvalid();
    EXPECT_EQ(
        Messages(),
        QStringList{"The last active action cannot be removed because it is the only action in action list."
                    "|removeLastActionIfInvalid"});
    EXPECT_EQ(ticket->getActionList().size(), 1);

    ticket->addAction("", "e2", "", "", "");
    ticket->setActiveActionId("2");
    // The status is compared with case, so "invalid" does not lead to a removal.
    ticket->setLastActionStatus("invalid");
    ticket->removeLastActionIfInvalid();
    EXPECT_EQ(ticket->getActionList().size(), 2);
    ticket->setLastActionStatus("Invalid");
    // Parameters go to the active action as plain properties, so this one disappears together with
    // action 2 below.
    ticket->addActionParameters("Param", "V");
    EXPECT_EQ(ticket->getActiveAction().getProperty("Param"), "V");
    ticket->removeLastActionIfInvalid();
    // After the removal the previous action becomes the active one, without another call to
    // setActiveActionId().
    EXPECT_EQ(Ids(ticket->getActionList()), QStringList{"1/e1"});
    EXPECT_EQ(ticket->getActiveActionId(), "1");
    EXPECT_TRUE(Messages().isEmpty());

    // Without an active action the status is not written anywhere.
    ticket->setActiveActionId("9");
    // Comparing the whole serialized document catches a write to any action, not just to the last
    // one.
    const QByteArray before = ticket->document().getContent();
    ticket->setLastActionStatus("Done");
    ticket->addActionParameters("P", "1");
    EXPECT_EQ(ticket->document().getContent(), before);
}

TEST(IJTActionsTest, MissingSectionTextsAreDistinct) {
    auto ticket = WithoutSection("ActionList");
    // The section is not made on demand: addAction() gives back a null action, and the last check
    // of this test confirms that the document still has no ActionList.
    EXPECT_TRUE(ticket->addAction("", "", "", "", "").isNull());
    EXPECT_TRUE(ticket->getLastActionStatus().isNull());
    EXPECT_TRUE(ticket->getActiveAction().isNull());
    EXPECT_TRUE(ticket->getActionList().isEmpty());
    EXPECT_TRUE(ticket->isActionListEmpty());
    EXPECT_FALSE(ticket->failedOnce());
    // Seven calls run but six messages appear in the order of the calls. The second
    // getActiveAction entry comes from failedOnce(), which asks for the active action itself.
    EXPECT_EQ(Messages(), (QStringList{"Missing actionlist in IJT|addAction",
                                       "Missing actionlist in IJT.|getLastActionStatus",
                                       "Missing actionlist section in IJT|getActiveAction",
                                       "Missing actionlist section in IJT|getActionList",
                                       "Missing actionlist section in IJT|isActionListEmpty",
                                       "Missing actionlist section in IJT|getActiveAction"}));
    EXPECT_TRUE(ticket->document().documentElement().firstChildElement("ActionList").isNull());
}

TEST(IJTActionsTest, PrioritiesMapToThreadPriorities) {
    // The numbers are those of QThread::Priority, from IdlePriority 0 to InheritPriority 7. Names
    // are matched with case, so "normal" is unknown like the empty text; both fall back to 3 and
    // are reported.
    const struct {
        const char* text;
        int value;
        bool reported;
    } cases[] = {
        {"Idle", 0, false},  {"Lowest", 1, false},  {"Low", 2, false},          {"Normal", 3, false},
        {"High", 4, false},  {"Highest", 5, false}, {"TimeCritical", 6, false}, {"Inherit", 7, false},
        {"normal", 3, true}, {"", 3, true}};
    for (const auto& c : cases) {
        auto ticket = Ticket();
        ticket->addAction("", "e", "", "", c.text);
        // Having no active action also gives 3, but silently, unlike an unknown name.
        EXPECT_EQ(ticket->getActiveActionThreadPriority(), 3) << "no active action";
        EXPECT_TRUE(Messages().isEmpty());
        ticket->setActiveActionId("1");
        EXPECT_EQ(ticket->getActiveActionThreadPriority(), c.value) << c.text;
        const QStringList expected = c.reported ? QStringList{QString("Unknown property value Priority = ") +
                                                              c.text + "|getActiveActionThreadPriority"}
                                                : QStringList{};
        EXPECT_EQ(Messages(), expected) << c.text;
    }
}

TEST(IJTActionsTest, TimeOutIsFixedByTheFirstCall) {
    auto ticket = Ticket();
    IJTAction action = ticket->addAction("", "e", "", "", "");
    // The first call stores its argument in PluginTimeout, and the stored 30 then wins over the 60
    // of the next call.
    EXPECT_EQ(action.checkTimeOut(30), 30u);
    EXPECT_EQ(action.getProperty("PluginTimeout"), "30");
    EXPECT_EQ(action.checkTimeOut(60), 30u);
    // A stored 0 counts as no time-out, so the argument is used again; text that is not a number
    // is treated the same way below.
    action.setProperty("PluginTimeout", "0");
    EXPECT_EQ(action.checkTimeOut(60), 60u);
    action.setProperty("PluginTimeout", "soon");
    // The argument is 2^64 - 1, the largest unsigned 64-bit value, and must come back without
    // being cut to a narrower type.
    EXPECT_EQ(action.checkTimeOut(18446744073709551615ull), 18446744073709551615ull);
    // A null action has no element to hold a time-out and answers 0, not the argument.
    EXPECT_EQ(IJTAction().checkTimeOut(5), 0u);
}

TEST(IJTActionsTest, GroupsAreMadeOnceAndHandlesShareTheElement) {
    auto ticket = Ticket();
    IJTAction action = ticket->addAction("", "e", "", "", "");
    EXPECT_FALSE(action.haveGroup("Files"));
    SNode group = action.createGroup("Files");
    // The second call returns the node made by the first, so callers need not ask haveGroup()
    // beforehand.
    EXPECT_EQ(action.createGroup("Files"), group);
    EXPECT_TRUE(action.haveGroup("Files"));
    EXPECT_EQ(action.node().childNodes("Files").size(), 1);
    IJTAction copy(action);
    IJTAction assigned;
    EXPECT_TRUE(assigned.isNull());
    assigned = copy;
    // Copies and assignments point to the same XML element, so a value set through one handle is
    // read back through another.
    assigned.setProperty("K", "v");
    EXPECT_EQ(action.getProperty("K"), "v");
    IJTAction null;
    EXPECT_TRUE(null.createGroup("G").isNull());
    EXPECT_FALSE(null.haveGroup("G"));
    // Writing to a null action does nothing, and reading from it gives an empty value.
    null.setProperty("K", "v");
    EXPECT_TRUE(null.getProperty("K").isEmpty());
}
