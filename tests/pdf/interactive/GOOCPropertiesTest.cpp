/*
 * Drives the optional content classes of a PDF document: groups, configurations, their display
 * order, and the memberships that combine groups. Most tests build small dictionaries in the
 * fixture's document, bind a GOOCProperties to them, call one operation and then read the same
 * dictionaries back, so both the object's answer and the stored PDF data are checked. Malformed
 * input is covered too: some of it is expected to be read leniently, some to raise
 * kWrongObjectType. The last test takes a whole file through load, switching and save, then
 * compares the computed visibility with what external tools report and draw.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentCatalog.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/OCTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

const GName kOCGs("OCGs");
const GName kD("D");
const GName kON("ON");
const GName kOFF("OFF");
const GName kOrder("Order");
const GName kBaseState("BaseState");
const GName kConfigs("Configs");
const GName kUsage("Usage");
const GName kVE("VE");
const GName kP("P");
const GName kType("Type");
const GName kName("Name");

// Builders for PDF objects and a shortcut to a bound GOOCProperties. Tests keep their own GADict
// handles after passing them to Bind and check results through them, so the helpers must pass on
// the same dictionaries and not copies.
class GOOCPropertiesTest : public OCTest {
protected:
    GOOCPropertiesTest() : OCTest("vandrel-ocprops") {}

    GAName Name(const char* text) { return GAName(Doc(), GBuffer(text), kGADirect); }
    GAString Text(const char* text) { return GAString(Doc(), GString(text), kGADirect); }
    // Direct storage is the default because most dictionaries here are nested values. Pass
    // kGAIndirect where several places must refer to one and the same dictionary, as groups and
    // shared Usage dictionaries need.
    GADict Dict(std::initializer_list<std::pair<const char*, GAObject>> entries,
                GAObjectStorage storage = kGADirect) {
        GADict dict(Doc(), storage);
        for (const auto& [key, value] : entries) dict.Put(GName(key), value);
        return dict;
    }
    // Indirect, since OCGs, a configuration's arrays and memberships all refer to the same group
    // dictionary and lookups go by that dictionary, not by its name.
    GADict Group(const char* name) {
        return Dict({{"Type", Name("OCG")}, {"Name", Text(name)}}, kGAIndirect);
    }
    // Properties over OCGs = groups, with D = config when given.
    std::unique_ptr<GOOCProperties> Bind(const std::vector<GADict>& groups, const GADict& config = GADict(),
                                         const GAObject& configs = GAObject()) {
        // The outer dictionary is new on each call, but config goes in as given: after
        // SetGroupState or RemoveGroup a test reads the outcome straight from its own config
        // handle. An invalid config or configs leaves the key out entirely.
        GADict dict(Doc(), kGADirect);
        GAArray list(Doc(), kGADirect);
        for (const GADict& g : groups) list.Append(g);
        dict.Put(kOCGs, list);
        if (config.IsValid()) dict.Put(kD, config);
        if (configs.IsValid()) dict.Put(kConfigs, configs);
        // The caller must keep this pointer in scope while it uses group, configuration or
        // membership pointers obtained from it, as those are handed out raw.
        return std::make_unique<GOOCProperties>(Doc(), dict, *GOObjectImpFactory::GetInstance());
    }
    static std::string Utf8(const GString& text) {
        const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }
    // Joins names in list order and shows a null entry as "-", so a lookup over a listed, an
    // unlisted and again the listed group reads "A,-,A".
    static std::string Names(const GArray<GOOCGroup*>& groups) {
        std::string out;
        for (GOOCGroup* g : groups) {
            if (!out.empty()) out += ",";
            out += g ? Utf8(g->GetName()) : "-";
        }
        return out;
    }
};

// Reads one group per case. An invalid intent or usage object means the key is absent, which must
// give an empty intent list and unchanged states.
TEST_F(GOOCPropertiesTest, GroupNamesIntentsAndUsageStates) {
    struct Case {
        const char* what;
        GAObject intent;
        GAObject usage;
        std::vector<std::string> intents;
        GOOCState view, print, exportState;
    };
    // The "odd states" row holds three near misses: "Off" differs from OFF in case, Print is a
    // name where a dictionary belongs, and ExportState is a string instead of a name. Each must
    // read as unchanged without an exception.
    const std::vector<Case> cases{
        {"bare", GAObject(), GAObject(), {}, kGOOCStateUnchanged, kGOOCStateUnchanged, kGOOCStateUnchanged},
        {"one intent, all set",
         Name("View"),
         Dict({{"View", Dict({{"ViewState", Name("ON")}})},
               {"Print", Dict({{"PrintState", Name("OFF")}})},
               {"Export", Dict({{"ExportState", Name("ON")}})}}),
         {"View"},
         kGOOCStateOn,
         kGOOCStateOff,
         kGOOCStateOn},
        {"intent array, odd states",
         Array({Name("View"), Name("Design")}),
         Dict({{"View", Dict({{"ViewState", Name("Off")}})},
               {"Print", Name("OFF")},
               {"Export", Dict({{"ExportState", Text("ON")}})}}),
         {"View", "Design"},
         kGOOCStateUnchanged,
         kGOOCStateUnchanged,
         kGOOCStateUnchanged},
        {"usage no dictionary",
         GAObject(),
         Name("ON"),
         {},
         kGOOCStateUnchanged,
         kGOOCStateUnchanged,
         kGOOCStateUnchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new group for each case, so that Intent and Usage from one row cannot carry over to
        // the next.
        GADict dict = Group("A B");
        if (c.intent.IsValid()) dict.Put(GName("Intent"), c.intent);
        if (c.usage.IsValid()) dict.Put(kUsage, c.usage);
        auto properties = Bind({dict});
        GOOCGroup* group = properties->GetGroup(dict);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetName(), GString("A B"));
        GString text;
        group->Describe(text);
        EXPECT_EQ(text, GString("'A B'"));
        std::vector<std::string> intents;
        for (const GBuffer& b : group->GetIntent())
            intents.emplace_back(b.GetData(), static_cast<size_t>(b.GetLength()));
        EXPECT_EQ(intents, c.intents);
        EXPECT_EQ(group->GetViewState(), c.view);
        EXPECT_EQ(group->GetPrintState(), c.print);
        EXPECT_EQ(group->GetExportState(), c.exportState);
    }
    // Binding accepts a group without a Name; the exception is expected only from the later lookup
    // and GetName, which is why Bind stands outside the lambda.
    GADict nameless(Doc(), kGAIndirect);
    auto properties = Bind({nameless});
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetGroup(nameless)->GetName(); }),
              GAExceptionCode::kWrongObjectType);
}

// A and B share one indirect Usage, whose Print dictionary is indirect as well. Writing A's state
// must therefore separate both levels: copying Usage alone would still leave B reading the changed
// Print dictionary.
TEST_F(GOOCPropertiesTest, PrintStateWritesOnlyItsOwnUsage) {
    GADict shared = Dict({{"Print", Dict({{"PrintState", Name("ON")}}, kGAIndirect)}}, kGAIndirect);
    GADict a = Group("A");
    GADict b = Group("B");
    GADict c = Group("C");
    a.Put(kUsage, shared);
    b.Put(kUsage, shared);
    auto properties = Bind({a, b, c});
    GOOCGroup* ga = properties->GetGroup(a);
    GOOCGroup* gb = properties->GetGroup(b);
    GOOCGroup* gc = properties->GetGroup(c);
    // The return value tells whether anything was changed, so setting the state that is already
    // stored gives false.
    EXPECT_FALSE(ga->SetPrintState(kGOOCStateOn)) << "already ON";
    EXPECT_TRUE(ga->SetPrintState(kGOOCStateOff));
    EXPECT_EQ(ga->GetPrintState(), kGOOCStateOff);
    EXPECT_EQ(gb->GetPrintState(), kGOOCStateOn) << "the shared Usage was copied before the edit";
    // B must still point at the original Usage object: the copy goes to the group being edited,
    // not to the others.
    EXPECT_TRUE(b.Get(kUsage).IsSame(shared));
    EXPECT_TRUE(ga->SetPrintState(kGOOCStateUnchanged));
    EXPECT_EQ(ga->GetPrintState(), kGOOCStateUnchanged);
    EXPECT_EQ(gb->GetPrintState(), kGOOCStateOn);
    // Without Usage.
    EXPECT_FALSE(gc->SetPrintState(kGOOCStateUnchanged));
    // The first real state has to create the missing Usage entries and counts as a change;
    // repeating it does not. Asking for unchanged when nothing is stored, as just above, is no
    // change either.
    EXPECT_TRUE(gc->SetPrintState(kGOOCStateOff));
    EXPECT_FALSE(gc->SetPrintState(kGOOCStateOff));
    EXPECT_EQ(gc->GetPrintState(), kGOOCStateOff);
}

// Checks two answers side by side: IsGroupOn of the configuration, and visibility through the
// table filled by GetDefaultGroupStates. They agree except when the base state is Unchanged.
TEST_F(GOOCPropertiesTest, BaseStateAndListsDecideWhatIsOn) {
    GADict a = Group("A"), b = Group("B"), c = Group("C");
    struct Case {
        GAObject base;
        std::vector<GADict> on, off;
        // IsGroupOn and the states table for A, B, C.
        std::string isOn, table;
    };
    // Each string has one digit for A, B and C. With no base state, or an unknown one such as
    // "Other", groups are on unless OFF lists them: OFF = [C] gives "110". With OFF, only groups
    // in ON are on. With Unchanged, ON = [A] and OFF = [B], C is in neither list: IsGroupOn says
    // no ("100"), yet the table leaves it visible ("101").
    const std::vector<Case> cases{
        {GAObject(), {}, {b}, "101", "101"},         {Name("ON"), {a}, {b, c}, "100", "100"},
        {Name("OFF"), {a}, {}, "100", "100"},        {Name("OFF"), {a, c}, {b}, "101", "101"},
        {Name("Unchanged"), {a}, {b}, "100", "101"}, {Name("Other"), {}, {c}, "110", "110"},
    };
    for (const Case& k : cases) {
        GADict config(Doc(), kGADirect);
        if (k.base.IsValid()) config.Put(kBaseState, k.base);
        GAArray on(Doc(), kGADirect), off(Doc(), kGADirect);
        for (const GADict& g : k.on) on.Append(g);
        for (const GADict& g : k.off) off.Append(g);
        config.Put(kON, on);
        config.Put(kOFF, off);
        auto properties = Bind({a, b, c}, config);
        GOOCConfigDict* d = properties->GetDefaultConfig();
        GOOCGroupStates states;
        properties->GetDefaultGroupStates(states);
        std::string isOn, table;
        for (const GADict& g : {a, b, c}) {
            GOOCGroup* group = properties->GetGroup(g);
            isOn += d->IsGroupOn(group) ? '1' : '0';
            table += group->IsVisible(states) ? '1' : '0';
        }
        EXPECT_EQ(isOn, k.isOn) << k.on.size() << "/" << k.off.size();
        EXPECT_EQ(table, k.table) << k.on.size() << "/" << k.off.size();
    }
    // BaseState as a string is a wrong type, unlike an unknown name, which is tolerated. Binding
    // still succeeds; the error comes when the base state is read.
    GADict bad(Doc(), kGADirect);
    bad.Put(kBaseState, Text("ON"));
    auto properties = Bind({a}, bad);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetDefaultConfig()->GetBaseState(); }),
              GAExceptionCode::kWrongObjectType);
}

// Starts from ON = [A B A] and OFF = [A A B], so A is listed twice on both sides, and switches A
// under each base state.
TEST_F(GOOCPropertiesTest, SwitchingAGroupClearsEveryCopyAndUnsharesArrays) {
    GADict a = Group("A"), b = Group("B");
    struct Case {
        const char* base;
        bool on;
        int onCount, offCount;  // copies of A in ON and OFF afterwards
        bool isOn;
    };
    // The opposing list loses every copy of A. If the base state already gives the wanted result,
    // the agreeing list is left alone: base ON switched on keeps 2 copies in ON. Otherwise A ends
    // up listed there exactly once: base OFF switched on turns the 2 copies in ON into 1.
    for (const Case& c : std::vector<Case>{{"ON", true, 2, 0, true},
                                           {"OFF", true, 1, 0, true},
                                           {"Unchanged", true, 1, 0, true},
                                           {"ON", false, 0, 1, false},
                                           {"OFF", false, 0, 2, false}}) {
        SCOPED_TRACE(std::string(c.base) + (c.on ? " on" : " off"));
        GADict config(Doc(), kGADirect);
        config.Put(kBaseState, Name(c.base));
        config.Put(kON, Array({a, b, a}));
        config.Put(kOFF, Array({a, a, b}));
        auto properties = Bind({a, b}, config);
        GOOCConfigDict* d = properties->GetDefaultConfig();
        d->SetGroupState(properties->GetGroup(a), c.on);
        EXPECT_EQ(Count(config.Get(kON), a), c.onCount);
        EXPECT_EQ(Count(config.Get(kOFF), a), c.offCount);
        EXPECT_EQ(d->IsGroupOn(properties->GetGroup(a)), c.isOn);
        // B starts with one entry in each array, so a sum of 2 shows that rewriting the arrays for
        // A dropped or doubled nothing of B.
        EXPECT_EQ(Count(config.Get(kON), b) + Count(config.Get(kOFF), b), 2) << "B untouched";
    }
    // Two configurations share one indirect OFF array.
    GAArray sharedOff = Array({a, b}, kGAIndirect);
    GADict first(Doc(), kGADirect), second(Doc(), kGADirect);
    // Both configurations refer to the same array object, so removing A from it in place would
    // also switch A on in the second one.
    first.Put(kOFF, sharedOff);
    second.Put(kOFF, sharedOff);
    auto properties = Bind({a, b}, first, Array({second}));
    properties->GetDefaultConfig()->SetGroupState(properties->GetGroup(a), true);
    EXPECT_EQ(sharedOff.GetCount(), 2) << "the shared array is not edited";
    // The edited configuration now holds its own direct array, while the other keeps its reference
    // to the shared one and therefore still has A off.
    EXPECT_FALSE(first.Get(kOFF).IsIndirect());
    EXPECT_EQ(Count(first.Get(kOFF), a), 0);
    EXPECT_TRUE(second.Get(kOFF).IsSame(sharedOff));
    GArray<GOOCConfigDict*> alternates;
    properties->GetAlternateConfigs(alternates);
    ASSERT_EQ(alternates.GetCount(), 1);
    EXPECT_FALSE(alternates[0]->IsGroupOn(properties->GetGroup(a)));
}

// Follows Order from array to tree and back. A nested array holds the children of the entry before
// it, and a leading string is the label of its own level.
TEST_F(GOOCPropertiesTest, OrderIsReadIntoItsTreeAndWrittenBackAsItWas) {
    GADict a = Group("A"), b = Group("B"), c = Group("C"), d = Group("D");
    GADict config(Doc(), kGADirect);
    config.Put(kOrder, Array({Text("L"), a, Array({b, c}), d}));
    // Built separately from the array stored in config, so the comparison still has something
    // independent to hold against if WriteOrder edits the stored array in place.
    GAArray original = Array({Text("L"), a, Array({b, c}), d});
    auto properties = Bind({a, b, c, d}, config);
    GOOCConfigDict* root = properties->GetDefaultConfig();
    // The configuration object is itself the root item of the order tree. For [(L) A [B C] D] its
    // label is L and its children are A and D, with B and C below A.
    EXPECT_EQ(root->label, GString("L"));
    ASSERT_EQ(root->children.GetCount(), 2);
    EXPECT_EQ(root->children[0]->children.GetCount(), 2);
    // Breadth-first: root, A, D, B, C; and each item's path.
    std::vector<std::string> walk;
    GOOCOrderIterator it(root);
    while (it.Next()) {
        GOOCOrderItem* item = it.GetItem();
        GArray<int32_t> path;
        // A path lists the child index at each level from the root: C is child 1 of A, which is
        // child 0, giving "C:0:1". The root's own path is empty, so it shows as a bare "*".
        item->GetPath(path);
        std::string entry = item->group ? Utf8(item->group->GetName()) : "*";
        for (int32_t i : path) entry += ":" + std::to_string(i);
        walk.push_back(entry);
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"*", "A:0", "D:1", "B:0:0", "C:0:1"}));
    root->WriteOrder();
    EXPECT_TRUE(config.Get(kOrder).IsEqual(original)) << "written back as it was read";

    // Removing a group takes its items (and their sub-lists) out.
    config.Put(kOrder, Array({a, Array({b, Array({a})}), b, Array({Text("M"), b}), c}));
    // The tree was read when the properties were bound. After Order is replaced by hand it must be
    // reloaded, or RemoveGroup would work on the old tree.
    root->ReloadOrder();
    // No WriteOrder follows, so RemoveGroup has to update Order itself. From [A [B [A]] B [(M) B]
    // C] both items of B go, along with the A and the label M nested under them, leaving [A C].
    properties->RemoveGroup(properties->GetGroup(b));
    EXPECT_TRUE(config.Get(kOrder).IsEqual(Array({a, c})));

    // Odd entries are dropped; a nested array without an entry before it too.
    config.Put(kOrder, Array({Array({c}), Name("x"), Group("unlisted"), a, Array({Text("M")}), Array({c})}));
    root->ReloadOrder();
    root->WriteOrder();
    EXPECT_TRUE(config.Get(kOrder).IsEqual(Array({a, Array({Text("M"), c})})))
        << "the last array went into the label item before it";
}

// Recursive reading of Order and VE must end with an error instead of running on without limit,
// whether the nesting is circular or merely too deep.
TEST_F(GOOCPropertiesTest, AnOrderOrExpressionThatHoldsItselfIsRefused) {
    GADict a = Group("A");
    GAArray loop = Array({a}, kGAIndirect);
    loop.Append(loop);
    GADict config(Doc(), kGADirect);
    config.Put(kOrder, Array({a, loop}));
    // Order is read while binding, so the exception comes from Bind itself and no properties
    // object results.
    EXPECT_EQ(testsupport::CodeOf([&] { Bind({a}, config); }), GAExceptionCode::kWrongObjectType);

    auto properties = Bind({a});
    GAArray ve = Array({Name("And"), a}, kGAIndirect);
    ve.Append(ve);
    GADict member = Dict({{"Type", Name("OCMD")}, {"VE", ve}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(member); }),
              GAExceptionCode::kWrongObjectType);
    // The array had the operator, A and itself, three entries; the refused read must leave it that
    // way.
    EXPECT_EQ(ve.GetCount(), 3) << "nothing written";

    // Deeper than 64 levels.
    GAArray deep = Array({Name("Not"), a});
    // Wraps the first array 70 times, making 71 nested arrays. None of them contains itself, so
    // here the depth alone is the reason for refusal.
    for (int i = 0; i < 70; ++i) deep = Array({Name("Not"), deep});
    GADict tooDeep = Dict({{"VE", deep}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(tooDeep); }),
              GAExceptionCode::kWrongObjectType);
}

// Tries each policy over 0 to 3 groups with every combination of states and compares the result
// with one worked out from the number of groups that are on.
TEST_F(GOOCPropertiesTest, PoliciesOverEveryPatternOfGroupStates) {
    GADict g[3] = {Group("A"), Group("B"), Group("C")};
    auto properties = Bind({g[0], g[1], g[2]});
    // The index doubles as the policy value compared with the kGOOC constants below, so the order
    // of the names must match the values of that enum. Index 0 is only a filler, as the loop
    // starts at 1.
    const char* names[] = {"", "AllOn", "AnyOn", "AnyOff", "AllOff"};
    for (int policy = 1; policy <= 4; ++policy) {
        for (int n = 0; n <= 3; ++n) {
            GAArray list(Doc(), kGADirect);
            for (int i = 0; i < n; ++i) list.Append(g[i]);
            // A new dictionary each time, because GetMemberDict returns the same object for a
            // dictionary it has seen.
            GADict dict =
                Dict({{"Type", Name("OCMD")}, {"OCGs", list}, {"P", Name(names[policy])}}, kGAIndirect);
            GOOCMemberDict* member = properties->GetMemberDict(dict);
            EXPECT_EQ(member->GetGroups().GetCount(), n);
            // Bit i of the pattern is the state of group i. For n = 3 and pattern 5, A and C are
            // on and B is off, so on is 2: AnyOn and AnyOff hold, AllOn and AllOff do not. With n
            // = 0 a single empty pattern is run.
            for (int pattern = 0; pattern < (1 << n); ++pattern) {
                GOOCGroupStates states;
                int on = 0;
                for (int i = 0; i < n; ++i) {
                    const bool bit = (pattern >> i) & 1;
                    states.Set(properties->GetGroup(g[i]), bit);
                    on += bit;
                }
                bool expected = true;  // no operand: no effect
                if (n > 0) {
                    if (policy == kGOOCAllOn) expected = on == n;
                    if (policy == kGOOCAnyOn) expected = on > 0;
                    if (policy == kGOOCAnyOff) expected = on < n;
                    if (policy == kGOOCAllOff) expected = on == 0;
                }
                EXPECT_EQ(member->IsVisible(states), expected)
                    << names[policy] << " over " << n << " pattern " << pattern;
            }
        }
    }
}

// Separates memberships that have no operand at all, which build no expression and are visible,
// from those whose operand is merely off or unlisted.
TEST_F(GOOCPropertiesTest, MembershipsWithoutOperandsHaveNoEffect) {
    GADict a = Group("A");
    GADict unlisted = Group("U");
    auto properties = Bind({a});
    GOOCGroupStates off;
    off.Set(properties->GetGroup(a), false);
    struct Case {
        const char* what;
        GAObject ocgs;
        const char* policy;
        bool visible;
        bool tree;
    };
    // An OCGs array holding only null counts as having no operand: AnyOff would otherwise be
    // false, yet the result is visible. An unlisted group does count as an operand and is taken as
    // on, so AnyOff hides and AllOn shows. A single group dictionary in place of an array is
    // accepted like an array of one.
    for (const Case& c : std::vector<Case>{
             {"missing", GAObject(), "AllOff", true, false},
             {"empty", Array({}), "AllOff", true, false},
             {"null", Array({GANull()}), "AnyOff", true, false},
             {"unlisted group AnyOff", Array({unlisted}), "AnyOff", false, true},
             {"unlisted group AllOn", Array({unlisted}), "AllOn", true, true},
             {"one dictionary", a, "AllOff", true, true},
             {"off group AllOn", Array({a}), "AllOn", false, true},
         }) {
        SCOPED_TRACE(c.what);
        GADict dict = Dict({{"P", Name(c.policy)}}, kGAIndirect);
        if (c.ocgs.IsValid()) dict.Put(kOCGs, c.ocgs);
        GOOCMemberDict* member = properties->GetMemberDict(dict);
        EXPECT_EQ(member->GetExpression() != nullptr, c.tree);
        EXPECT_EQ(member->IsVisible(off), c.visible);
    }
}

// Evaluates each VE tree under all eight states of three groups, and checks the text that Describe
// makes from it.
TEST_F(GOOCPropertiesTest, ExpressionsEvaluateAndDescribe) {
    GADict a = Group("A"), b = Group("B"), c = Group("C");
    auto properties = Bind({a, b, c});
    struct Case {
        const char* what;
        GAObject ve;
        const char* text;
        // Visibility for the patterns 0 to 7 of A, B, C (bit 0 = A on).
        const char* visible;
    };
    // In "11110001" patterns 0 to 3 have C off, so NOT C holds; 4 to 6 have C on without both A
    // and B; 7 has all on, so A AND B holds. NOT uses its first operand and ignores the rest. An
    // array with no operator, an unknown one or no operands gives no text and is visible in every
    // pattern.
    for (const Case& k : std::vector<Case>{
             {"or of and and not", Array({Name("Or"), Array({Name("And"), a, b}), Array({Name("Not"), c})}),
              "( 'A' AND 'B' ) OR ( NOT 'C' )", "11110001"},
             {"not of first only", Array({Name("Not"), a, b}), "NOT 'A'", "10101010"},
             {"empty and", Array({Name("And")}), "", "11111111"},
             {"unknown operator", Array({Name("Xor"), a, b}), "", "11111111"},
             {"no operator", Array({a, b}), "", "11111111"},
             {"and of three", Array({Name("And"), a, b, c}), "'A' AND 'B' AND 'C'", "00000001"},
             {"not of or", Array({Name("Not"), Array({Name("Or"), a, b})}), "NOT ( 'A' OR 'B' )", "10001000"},
         }) {
        SCOPED_TRACE(k.what);
        // OCGs and P are there to be overruled by VE. AllOff over A alone would give "10101010",
        // so the rows expecting "11111111" also show that an unusable VE does not fall back to the
        // policy.
        GADict dict = Dict({{"VE", k.ve}, {"OCGs", Array({a})}, {"P", Name("AllOff")}}, kGAIndirect);
        GOOCMemberDict* member = properties->GetMemberDict(dict);
        GString text;
        member->Describe(text);
        EXPECT_EQ(text, GString(k.text));
        std::string visible;
        for (int pattern = 0; pattern < 8; ++pattern) {
            GOOCGroupStates states;
            int i = 0;
            // The shift advances with the list, so the order a, b, c fixes A as bit 0, B as bit 1
            // and C as bit 2, as the expected strings assume.
            for (const GADict& g : {a, b, c}) states.Set(properties->GetGroup(g), (pattern >> i++) & 1);
            visible += member->IsVisible(states) ? '1' : '0';
        }
        EXPECT_EQ(visible, k.visible);
    }
    GADict twice = Dict({{"VE", Array({Name("Or"), a, Array({Name("And"), a, b})})}}, kGAIndirect);
    EXPECT_EQ(properties->GetMemberDict(twice)->GetGroups().GetCount(), 2) << "each group once";
    // VE given as a group dictionary instead of an array is an error, unlike an array with an
    // unknown operator, which only has no effect.
    GADict wrong = Dict({{"VE", a}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(wrong); }),
              GAExceptionCode::kWrongObjectType);
}

// Goes the other way, from policies and trees to the dictionary. The same membership is rewritten
// three times, so each step also shows that entries of the step before do not linger.
TEST_F(GOOCPropertiesTest, MembershipsAreRewrittenFromPoliciesAndTrees) {
    GADict a = Group("A"), b = Group("B");
    auto properties = Bind({a, b});
    GOOCGroup* ga = properties->GetGroup(a);
    GOOCGroup* gb = properties->GetGroup(b);
    GOOCMemberDict* member = properties->CreateMemberDict();
    GArray<GOOCGroup*> both;
    both.Append(ga);
    both.Append(gb);
    member->SetMembership(both, kGOOCAllOn);
    EXPECT_EQ(GAName(member->GetDict().Get(kP)).GetBytes(), GBuffer("AllOn"));
    EXPECT_TRUE(member->Uses(gb));
    GOOCGroupStates states;
    // Only B gets a state and A is left without one; B being off is enough to make AllOn fail.
    states.Set(gb, false);
    EXPECT_FALSE(member->IsVisible(states));

    // A group alone is written as an Or of it, which reads back.
    GOOCVisibilityNode alone(nullptr, GOOCVisibilityNode::kGroup, ga);
    // SetExpression must not take ownership: the node is a local here, and the tree passed further
    // down still belongs to a unique_ptr.
    member->SetExpression(&alone);
    const GAObject ve = member->GetDict().Get(kVE);
    ASSERT_EQ(ve.GetType(), kGAArrayType);
    EXPECT_TRUE(ve.IsEqual(Array({Name("Or"), a})));
    // P and OCGs from the earlier SetMembership have to go once VE is written, otherwise the
    // dictionary would describe two different memberships. B, named only there, is no longer used.
    EXPECT_FALSE(member->GetDict().Has(kP));
    EXPECT_FALSE(member->GetDict().Has(kOCGs));
    GString text;
    member->Describe(text);
    EXPECT_EQ(text, GString("'A'"));
    EXPECT_FALSE(member->Uses(gb));

    // A copied tree written back reads the same.
    GADict source = Dict({{"VE", Array({Name("Not"), Array({Name("And"), a, b})})}}, kGAIndirect);
    std::unique_ptr<GOOCVisibilityNode> copy = properties->GetMemberDict(source)->CopyExpression();
    member->SetExpression(copy.get());
    EXPECT_TRUE(member->GetDict().Get(kVE).IsEqual(source.Get(kVE)));
    // The copied VE is [Not [And A B]]. Entry 1 of the outer array is the inner one, and entry 1
    // of that is A, which must be the very same group dictionary and not a duplicate.
    GOOCMemberDict* cloned = member->Clone();
    EXPECT_NE(cloned, member);
    EXPECT_TRUE(GOPageTree::IsSameObject(GAArray(GAArray(cloned->GetDict().Get(kVE)).Get(1)).Get(1), a))
        << "the clone shares the group dictionaries";
}

// Runs the search flags over four names that differ in case and in where the text occurs. Results
// come in the order of OCGs.
TEST_F(GOOCPropertiesTest, FindGroupsByTextAndExpression) {
    auto properties = Bind({Group("Layer"), Group("Overlay"), Group("layer 2"), Group("Base")});
    struct Case {
        const char* pattern;
        bool ignoreCase, contains, negate, regex;
        const char* found;
    };
    // Without contains the whole name must match, also for an expression: "[lL]ayer" finds "Layer"
    // but not "layer 2" until contains is set. "Overlay" has "lay" but no "layer". The lone "(" is
    // not a valid expression; it matches nothing and raises no error, so negating it returns all
    // four groups.
    for (const Case& c : std::vector<Case>{
             {"lay", true, true, false, false, "Layer,Overlay,layer 2"},
             {"Layer", false, false, false, false, "Layer"},
             {"Layer", false, false, true, false, "Overlay,layer 2,Base"},
             {"[lL]ayer", false, false, false, true, "Layer"},
             {"[lL]ayer", false, true, false, true, "Layer,layer 2"},
             {"^.*lay$", true, false, false, true, "Overlay"},
             {"(", false, true, false, true, ""},
             {"(", false, true, true, true, "Layer,Overlay,layer 2,Base"},
         }) {
        GArray<GOOCGroup*> found;
        properties->FindGroups(found, GString(c.pattern), c.ignoreCase, c.contains, c.negate, c.regex);
        EXPECT_EQ(Names(found), c.found) << c.pattern << c.ignoreCase << c.contains << c.negate << c.regex;
    }
}

// Checks object identity: repeated lookups of one dictionary must return one pointer, for groups
// and memberships alike, also after the table has grown.
TEST_F(GOOCPropertiesTest, LookupsMakeOneObjectPerDictionaryPastTheFirstSlots) {
    GADict listed = Group("A");
    GADict unlisted = Group("U");
    auto properties = Bind({listed});
    GOOCGroup* group = properties->GetGroup(listed);
    // An array is not searched for groups inside it, so even one holding a listed group gives null
    // here. GetGroups is the call that goes through an array.
    EXPECT_EQ(properties->GetGroupOfObject(Array({listed})), nullptr);
    EXPECT_EQ(properties->GetGroup(unlisted), nullptr);
    GArray<GOOCGroup*> groups;
    // The result keeps the positions of the input: an unlisted entry leaves a null in its place
    // and a repeated group appears again with the same pointer.
    properties->GetGroups(groups, Array({listed, unlisted, listed}));
    EXPECT_EQ(Names(groups), "A,-,A");
    EXPECT_EQ(groups[0], groups[2]);
    EXPECT_EQ(properties->GetGroupBase(unlisted), nullptr) << "an unlisted OCG has no group";
    GOOCGroup* added = properties->AddGroup(unlisted, false);
    EXPECT_NE(added, nullptr);
    EXPECT_EQ(properties->GetGroup(unlisted), added) << "a cached null is replaced";

    // More membership dictionaries than the table's first seven slots.
    std::vector<GADict> dicts;
    std::vector<GOOCMemberDict*> first;
    for (int i = 0; i < 40; ++i) {
        // Odd entries are indirect and even ones direct, so the lookup is tried with both kinds of
        // storage. All have equal content, so only the identity of the dictionary can tell them
        // apart.
        dicts.push_back(Dict({{"Type", Name("OCMD")}, {"OCGs", listed}}, i % 2 ? kGAIndirect : kGADirect));
        first.push_back(properties->GetMemberDict(dicts.back()));
    }
    // The second pass starts after all 40 insertions: every dictionary must still lead to the
    // pointer it got first, and each pointer must differ from all earlier ones.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(properties->GetMemberDict(dicts[static_cast<size_t>(i)]), first[static_cast<size_t>(i)])
            << i;
        EXPECT_EQ(properties->GetGroupBase(dicts[static_cast<size_t>(i)]), first[static_cast<size_t>(i)])
            << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(first[static_cast<size_t>(j)], first[static_cast<size_t>(i)]);
        EXPECT_TRUE(first[static_cast<size_t>(i)]->Uses(group));
    }
    EXPECT_EQ(properties->GetGroupBase(listed), group);
}

// A is listed twice in OCGs and in every array of the configuration that can name a group, so a
// single forgotten place or copy shows up.
TEST_F(GOOCPropertiesTest, ARemovedGroupIsNoGroupAnyMore) {
    GADict a = Group("A"), b = Group("B");
    GADict config(Doc(), kGADirect);
    config.Put(kOFF, Array({a, b, a}));
    config.Put(GName("Locked"), Array({a}));
    config.Put(GName("RBGroups"), Array({Array({a, b})}));
    config.Put(kOrder, Array({a, b}));
    auto properties = Bind({a, b, a}, config);
    GOOCGroup* group = properties->GetGroup(a);
    properties->RemoveGroup(group);
    EXPECT_EQ(properties->GetGroup(a), nullptr);
    EXPECT_FALSE(properties->IsListedGroup(a));
    EXPECT_EQ(properties->GetGroupCount(), 1) << "every copy left OCGs";
    for (const char* key : {"OFF", "Locked", "RBGroups", "Order"})
        EXPECT_EQ(Count(config.Get(GName(key)), a), 0) << key;
    EXPECT_EQ(group->GetName(), GString("A")) << "the object stays alive for its holders";
    // False while B is still listed and true once the last group is removed. OCGs must remain as
    // an empty array.
    EXPECT_FALSE(properties->HasLostAllGroups());
    properties->RemoveGroup(properties->GetGroup(b));
    EXPECT_TRUE(properties->HasLostAllGroups());
    EXPECT_TRUE(properties->GetDict().Has(kOCGs)) << "OCGs stays, empty";
}

TEST_F(GOOCPropertiesTest, ConfigurationsAndGroupsAreMadeAndNamed) {
    // The true argument asks for the properties to be created when the catalog has none; the new
    // dictionary must be the one stored under the root.
    GOOCProperties* properties = document->Catalog().GetOCProperties(true);
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(Doc().GetRoot().GetDict("OCProperties").IsSame(properties->GetDict()));
    EXPECT_EQ(properties->GetDefaultConfig()->GetName(), GString("Default"));
    // With true a missing group is created, and with false a missing name gives null. The second
    // call returning the same pointer shows that the first one registered the group.
    GOOCGroup* made = properties->GetGroupByName(GString("Made"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(properties->GetGroupByName(GString("Made"), false), made);
    EXPECT_EQ(properties->GetGroupByName(GString("Other"), false), nullptr);
    EXPECT_EQ(properties->GetDefaultConfig()->children.GetCount(), 1) << "put into D's order";
    // Returns false while there are no alternates to remove; further down, with one added, it
    // returns true and the Configs key goes away.
    EXPECT_FALSE(properties->RemoveAlternateConfigs());
    GOOCConfigDict* alternate = properties->AddNewAlternateConfig();
    alternate->SetName(GString("Print"));
    GArray<GOOCConfigDict*> all;
    properties->GetAllConfigs(all);
    ASSERT_EQ(all.GetCount(), 2);
    EXPECT_EQ(all[1]->GetName(), GString("Print"));
    EXPECT_TRUE(properties->RemoveAlternateConfigs());
    EXPECT_FALSE(properties->GetDict().Has(kConfigs));
    // The array still holds two entries from the earlier call, so a count of 1 shows that
    // GetAllConfigs replaces its contents and does not append.
    properties->GetAllConfigs(all);
    EXPECT_EQ(all.GetCount(), 1);
    GADict replacement(Doc(), kGAIndirect);
    // The dictionary passed in becomes the default configuration itself, even though it is empty.
    properties->SetDefaultConfig(replacement);
    EXPECT_TRUE(properties->GetDefaultConfig()->GetDict().IsSame(replacement));
}

// Two promises: repairs made while binding do not mark the document as modified, and properties
// that have lost their groups are dropped on the change message, not at the removal.
TEST_F(GOOCPropertiesTest, BindingRepairsQuietlyAndTheChangeMessageDropsTheProperties) {
    GADict group = Group("G");
    GADict stored = Dict({{"OCGs", Array({group})}}, kGAIndirect);
    Doc().GetRoot().Put(GName("OCProperties"), stored);
    // Storing the entry was itself a change, so the flag is cleared to let the check below see
    // only what binding does.
    Doc().SetModified(false);
    GOOCProperties* properties = document->Catalog().GetOCProperties(false);
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(stored.GetDict(kD).IsValid()) << "a missing D is made";
    EXPECT_FALSE(Doc().IsModified()) << "the repair leaves the document unchanged";
    properties->RemoveGroup(properties->GetGroup(group));
    EXPECT_NE(document->Catalog().GetOCProperties(false), nullptr) << "kept until a change message";
    GASendDocMessage(GADocSignal::kOCDidChange, GAOCDidChangeMessage{Doc()});
    EXPECT_FALSE(Doc().GetRoot().Has("OCProperties")) << "none of its groups left: no properties";
    EXPECT_EQ(document->Catalog().GetOCProperties(false), nullptr);

    GADict bare(Doc(), kGADirect);
    Doc().SetModified(false);
    GOOCProperties quiet(Doc(), bare, *GOObjectImpFactory::GetInstance());
    EXPECT_TRUE(bare.GetArray(kOCGs).IsValid());
    // An empty OCGs alone does not count as having lost its groups; these properties had none to
    // begin with. Compare the removal test, where the same call turns true.
    EXPECT_FALSE(quiet.HasLostAllGroups());
    EXPECT_FALSE(Doc().IsModified());

    // Configs must hold dictionaries. Unlike a missing D or OCGs, a name in it is not repaired,
    // and the constructor throws.
    GADict badConfigs = Dict({{"OCGs", Array({})}, {"Configs", Array({Name("x")})}});
    EXPECT_EQ(
        testsupport::CodeOf([&] { GOOCProperties(Doc(), badConfigs, *GOObjectImpFactory::GetInstance()); }),
        GAExceptionCode::kWrongObjectType);
}

// Four squares of one page: A, B and C each drawn under their group, the
// fourth under a membership AllOn of A and C; Removed is in no content. No
// alternate configurations: mupdf then draws B whatever D says.
std::string LayeredPage() {
    // The squares are 50 units wide on a page of 100 by 100, with the origin at the bottom left: A
    // is bottom left, B bottom right, C top left and the membership top right. The pixel positions
    // in Probe depend on this layout.
    const std::string content =
        "/OC /a BDC 0 0 0 rg 0 0 50 50 re f EMC /OC /b BDC 0 0 0 rg 50 0 50 50 re f EMC "
        "/OC /c BDC 0 0 0 rg 0 50 50 50 re f EMC /OC /m BDC 0 0 0 rg 50 50 50 50 re f EMC";
    // The references inside the strings rely on position in this list: the catalog is object 1, A,
    // B and C are 4 to 6, the membership is 7, the content stream 8 and Removed 9. Inserting an
    // object means renumbering. Removed also appears in Order, Locked and RBGroups, so removing it
    // has to reach each of them.
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 6 0 R 9 0 R] "
         "/D << /OFF [5 0 R] /Order [4 0 R [5 0 R 9 0 R] 6 0 R] /Locked [9 0 R] /RBGroups [[9 0 R 6 0 R]] "
         ">> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Properties << "
         "/a 4 0 R /b 5 0 R /c 6 0 R /m 7 0 R >> >> /Contents 8 0 R >>",
         "<< /Type /OCG /Name (A) >>", "<< /Type /OCG /Name (B) >>", "<< /Type /OCG /Name (C) >>",
         "<< /Type /OCMD /OCGs [4 0 R 6 0 R] /P /AllOn >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /OCG /Name (Removed) >>"});
}

// Whether the probed pixel of each quadrant (A, B, C, membership) is drawn,
// as "1010"; empty when the image cannot be read.
std::string Probe(const std::string& ppm) {
    // Reads a binary PPM: the P6 mark, then width, height and maximum value as decimal numbers,
    // then three bytes for each pixel.
    if (ppm.compare(0, 2, "P6") != 0) return "";
    size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (at < ppm.size() && !std::isdigit(static_cast<unsigned char>(ppm[at]))) ++at;
        while (at < ppm.size() && std::isdigit(static_cast<unsigned char>(ppm[at])))
            field = field * 10 + (ppm[at++] - '0');
    }
    // One whitespace byte separates the last header number from the pixel data.
    ++at;
    const int w = fields[0];
    std::string drawn;
    // At 10 dpi the 100 point page is about 14 pixels wide and high, so 3 and 10 fall well inside
    // the quadrants. Image rows run from the top down, which puts A, at the bottom of the page, at
    // y = 10 and C at y = 3.
    for (auto [x, y] : {std::pair{3, 10}, std::pair{10, 10}, std::pair{3, 3}, std::pair{10, 3}}) {
        const size_t index = at + static_cast<size_t>((y * w + x) * 3);
        if (index >= ppm.size()) return "";
        // The squares are black on a white page, so the red byte alone is enough to tell them
        // apart.
        drawn += static_cast<unsigned char>(ppm[index]) < 128 ? '1' : '0';
    }
    return drawn;
}

// Switches groups in a real file, saves it and checks the outcome in stages: the library's own
// visibility, the structure of the saved file, leftover references, and the rendered pixels. A
// stage whose tool is not available is passed over.
TEST_F(GOOCPropertiesTest, SwitchedGroupsRenderAsTheirStatesSayAndSaveCleanly) {
    struct Case {
        const char* what;
        bool aOn, bOn, cOn;
    };
    // The first row repeats what the stored configuration says, with only B in OFF, so switching
    // must also be harmless when nothing differs.
    for (const Case& c : std::vector<Case>{{"as stored", true, false, true},
                                           {"A off, B on", false, true, true},
                                           {"C off", true, false, false}}) {
        SCOPED_TRACE(c.what);
        const std::string source = Write("layered.pdf", LayeredPage());
        const std::string saved = folder.Native("switched.pdf");
        // Declared outside the inner block because the comparison with the rendered pages needs it
        // after the document object has gone.
        std::string expected;
        {
            GODocument doc(filetest::P(source));
            GOOCProperties* properties = doc.Catalog().GetOCProperties(false);
            ASSERT_NE(properties, nullptr);
            GOOCConfigDict* defaults = properties->GetDefaultConfig();
            GOOCGroup* a = properties->GetGroupByName(GString("A"), false);
            GOOCGroup* b = properties->GetGroupByName(GString("B"), false);
            GOOCGroup* cc = properties->GetGroupByName(GString("C"), false);
            defaults->SetGroupState(a, c.aOn);
            defaults->SetGroupState(b, c.bOn);
            defaults->SetGroupState(cc, c.cOn);
            properties->RemoveGroup(properties->GetGroupByName(GString("Removed"), false));
            properties->CreateGroup(GString("Added"), true);
            // Filled after the switching, the removal and the addition, so the table reflects the
            // state that is then saved.
            GOOCGroupStates states;
            properties->GetDefaultGroupStates(states);
            // Walks from the catalog through the page's resources to the dictionary the content
            // refers to as /m. GetMemberDict has to be given that stored dictionary.
            GOOCMemberDict* member = properties->GetMemberDict(doc.GetGADoc()
                                                                   .GetRoot()
                                                                   .GetDict("Pages")
                                                                   .GetArray("Kids")
                                                                   .GetDict(0)
                                                                   .GetDict("Resources")
                                                                   .GetDict("Properties")
                                                                   .GetDict("m"));
            for (GOOCGroupBase* base : {static_cast<GOOCGroupBase*>(a), static_cast<GOOCGroupBase*>(b),
                                        static_cast<GOOCGroupBase*>(cc), static_cast<GOOCGroupBase*>(member)})
                expected += base->IsVisible(states) ? '1' : '0';
            // The two answers must agree here because the file sets no BaseState; only with
            // Unchanged may they differ.
            for (GOOCGroup* g : {a, b, cc}) EXPECT_EQ(defaults->IsGroupOn(g), g->IsVisible(states));
            doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        }
        // The fourth digit is the membership, AllOn over A and C, so it is 1 only when both are
        // on. The "as stored" row gives "1011".
        EXPECT_EQ(expected, std::string(c.aOn ? "1" : "0") + (c.bOn ? "1" : "0") + (c.cOn ? "1" : "0") +
                                (c.aOn && c.cOn ? "1" : "0"));
        if (tooltest::RequireTool("qpdf")) {
            EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + saved + "' >/dev/null 2>&1; echo $?"), "0");
        }
        if (tooltest::RequireTool("qpdf") && tooltest::RequireTool("python3")) {
            const std::string script = folder.Native("refs.py");
            // The script looks for an object named Removed and counts the other objects that refer
            // to it; if the saved file no longer contains that object, the count is 0 as well. It
            // also checks that the group Added was written.
            filetest::WriteFile(script,
                                "import json, re, sys\n"
                                "objs = json.load(sys.stdin)['qpdf'][1]\n"
                                "gone = [k[4:] for k, o in objs.items() if isinstance(o.get('value'), dict)\n"
                                "        and o['value'].get('/Name') == 'u:Removed']\n"
                                "text = {k: json.dumps(o) for k, o in objs.items()}\n"
                                "refs = [k for g in gone for k, t in text.items() if k != 'obj:' + g and\n"
                                "        re.search(re.escape(g) + r'\\b', t)]\n"
                                "added = any(isinstance(o.get('value'), dict) and\n"
                                "            o['value'].get('/Name') == 'u:Added' for o in objs.values())\n"
                                "print('refs', len(refs), 'added', added)\n");
            EXPECT_EQ(tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + saved + "' | python3 '" +
                                           script + "' 2>&1"),
                      "refs 0 added True")
                << "no removed group is referenced";
        }
        if (tooltest::RequireTool("pdftoppm") && tooltest::RequireTool("mutool")) {
            const std::string poppler = folder.Native("poppler");
            const std::string mupdf = folder.Native("mupdf.ppm");
            // With -singlefile pdftoppm adds only ".ppm" to the given prefix, which is why the
            // result is read from that name. The resolution must stay at 10, as Probe uses fixed
            // pixel positions.
            tooltest::RunCommand("pdftoppm -r 10 -singlefile '" + saved + "' '" + poppler + "' 2>&1");
            tooltest::RunCommand("mutool draw -q -r 10 -o '" + mupdf + "' '" + saved + "' 2>&1");
            const std::string drawnPoppler = Probe(filetest::ReadFile(poppler + ".ppm"));
            const std::string drawnMupdf = Probe(filetest::ReadFile(mupdf));
            std::remove((poppler + ".ppm").c_str());
            std::remove(mupdf.c_str());
            // The groups only: mupdf and poppler part on a membership whose
            // group is off.
            ASSERT_EQ(drawnPoppler.substr(0, 3), drawnMupdf.substr(0, 3)) << "the renderers agree on groups";
            // Two unreadable images both probe as "" and so pass the agreement check above; it is
            // this comparison with the expected digits that then fails.
            EXPECT_EQ(drawnPoppler.substr(0, 3), expected.substr(0, 3));
            if (c.aOn && c.cOn) {
                EXPECT_EQ(drawnPoppler, expected) << "with its groups on, both draw the membership";
            }
        }
        std::remove(saved.c_str());
        std::remove(source.c_str());
    }
}

}  // namespace
