#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GvTestSupport.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvVariableSet.h"

using namespace gvtest;

namespace {

// Every announcement of a set, as "aspect:payload".
class Recorder : public GObserverT<bool>,
                 public GObserverT<GString>,
                 public GObserverT<GString, bool>,
                 public GObserverT<GString, int>,
                 public GObserverT<GString, GString>,
                 public GObserverT<GString, GName>,
                 public GObserverT<GString, GvVariableTypes::Result> {
public:
    explicit Recorder(GvVariableSet& set) {
        static_cast<GSubjectT<bool>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString, bool>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString, int>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString, GString>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString, GName>&>(set).Attach(this, 0);
        static_cast<GSubjectT<GString, GvVariableTypes::Result>&>(set).Attach(this, 0);
    }

    using GObserverT<bool>::Update;
    using GObserverT<GString>::Update;
    using GObserverT<GString, bool>::Update;
    using GObserverT<GString, int>::Update;
    using GObserverT<GString, GString>::Update;
    using GObserverT<GString, GName>::Update;
    using GObserverT<GString, GvVariableTypes::Result>::Update;

    void Update(GSubjectT<bool>*, int32_t aspect, const bool& flag) override {
        Add(aspect, flag ? "true" : "false");
    }
    void Update(GSubjectT<GString>*, int32_t aspect, const GString& name) override {
        Add(aspect, Utf8(name));
    }
    void Update(GSubjectT<GString, bool>*, int32_t aspect, const GString& name, const bool& flag) override {
        Add(aspect, Utf8(name) + "," + (flag ? "true" : "false"));
    }
    void Update(GSubjectT<GString, int>*, int32_t aspect, const GString& name, const int& n) override {
        Add(aspect, Utf8(name) + "," + std::to_string(n));
    }
    void Update(GSubjectT<GString, GString>*, int32_t aspect, const GString& a, const GString& b) override {
        Add(aspect, Utf8(a) + "," + Utf8(b));
    }
    void Update(GSubjectT<GString, GName>*, int32_t aspect, const GString& name, const GName& id) override {
        const GBuffer& text = id.GetText();
        Add(aspect, Utf8(name) + "," + std::string(text.GetData(), static_cast<size_t>(text.GetLength())));
    }
    void Update(GSubjectT<GString, GvVariableTypes::Result>*, int32_t aspect, const GString& name,
                const GvVariableTypes::Result& type) override {
        Add(aspect, Utf8(name) + "," + std::to_string(static_cast<int>(type)));
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }

private:
    void Add(int32_t aspect, const std::string& payload) {
        seen.push_back(std::to_string(aspect) + ":" + payload);
    }
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

std::vector<std::string> Names(const GvVariableSet& set) {
    GArray<GString> names;
    set.GetVariableNames(names);
    std::vector<std::string> out;
    for (const GString& name : names) out.push_back(Utf8(name));
    return out;
}

GString U(const char* text) { return GString::FromUTF8(text); }

class VariableSetTest : public EngineTest {
protected:
    GString Add(const char* name, GvVariableTypes::Result type = GvVariableTypes::kNumber) {
        GString n = U(name);
        set.AddVariable(n, GvVariableTypeIds::kInline, type);
        return n;
    }
    GvVariableSet set;
};

}  // namespace

TEST_F(VariableSetTest, AddMakesUniqueTrimmedNames) {
    Recorder recorder(set);
    EXPECT_EQ(Utf8(Add("")), "New Variable");
    EXPECT_EQ(Utf8(Add("  ")), "New Variable 2");
    EXPECT_EQ(Utf8(Add("A")), "A");
    EXPECT_EQ(Utf8(Add("  A ")), "A 2");
    EXPECT_EQ(Utf8(Add("A")), "A 3");
    EXPECT_EQ(Utf8(set.MakeUniqueName(U("A 2"))), "A 2 2");
    EXPECT_EQ(Names(set), (Seen{"New Variable", "New Variable 2", "A", "A 2", "A 3"}));
    EXPECT_EQ(recorder.Take(),
              (Seen{"2:New Variable", "8:true", "2:New Variable 2", "2:A", "2:A 2", "2:A 3"}));
    const GvVariable& a = set.GetVariable(U("A"));
    EXPECT_EQ(a.GetSourceType(), GvVariableTypeIds::kInline);
    EXPECT_EQ(a.GetSourceVersion(), 1);
    EXPECT_EQ(Utf8(a.GetDefaultUnit()), "pt");
    EXPECT_NE(a.GetGraph(), nullptr);
    EXPECT_TRUE(set.IsModified());
}

TEST_F(VariableSetTest, NamesAreCaseSensitiveAndUnknownNamesThrow) {
    Add("Size");
    EXPECT_TRUE(set.HasVariable(U("Size")));
    EXPECT_FALSE(set.HasVariable(U("size")));
    EXPECT_EQ(set.FindVariable(U("size")), nullptr);
    set.SetName(U("Jobs"));
    try {
        set.SetResultType(U("size"), GvVariableTypes::kString);
        FAIL();
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 4380101);
        EXPECT_EQ(Utf8(e.GetFullMessage().GetText()),
                  "The Variable Set 'Jobs' does not contain a variable named 'size'.");
    }
}

TEST_F(VariableSetTest, DuplicateCopiesWithAGraphOfItsOwn) {
    GString a = Add("A");
    set.SetValue(a, Int(5).GetVariant());
    GString copyName;
    set.DuplicateVariable(a, copyName);
    EXPECT_EQ(Utf8(copyName), "A copy");
    GString second;
    set.DuplicateVariable(a, second);
    EXPECT_EQ(Utf8(second), "A copy 2");
    const GvVariable& original = set.GetVariable(a);
    const GvVariable& copy = set.GetVariable(copyName);
    ASSERT_NE(copy.GetGraph(), original.GetGraph());
    EXPECT_EQ(copy.GetGraph()->GetRoot(), original.GetGraph()->GetRoot());
    Recorder recorder(set);
    copy.GetGraph()->AddOperator(Leaf(Int(1)));
    EXPECT_EQ(original.GetGraph()->GetEntryCount(), 1);
    EXPECT_EQ(recorder.Take(), (Seen{"7:A copy,false"}));
}

TEST_F(VariableSetTest, RenameKeepsThePlace) {
    GString a = Add("A");
    Add("B");
    Add("C");
    set.SetModified(false);
    Recorder recorder(set);
    GString same = U("  A ");
    set.RenameVariable(a, same);
    EXPECT_EQ(Utf8(same), "A");
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_FALSE(set.IsModified());
    GString toB = U("B");
    set.RenameVariable(a, toB);
    EXPECT_EQ(Utf8(toB), "B 2");
    EXPECT_EQ(Names(set), (Seen{"B 2", "B", "C"}));
    EXPECT_FALSE(set.HasVariable(U("A")));
    EXPECT_EQ(Utf8(set.GetVariable(U("B 2")).GetName()), "B 2");
    EXPECT_EQ(recorder.Take(), (Seen{"0:A,B 2", "8:true"}));
}

TEST_F(VariableSetTest, MoveAndRemove) {
    Add("A");
    Add("B");
    Add("C");
    set.MoveVariable(0, 2);
    EXPECT_EQ(Names(set), (Seen{"B", "C", "A"}));
    set.MoveVariable(2, 0);
    EXPECT_EQ(Names(set), (Seen{"A", "B", "C"}));
    set.SetModified(false);
    Recorder recorder(set);
    set.RemoveVariable(U("B"));
    set.RemoveVariable(U("missing"));
    EXPECT_EQ(Names(set), (Seen{"A", "C"}));
    EXPECT_EQ(recorder.Take(), (Seen{"1:B", "8:true", "1:missing"}));
}

TEST_F(VariableSetTest, SettersAnnounceOnlyChanges) {
    GString a = Add("A");
    Add("V", GvVariableTypes::kVariant);
    Add("S", GvVariableTypes::kString);
    set.SetModified(false);
    Recorder recorder(set);
    set.SetResultType(a, GvVariableTypes::kNumber);
    set.SetSourceVersion(a, 1);
    set.SetDefaultUnit(a, U("pt"));
    set.SetSourceType(a, GvVariableTypeIds::kInline);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_FALSE(set.IsModified());

    set.SetResultType(a, GvVariableTypes::kLength);
    set.SetSourceVersion(a, 3);
    set.SetDefaultUnit(a, U("mm"));
    set.SetValue(a, Int(2).GetVariant());
    GvOperatorGraphPtr graph = set.GetVariable(a).GetGraphHandle();
    EXPECT_EQ(graph->GetEntryCount(), 1);
    EXPECT_NE(dynamic_cast<GvOperatorConstant*>(graph->GetRoot().get()), nullptr);
    set.SetSourceType(a, GvVariableTypeIds::kRuleBased);
    EXPECT_EQ(set.GetVariable(a).GetGraph()->GetEntryCount(), 0);
    EXPECT_EQ(recorder.Take(), (Seen{"3:A,1", "8:true", "5:A,3", "6:A,mm", "7:A,true",
                                     "4:A,com.orvanta.variabletype.rulebased", "7:A,true"}));
    set.SetModified(true);
    EXPECT_TRUE(recorder.Take().empty());

    // The replaced graph is no longer observed.
    graph->AddOperator(Leaf(Int(1)));
    EXPECT_TRUE(recorder.Take().empty());

    GArray<GString> numbers;
    set.GetVariableNamesOfType(GvVariableTypes::kNumber, numbers);
    ASSERT_EQ(numbers.GetCount(), 1);
    EXPECT_EQ(Utf8(numbers[0]), "V");
    set.GetVariableNamesOfType(-1, numbers);
    EXPECT_EQ(numbers.GetCount(), 3);
}

TEST_F(VariableSetTest, LocalisedTextsMarkModifiedOnlyWhenTheyChange) {
    GString a = Add("A");
    set.SetModified(false);
    Recorder recorder(set);
    set.SetUserReadableName(a, U("Size"));
    set.SetVariableDescription(a, U("The size"));
    EXPECT_EQ(Utf8(set.GetVariable(a).GetUserReadableName()), "Size");
    EXPECT_EQ(Utf8(set.GetVariable(a).GetDescription()), "The size");
    EXPECT_EQ(recorder.Take(), (Seen{"8:true"}));
    set.SetModified(false);
    recorder.Take();
    set.SetUserReadableName(a, U("Size"));
    set.SetUserReadableNames(a, set.GetVariable(a).GetUserReadableNames());
    EXPECT_FALSE(set.IsModified());
    GArray<GString> readable;
    set.GetUserReadableNames(readable);
    ASSERT_EQ(readable.GetCount(), 1);
    EXPECT_EQ(Utf8(readable[0]), "Size");
}

TEST_F(VariableSetTest, VariableCopiesOwnTheirGraph) {
    GvVariable first;
    first.GetGraph()->AddOperator(Leaf(Int(1)));
    GvVariable second(first);
    EXPECT_NE(second.GetGraph(), first.GetGraph());
    EXPECT_EQ(second.GetGraph()->GetRoot(), first.GetGraph()->GetRoot());
    GvVariable third;
    third = first;
    GvVariable& alias = third;
    third = alias;
    EXPECT_EQ(third.GetGraph()->GetEntryCount(), 1);
    EXPECT_NE(third.GetGraph(), first.GetGraph());
}
