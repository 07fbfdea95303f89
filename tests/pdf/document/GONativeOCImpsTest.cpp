/*
 * Exercises adding optional content groups to a document's properties dictionary and taking them
 * out again. Each test builds its dictionaries in memory, puts GOOCProperties over them, calls
 * CreateGroup or RemoveGroup, and then reads the raw PDF objects back. The handles a test keeps
 * refer to the same objects that the properties edit, which is how the changes become visible.
 * Membership is checked by object identity, so the groups are indirect dictionaries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GString.h"
#include "pdf/document/GONativeOCImps.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCGroup.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

const GName kOCGs("OCGs");
const GName kD("D");
const GName kConfigs("Configs");
const GName kOrder("Order");
const GName kON("ON");
const GName kOFF("OFF");
const GName kLocked("Locked");
const GName kRBGroups("RBGroups");
const GName kAS("AS");
const GName kName("Name");

class GONativeOCImpsTest : public PdfDocumentTest {
protected:
    GONativeOCImpsTest() : PdfDocumentTest("vandrel-ocimps") {}

    GOObjectImpFactory& Imps() { return *GOObjectImpFactory::GetInstance(); }
    GAArray Array(std::initializer_list<GAObject> items) {
        GAArray array(Doc(), kGADirect);
        for (const GAObject& item : items) array.Append(item);
        return array;
    }
    // How often group stands in array and its nested arrays.
    static int Count(const GAObject& value, const GADict& group) {
        // Anything that is not an array counts as zero, which ends the recursion, and dictionaries
        // are not searched. For [gone, kept, [label, gone, [gone]]] the count of gone is 1 + 1 + 1
        // = 3. The array must not hold itself, since nothing here stops the descent.
        if (!value.IsValid() || value.GetType() != kGAArrayType) return 0;
        const GAArray array(value);
        int n = 0;
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            if (GOPageTree::IsSameObject(array.Get(i), group)) ++n;
            n += Count(array.Get(i), group);
        }
        return n;
    }
};

TEST_F(GONativeOCImpsTest, GroupsAreCreatedIntoTheOrderOnlyWhenAsked) {
    GOOCProperties properties(Doc(), Imps());
    GOOCPropertiesImp& imp = *properties.GetImp();
    const GADict quiet = imp.CreateGroup(GString("Quiet"), false)->GetDict();
    EXPECT_FALSE(properties.GetDict().GetDict(kD).Has(kOrder)) << "no order touched";
    const GADict listed = imp.CreateGroup(GString("Listed"), true)->GetDict();
    EXPECT_EQ(properties.GetGroupCount(), 2);
    EXPECT_EQ(GAString(quiet.Get(kName)).GetBytes(), GBuffer("Quiet"));
    EXPECT_EQ(GAName(quiet.Get(GName("Type"))).GetBytes(), GBuffer("OCG"));
    EXPECT_TRUE(quiet.IsIndirect());
    const GAArray order = properties.GetDict().GetDict(kD).GetArray(kOrder);
    // Quiet was created first, so a count of 1 shows that creating Listed did not bring it into
    // the Order as well.
    ASSERT_EQ(order.GetCount(), 1);
    EXPECT_TRUE(GOPageTree::IsSameObject(order.Get(0), listed)) << "at the end of the default Order";
    // The configuration tree follows the Order and not OCGs: one child here, although the document
    // has two groups.
    EXPECT_EQ(properties.GetDefaultConfig()->children.GetCount(), 1) << "the tree is read again";

    GOOCProperties bare(Doc(), GADict(Doc(), kGADirect), Imps());
    // The Put goes through a temporary handle onto the dictionary that bare already holds, so
    // CreateGroup finds a name where the array of groups belongs.
    GADict(bare.GetDict()).Put(kOCGs, GAName(Doc(), GBuffer("none"), kGADirect));
    EXPECT_EQ(testsupport::CodeOf([&] { bare.GetImp()->CreateGroup(GString("X"), false); }),
              GAExceptionCode::kWrongObjectType)
        << "OCGs no array: the wrong-type error";
}

TEST_F(GONativeOCImpsTest, ARemovedGroupLeavesEveryListOfEveryConfiguration) {
    GADict gone(Doc(), kGAIndirect);
    GADict kept(Doc(), kGAIndirect);
    GADict root(Doc(), kGADirect);
    root.Put(kOCGs, Array({gone, kept}));
    GADict defaults(Doc(), kGADirect);
    defaults.Put(kON, Array({gone}));
    defaults.Put(kOFF, Array({kept, gone}));
    // The nesting makes the removal cascade. Taking gone out empties the innermost array, which
    // leaves the middle one with nothing but its label, so that one goes too and [kept] remains.
    defaults.Put(kOrder, Array({gone, kept,
                                Array({GAString(Doc(), GBuffer("label"), kGADirect), gone, Array({gone})})}));
    root.Put(kD, defaults);
    GADict other(Doc(), kGADirect);
    other.Put(kLocked, Array({gone, kept}));
    other.Put(kRBGroups, Array({Array({gone, kept})}));
    GADict usage(Doc(), kGADirect);
    usage.Put(GName("Event"), GAName(Doc(), GBuffer("View"), kGADirect));
    // This list hangs below a dictionary inside AS, where Count does not descend, so the table
    // further down passes it directly.
    usage.Put(kOCGs, Array({gone}));
    other.Put(kAS, Array({usage}));
    other.Put(kOrder, Array({kept, gone}));
    root.Put(kConfigs, Array({other}));
    GOOCProperties properties(Doc(), root, Imps());

    // The group object is looked up by its dictionary. One call then has to clean the list in
    // root, the default configuration and the configuration held in Configs.
    properties.RemoveGroup(properties.GetGroup(gone));
    EXPECT_EQ(properties.GetGroupCount(), 1);
    EXPECT_EQ(properties.GetGroup(gone), nullptr) << "a removed dictionary has no group";
    EXPECT_FALSE(defaults.Has(kON)) << "an ON left empty goes";
    // OFF started as [kept, gone], so it keeps one entry and its key stays, unlike ON, which held
    // gone alone.
    EXPECT_EQ(defaults.GetArray(kOFF).GetCount(), 1);
    struct Place {
        const char* what;
        GAObject list;
    };
    // ON is left out here because its key no longer exists. The label names the list in a failure
    // message.
    for (const Place& p : {Place{"OCGs", root.Get(kOCGs)}, Place{"default OFF", defaults.Get(kOFF)},
                           Place{"default Order", defaults.Get(kOrder)}, Place{"Locked", other.Get(kLocked)},
                           Place{"RBGroups", other.Get(kRBGroups)}, Place{"AS OCGs", usage.Get(kOCGs)},
                           Place{"other Order", other.Get(kOrder)}}) {
        EXPECT_EQ(Count(p.list, gone), 0) << p.what;
    }
    EXPECT_EQ(Count(defaults.Get(kOrder), kept), 1) << "the others stay";
    EXPECT_EQ(defaults.GetArray(kOrder).GetCount(), 1) << "the label left without items goes";
    EXPECT_EQ(Count(other.Get(kRBGroups), kept), 1);
    EXPECT_TRUE(usage.GetArray(kOCGs).GetCount() == 0) << "only ON and OFF go when emptied";
}

TEST_F(GONativeOCImpsTest, AnOrderThatHoldsItselfFailsBeforeAnythingChanges) {
    GOOCProperties properties(Doc(), Imps());
    GOOCGroup* group = properties.GetImp()->CreateGroup(GString("G"), true);
    GAArray order = properties.GetDict().GetDict(kD).GetArray(kOrder);
    // The array has to be indirect, as only a reference lets an array contain itself. Afterwards
    // order is [G, loop] and loop is [G, loop].
    GAArray loop(Doc(), kGAIndirect);
    loop.Append(group->GetDict());
    loop.Append(loop);
    order.Append(loop);
    EXPECT_EQ(testsupport::CodeOf([&] { properties.RemoveGroup(group); }), GAExceptionCode::kWrongObjectType);
    // Both arrays hold the group next to the loop, so counts of 2 show that neither lost it before
    // the error was raised.
    EXPECT_EQ(loop.GetCount(), 2) << "nothing written back";
    EXPECT_EQ(order.GetCount(), 2);
    EXPECT_EQ(properties.GetGroupCount(), 1) << "the group stays listed";
}

}  // namespace
