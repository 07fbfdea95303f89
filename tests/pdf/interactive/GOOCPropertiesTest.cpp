#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/interactive/GOOCConfigDict.h"
#include "pdf/interactive/GOOCMemberDict.h"
#include "pdf/interactive/GOOCProperties.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAString.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocumentTestSupport.h"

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

class GOOCPropertiesTest : public PdfDocumentTest {
protected:
    GOOCPropertiesTest() : PdfDocumentTest("vandrel-ocprops") {}

    GAName Name(const char* text) { return GAName(Doc(), GBuffer(text), kGADirect); }
    GAString Text(const char* text) { return GAString(Doc(), GString(text), kGADirect); }
    GAArray Array(std::initializer_list<GAObject> items, GAObjectStorage storage = kGADirect) {
        GAArray array(Doc(), storage);
        for (const GAObject& item : items) array.Append(item);
        return array;
    }
    GADict Dict(std::initializer_list<std::pair<const char*, GAObject>> entries,
                GAObjectStorage storage = kGADirect) {
        GADict dict(Doc(), storage);
        for (const auto& [key, value] : entries) dict.Put(GName(key), value);
        return dict;
    }
    GADict Group(const char* name) {
        return Dict({{"Type", Name("OCG")}, {"Name", Text(name)}}, kGAIndirect);
    }
    // Properties over OCGs = groups, with D = config when given.
    std::unique_ptr<GOOCProperties> Bind(const std::vector<GADict>& groups, const GADict& config = GADict(),
                                         const GAObject& configs = GAObject()) {
        GADict dict(Doc(), kGADirect);
        GAArray list(Doc(), kGADirect);
        for (const GADict& g : groups) list.Append(g);
        dict.Put(kOCGs, list);
        if (config.IsValid()) dict.Put(kD, config);
        if (configs.IsValid()) dict.Put(kConfigs, configs);
        return std::make_unique<GOOCProperties>(Doc(), dict, *GOObjectImpFactory::GetInstance());
    }
    static int Count(const GAObject& value, const GADict& group) {
        if (!value.IsValid() || value.GetType() != kGAArrayType) return 0;
        const GAArray array(value);
        int n = 0;
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            if (GOPageTree::IsSameObject(array.Get(i), group)) ++n;
            n += Count(array.Get(i), group);
        }
        return n;
    }
    static std::string Utf8(const GString& text) {
        const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    }
    static std::string Names(const GArray<GOOCGroup*>& groups) {
        std::string out;
        for (GOOCGroup* g : groups) {
            if (!out.empty()) out += ",";
            out += g ? Utf8(g->GetName()) : "-";
        }
        return out;
    }
};

TEST_F(GOOCPropertiesTest, GroupNamesIntentsAndUsageStates) {
    struct Case {
        const char* what;
        GAObject intent;
        GAObject usage;
        std::vector<std::string> intents;
        GOOCState view, print, exportState;
    };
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
    GADict nameless(Doc(), kGAIndirect);
    auto properties = Bind({nameless});
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetGroup(nameless)->GetName(); }),
              GAExceptionCode::kWrongObjectType);
}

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
    EXPECT_FALSE(ga->SetPrintState(kGOOCStateOn)) << "already ON";
    EXPECT_TRUE(ga->SetPrintState(kGOOCStateOff));
    EXPECT_EQ(ga->GetPrintState(), kGOOCStateOff);
    EXPECT_EQ(gb->GetPrintState(), kGOOCStateOn) << "the shared Usage was copied before the edit";
    EXPECT_TRUE(b.Get(kUsage).IsSame(shared));
    EXPECT_TRUE(ga->SetPrintState(kGOOCStateUnchanged));
    EXPECT_EQ(ga->GetPrintState(), kGOOCStateUnchanged);
    EXPECT_EQ(gb->GetPrintState(), kGOOCStateOn);
    // Without Usage.
    EXPECT_FALSE(gc->SetPrintState(kGOOCStateUnchanged));
    EXPECT_TRUE(gc->SetPrintState(kGOOCStateOff));
    EXPECT_FALSE(gc->SetPrintState(kGOOCStateOff));
    EXPECT_EQ(gc->GetPrintState(), kGOOCStateOff);
}

TEST_F(GOOCPropertiesTest, BaseStateAndListsDecideWhatIsOn) {
    GADict a = Group("A"), b = Group("B"), c = Group("C");
    struct Case {
        GAObject base;
        std::vector<GADict> on, off;
        // IsGroupOn and the states table for A, B, C.
        std::string isOn, table;
    };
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
    GADict bad(Doc(), kGADirect);
    bad.Put(kBaseState, Text("ON"));
    auto properties = Bind({a}, bad);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetDefaultConfig()->GetBaseState(); }),
              GAExceptionCode::kWrongObjectType);
}

TEST_F(GOOCPropertiesTest, SwitchingAGroupClearsEveryCopyAndUnsharesArrays) {
    GADict a = Group("A"), b = Group("B");
    struct Case {
        const char* base;
        bool on;
        int onCount, offCount;  // copies of A in ON and OFF afterwards
        bool isOn;
    };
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
        EXPECT_EQ(Count(config.Get(kON), b) + Count(config.Get(kOFF), b), 2) << "B untouched";
    }
    // Two configurations share one indirect OFF array.
    GAArray sharedOff = Array({a, b}, kGAIndirect);
    GADict first(Doc(), kGADirect), second(Doc(), kGADirect);
    first.Put(kOFF, sharedOff);
    second.Put(kOFF, sharedOff);
    auto properties = Bind({a, b}, first, Array({second}));
    properties->GetDefaultConfig()->SetGroupState(properties->GetGroup(a), true);
    EXPECT_EQ(sharedOff.GetCount(), 2) << "the shared array is not edited";
    EXPECT_FALSE(first.Get(kOFF).IsIndirect());
    EXPECT_EQ(Count(first.Get(kOFF), a), 0);
    EXPECT_TRUE(second.Get(kOFF).IsSame(sharedOff));
    GArray<GOOCConfigDict*> alternates;
    properties->GetAlternateConfigs(alternates);
    ASSERT_EQ(alternates.GetCount(), 1);
    EXPECT_FALSE(alternates[0]->IsGroupOn(properties->GetGroup(a)));
}

TEST_F(GOOCPropertiesTest, OrderIsReadIntoItsTreeAndWrittenBackAsItWas) {
    GADict a = Group("A"), b = Group("B"), c = Group("C"), d = Group("D");
    GADict config(Doc(), kGADirect);
    config.Put(kOrder, Array({Text("L"), a, Array({b, c}), d}));
    GAArray original = Array({Text("L"), a, Array({b, c}), d});
    auto properties = Bind({a, b, c, d}, config);
    GOOCConfigDict* root = properties->GetDefaultConfig();
    EXPECT_EQ(root->label, GString("L"));
    ASSERT_EQ(root->children.GetCount(), 2);
    EXPECT_EQ(root->children[0]->children.GetCount(), 2);
    // Breadth-first: root, A, D, B, C; and each item's path.
    std::vector<std::string> walk;
    GOOCOrderIterator it(root);
    while (it.Next()) {
        GOOCOrderItem* item = it.GetItem();
        GArray<int32_t> path;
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
    root->ReloadOrder();
    properties->RemoveGroup(properties->GetGroup(b));
    EXPECT_TRUE(config.Get(kOrder).IsEqual(Array({a, c})));

    // Odd entries are dropped; a nested array without an entry before it too.
    config.Put(kOrder, Array({Array({c}), Name("x"), Group("unlisted"), a, Array({Text("M")}), Array({c})}));
    root->ReloadOrder();
    root->WriteOrder();
    EXPECT_TRUE(config.Get(kOrder).IsEqual(Array({a, Array({Text("M"), c})})))
        << "the last array went into the label item before it";
}

TEST_F(GOOCPropertiesTest, AnOrderOrExpressionThatHoldsItselfIsRefused) {
    GADict a = Group("A");
    GAArray loop = Array({a}, kGAIndirect);
    loop.Append(loop);
    GADict config(Doc(), kGADirect);
    config.Put(kOrder, Array({a, loop}));
    EXPECT_EQ(testsupport::CodeOf([&] { Bind({a}, config); }), GAExceptionCode::kWrongObjectType);

    auto properties = Bind({a});
    GAArray ve = Array({Name("And"), a}, kGAIndirect);
    ve.Append(ve);
    GADict member = Dict({{"Type", Name("OCMD")}, {"VE", ve}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(member); }),
              GAExceptionCode::kWrongObjectType);
    EXPECT_EQ(ve.GetCount(), 3) << "nothing written";

    // Deeper than 64 levels.
    GAArray deep = Array({Name("Not"), a});
    for (int i = 0; i < 70; ++i) deep = Array({Name("Not"), deep});
    GADict tooDeep = Dict({{"VE", deep}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(tooDeep); }),
              GAExceptionCode::kWrongObjectType);
}

TEST_F(GOOCPropertiesTest, PoliciesOverEveryPatternOfGroupStates) {
    GADict g[3] = {Group("A"), Group("B"), Group("C")};
    auto properties = Bind({g[0], g[1], g[2]});
    const char* names[] = {"", "AllOn", "AnyOn", "AnyOff", "AllOff"};
    for (int policy = 1; policy <= 4; ++policy) {
        for (int n = 0; n <= 3; ++n) {
            GAArray list(Doc(), kGADirect);
            for (int i = 0; i < n; ++i) list.Append(g[i]);
            GADict dict =
                Dict({{"Type", Name("OCMD")}, {"OCGs", list}, {"P", Name(names[policy])}}, kGAIndirect);
            GOOCMemberDict* member = properties->GetMemberDict(dict);
            EXPECT_EQ(member->GetGroups().GetCount(), n);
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
        GADict dict = Dict({{"VE", k.ve}, {"OCGs", Array({a})}, {"P", Name("AllOff")}}, kGAIndirect);
        GOOCMemberDict* member = properties->GetMemberDict(dict);
        GString text;
        member->Describe(text);
        EXPECT_EQ(text, GString(k.text));
        std::string visible;
        for (int pattern = 0; pattern < 8; ++pattern) {
            GOOCGroupStates states;
            int i = 0;
            for (const GADict& g : {a, b, c}) states.Set(properties->GetGroup(g), (pattern >> i++) & 1);
            visible += member->IsVisible(states) ? '1' : '0';
        }
        EXPECT_EQ(visible, k.visible);
    }
    GADict twice = Dict({{"VE", Array({Name("Or"), a, Array({Name("And"), a, b})})}}, kGAIndirect);
    EXPECT_EQ(properties->GetMemberDict(twice)->GetGroups().GetCount(), 2) << "each group once";
    GADict wrong = Dict({{"VE", a}}, kGAIndirect);
    EXPECT_EQ(testsupport::CodeOf([&] { properties->GetMemberDict(wrong); }),
              GAExceptionCode::kWrongObjectType);
}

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
    states.Set(gb, false);
    EXPECT_FALSE(member->IsVisible(states));

    // A group alone is written as an Or of it, which reads back.
    GOOCVisibilityNode alone(nullptr, GOOCVisibilityNode::kGroup, ga);
    member->SetExpression(&alone);
    const GAObject ve = member->GetDict().Get(kVE);
    ASSERT_EQ(ve.GetType(), kGAArrayType);
    EXPECT_TRUE(ve.IsEqual(Array({Name("Or"), a})));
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
    GOOCMemberDict* cloned = member->Clone();
    EXPECT_NE(cloned, member);
    EXPECT_TRUE(GOPageTree::IsSameObject(GAArray(GAArray(cloned->GetDict().Get(kVE)).Get(1)).Get(1), a))
        << "the clone shares the group dictionaries";
}

TEST_F(GOOCPropertiesTest, FindGroupsByTextAndExpression) {
    auto properties = Bind({Group("Layer"), Group("Overlay"), Group("layer 2"), Group("Base")});
    struct Case {
        const char* pattern;
        bool ignoreCase, contains, negate, regex;
        const char* found;
    };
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

TEST_F(GOOCPropertiesTest, LookupsMakeOneObjectPerDictionaryPastTheFirstSlots) {
    GADict listed = Group("A");
    GADict unlisted = Group("U");
    auto properties = Bind({listed});
    GOOCGroup* group = properties->GetGroup(listed);
    EXPECT_EQ(properties->GetGroupOfObject(Array({listed})), nullptr);
    EXPECT_EQ(properties->GetGroup(unlisted), nullptr);
    GArray<GOOCGroup*> groups;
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
        dicts.push_back(Dict({{"Type", Name("OCMD")}, {"OCGs", listed}}, i % 2 ? kGAIndirect : kGADirect));
        first.push_back(properties->GetMemberDict(dicts.back()));
    }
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
    EXPECT_FALSE(properties->HasLostAllGroups());
    properties->RemoveGroup(properties->GetGroup(b));
    EXPECT_TRUE(properties->HasLostAllGroups());
    EXPECT_TRUE(properties->GetDict().Has(kOCGs)) << "OCGs stays, empty";
}

TEST_F(GOOCPropertiesTest, ConfigurationsAndGroupsAreMadeAndNamed) {
    GOOCProperties* properties = document->GetOCProperties(true);
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(Doc().GetRoot().GetDict("OCProperties").IsSame(properties->GetDict()));
    EXPECT_EQ(properties->GetDefaultConfig()->GetName(), GString("Default"));
    GOOCGroup* made = properties->GetGroupByName(GString("Made"), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(properties->GetGroupByName(GString("Made"), false), made);
    EXPECT_EQ(properties->GetGroupByName(GString("Other"), false), nullptr);
    EXPECT_EQ(properties->GetDefaultConfig()->children.GetCount(), 1) << "put into D's order";
    EXPECT_FALSE(properties->RemoveAlternateConfigs());
    GOOCConfigDict* alternate = properties->AddNewAlternateConfig();
    alternate->SetName(GString("Print"));
    GArray<GOOCConfigDict*> all;
    properties->GetAllConfigs(all);
    ASSERT_EQ(all.GetCount(), 2);
    EXPECT_EQ(all[1]->GetName(), GString("Print"));
    EXPECT_TRUE(properties->RemoveAlternateConfigs());
    EXPECT_FALSE(properties->GetDict().Has(kConfigs));
    properties->GetAllConfigs(all);
    EXPECT_EQ(all.GetCount(), 1);
    GADict replacement(Doc(), kGAIndirect);
    properties->SetDefaultConfig(replacement);
    EXPECT_TRUE(properties->GetDefaultConfig()->GetDict().IsSame(replacement));
}

TEST_F(GOOCPropertiesTest, BindingRepairsQuietlyAndTheChangeMessageDropsTheProperties) {
    GADict group = Group("G");
    GADict stored = Dict({{"OCGs", Array({group})}}, kGAIndirect);
    Doc().GetRoot().Put(GName("OCProperties"), stored);
    Doc().SetModified(false);
    GOOCProperties* properties = document->GetOCProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(stored.GetDict(kD).IsValid()) << "a missing D is made";
    EXPECT_FALSE(Doc().IsModified()) << "the repair leaves the document unchanged";
    properties->RemoveGroup(properties->GetGroup(group));
    EXPECT_NE(document->GetOCProperties(), nullptr) << "kept until a change message";
    GASendDocMessage(GADocSignal::kOCDidChange, GAOCDidChangeMessage{Doc()});
    EXPECT_FALSE(Doc().GetRoot().Has("OCProperties")) << "none of its groups left: no properties";
    EXPECT_EQ(document->GetOCProperties(), nullptr);

    GADict bare(Doc(), kGADirect);
    Doc().SetModified(false);
    GOOCProperties quiet(Doc(), bare, *GOObjectImpFactory::GetInstance());
    EXPECT_TRUE(bare.GetArray(kOCGs).IsValid());
    EXPECT_FALSE(quiet.HasLostAllGroups());
    EXPECT_FALSE(Doc().IsModified());

    GADict badConfigs = Dict({{"OCGs", Array({})}, {"Configs", Array({Name("x")})}});
    EXPECT_EQ(
        testsupport::CodeOf([&] { GOOCProperties(Doc(), badConfigs, *GOObjectImpFactory::GetInstance()); }),
        GAExceptionCode::kWrongObjectType);
}

}  // namespace
