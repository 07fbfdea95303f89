/*
 * Checks how output intents are read, edited and saved, both on the document and on a page, and
 * how the values of a mixing hints dictionary are read and written. Most tests start from a small
 * PDF whose catalog and page refer to one and the same array, so an edit on one side must not show
 * on the other. A receiver counts the signals that each step sends, and qpdf reads the saved files
 * back independently. Edits without the modify right have to fail and change nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GSignal.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentOutputIntents.h"
#include "pdf/document/GODocumentSignals.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOMixingHints.h"
#include "pdf/document/GOOutputIntent.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Catalog and page share the indirect array 4 [5 0 R null 7].
std::string SharedIntentsPdf() {
    // The strings become objects 1 to 5 in this order, so inserting one shifts the references. The
    // intent is object 5, with values of the wrong type on purpose: OutputCondition and Info are
    // names, and the URL list mixes two usable entries with an empty F, another FS and a number.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /OutputIntents 4 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /OutputIntents 4 0 R >>",
        "[5 0 R null 7]",
        "<< /Type /OutputIntent /S /GTS_PDFX /OutputCondition /FOGRA39 /Info /NotAString"
        " /OutputConditionIdentifier (CGATS TR 006) /RegistryName (http://www.color.org)"
        " /DestOutputProfileRef << /URLs [<< /FS /URL /F (http://a.example/p.icc) >> << /FS /URL /F () >>"
        " << /FS /File /F (b.icc) >> 9 << /FS /URL /F (http://c.example/q.icc) >>] >>"
        " /MixingHints << /PrintingOrder [/Cyan /Magenta] >> /SpectralData << >> >>",
    });
}

// Counts what each of the output-intent signals carries.
class IntentSignals : public GReceiver<GOOutputIntent*>,
                      public GReceiver<GODocument*>,
                      public GReceiver<GRef<GOPage>> {
public:
    // Each signal number belongs to one argument type: 315 carries an intent, 316 the document and
    // 320 a page. The base has to be named because all three bring their own Connect.
    IntentSignals() {
        GReceiver<GOOutputIntent*>::Connect(315);
        GReceiver<GODocument*>::Connect(316);
        GReceiver<GRef<GOPage>>::Connect(320);
    }
    ~IntentSignals() override {
        GReceiver<GOOutputIntent*>::Disconnect(315);
        GReceiver<GODocument*>::Disconnect(316);
        GReceiver<GRef<GOPage>>::Disconnect(320);
    }
    void Receive(int32_t id, GOOutputIntent* const&) override { ++counts[id]; }
    void Receive(int32_t id, GODocument* const&) override { ++counts[id]; }
    void Receive(int32_t id, const GRef<GOPage>&) override { ++counts[id]; }
    // Hands over the counts and starts again from none, so each call reports only what arrived
    // since the previous one.
    std::map<int32_t, int> Take() { return std::exchange(counts, {}); }

private:
    std::map<int32_t, int> counts;
};

class GOOutputIntentTest : public PdfDocTest {
protected:
    GOOutputIntentTest() : PdfDocTest("gooutputintent") {}

    // The OutputIntents of the catalog and of the first page as qpdf reads
    // them: "direct" or "shared" and the elements, references shown as R.
    std::pair<std::string, std::string> QpdfIntents(const std::string& path) {
        // The script resolves the catalog and the first page in qpdf's JSON. A string value there
        // is a reference, so the array is "shared"; a list is written in place and is "direct".
        // References inside the array become plain R, because object numbers may change on saving.
        const std::string script = folder.Native("intents.py");
        filetest::WriteFile(script,
                            "import json, re, sys\n"
                            "objs = json.load(sys.stdin)['qpdf'][1]\n"
                            "def norm(v):\n"
                            "    if isinstance(v, list): return [norm(x) for x in v]\n"
                            "    if isinstance(v, str) and re.fullmatch(r'\\d+ \\d+ R', v): return 'R'\n"
                            "    return v\n"
                            "def show(v):\n"
                            "    if isinstance(v, str):\n"
                            "        return 'shared ' + json.dumps(norm(objs['obj:' + v]['value']))\n"
                            "    return 'direct ' + json.dumps(norm(v))\n"
                            "root = objs['obj:' + objs['trailer']['value']['/Root']]['value']\n"
                            "pages = objs['obj:' + root['/Pages']]['value']\n"
                            "page = objs['obj:' + pages['/Kids'][0]]['value']\n"
                            "print(show(root['/OutputIntents']))\n"
                            "print(show(page['/OutputIntents']))\n");
        // The error output of python3 is merged in, so a failing script shows up in the compared
        // strings.
        const std::string out = tooltest::RunCommand("qpdf --json --json-key=qpdf '" + path +
                                                     "' | python3 '" + script + "' 2>&1");
        // The script prints the catalog first and the page second, so the first line break
        // separates the pair.
        const size_t cut = out.find('\n');
        if (cut == std::string::npos) return {out, ""};
        return {out.substr(0, cut), out.substr(cut + 1)};
    }
};

}  // namespace

TEST_F(GOOutputIntentTest, TheAccessorsReadAndWriteTheDictionary) {
    GODocument doc{filetest::P(Write("shared.pdf", SharedIntentsPdf()))};
    // Declared after the document, so it disconnects before the document is destroyed.
    IntentSignals signals;
    ASSERT_EQ(doc.OutputIntents().GetCount(), 3);
    // The list keeps the positions of the array: [5 0 R null 7] gives three slots, of which only
    // the first holds an intent.
    GArray<GOOutputIntent*> list;
    doc.OutputIntents().GetAll(list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[1], nullptr) << "null is no dictionary";
    EXPECT_EQ(list[2], nullptr) << "nor is a number";
    GOOutputIntent* intent = list[0];
    ASSERT_NE(intent, nullptr);
    EXPECT_EQ(doc.OutputIntents().Get(intent->GetDict()), intent) << "one cached intent per element";
    // The subtype has to match as a whole; the longer GTS_PDFX1 finds nothing.
    EXPECT_EQ(doc.OutputIntents().CountSubtype(GBuffer("GTS_PDFX")), 1);
    EXPECT_EQ(doc.OutputIntents().CountSubtype(GBuffer("GTS_PDFX1")), 0);

    GString text;
    EXPECT_TRUE(intent->GetOutputCondition(text)) << "a name reads as its ASCII text";
    EXPECT_EQ(text, GString("FOGRA39"));
    // The text still holds FOGRA39 from the call before, so the check after this one shows that a
    // failed read clears its output.
    EXPECT_FALSE(intent->GetInfo(text)) << "Info takes strings only";
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(intent->GetOutputConditionIdentifier(text));
    EXPECT_EQ(text, GString("CGATS TR 006"));
    GArray<GString> urls;
    intent->GetDestOutputProfileURLs(urls);
    ASSERT_EQ(urls.GetCount(), 2) << "empty F, other FS and non-dictionaries are skipped";
    EXPECT_EQ(urls[0], GString("http://a.example/p.icc"));
    EXPECT_EQ(urls[1], GString("http://c.example/q.icc"));
    EXPECT_TRUE(intent->HasMixingHints());
    EXPECT_TRUE(intent->HasSpectralData());
    EXPECT_TRUE(intent->HasDestOutputProfileRef());
    // The profile and the reference to a profile are separate entries. This file has only the
    // second, and reading the absent first one gives a null object.
    EXPECT_FALSE(intent->HasDestOutputProfile());
    EXPECT_EQ(intent->GetDestOutputProfile().GetType(), kGANullType);
    EXPECT_TRUE(signals.Take().empty()) << "reads send nothing";

    // Each setter and remover but SetSubtype signals 315 once.
    GADoc& ga = doc.GetGADoc();
    // The order matters, since the steps work on one intent and build on each other. Condition,
    // registry and profile reference are set before they are removed, while the identifier and
    // Info are set and left in place. The reads after the loop rely on that final state.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"condition", [&] { intent->SetOutputCondition(GString("Coated")); }},
        {"remove condition", [&] { intent->RemoveOutputCondition(); }},
        {"identifier", [&] { intent->SetOutputConditionIdentifier(GString("FOGRA51")); }},
        {"registry", [&] { intent->SetRegistryName(GString("http://r.example")); }},
        {"remove registry", [&] { intent->RemoveRegistryName(); }},
        {"info", [&] { intent->SetInfo(GString("PSO Coated v3")); }},
        {"profile", [&] { intent->SetDestOutputProfile(GANumber(ga, kGADirect, 3)); }},
        {"null profile", [&] { intent->SetDestOutputProfile(GAObject()); }},
        {"remove profile", [&] { intent->RemoveDestOutputProfile(); }},
        {"profile ref", [&] { intent->SetDestOutputProfileRef(GADict(ga, kGADirect)); }},
        {"remove profile ref", [&] { intent->RemoveDestOutputProfileRef(); }},
        {"remove hints", [&] { intent->RemoveMixingHints(); }},
        {"remove spectral", [&] { intent->RemoveSpectralData(); }},
    };
    for (const auto& [name, write] : writes) {
        write();
        // Comparing the whole map also catches a stray 316 or 320 and a signal sent twice.
        EXPECT_EQ(signals.Take(), (std::map<int32_t, int>{{315, 1}})) << name;
    }
    intent->SetSubtype(GBuffer("ISO_PDFE1"));
    EXPECT_TRUE(signals.Take().empty()) << "SetSubtype sends nothing";
    GBuffer subtype;
    EXPECT_TRUE(intent->GetSubtype(subtype));
    EXPECT_EQ(subtype, GBuffer("ISO_PDFE1"));
    EXPECT_TRUE(intent->GetInfo(text));
    EXPECT_EQ(text, GString("PSO Coated v3"));
    // The profile was set, set to null and then removed; hints and registry name were removed as
    // well. What is gone reads as false or as an empty optional.
    EXPECT_FALSE(intent->HasDestOutputProfile());
    EXPECT_FALSE(intent->HasMixingHints());
    EXPECT_FALSE(intent->GetMixingHints().has_value());
    EXPECT_FALSE(intent->GetRegistryName(text));
}

TEST_F(GOOutputIntentTest, DocumentEditsCopyTheSharedArrayAndLeaveItUnchanged) {
    const std::string source = Write("shared.pdf", SharedIntentsPdf());
    const std::string saved = folder.Native("edited.pdf");
    {
        GODocument doc{filetest::P(source)};
        IntentSignals signals;
        // Element 0 is resolved to its dictionary, which is the key under which the document finds
        // the intent. The pointer is kept to show at the end that the edits did not replace it.
        GOOutputIntent* first =
            doc.OutputIntents().Get(doc.GetGADoc().GetRoot().GetArray("OutputIntents").Get(0));
        ASSERT_NE(first, nullptr);
        GOOutputIntent* added = doc.OutputIntents().Add();
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(added->GetDict().IsIndirect());
        EXPECT_EQ(doc.OutputIntents().GetCount(), 4);
        EXPECT_EQ(doc.OutputIntents().Get(added->GetDict()), added);
        // The same intent at its own index stays valid and cached.
        doc.OutputIntents().Set(3, std::unique_ptr<GOOutputIntent>(added));
        EXPECT_EQ(doc.OutputIntents().Get(added->GetDict()), added);
        // Replacing the number at 2; then one two past the end.
        doc.OutputIntents().Set(2, std::make_unique<GOOutputIntent>(GADict(doc.GetGADoc(), kGAIndirect)));
        doc.OutputIntents().Append(std::make_unique<GOOutputIntent>(GADict(doc.GetGADoc(), kGAIndirect)));
        // Before this call there are five elements. Writing to index 7 fills 5 and 6 with null, so
        // the count becomes 8.
        doc.OutputIntents().Set(7, std::make_unique<GOOutputIntent>(GADict(doc.GetGADoc(), kGAIndirect)));
        EXPECT_EQ(doc.OutputIntents().GetCount(), 8);
        EXPECT_EQ(doc.GetGADoc().GetRoot().GetArray("OutputIntents").Get(6).GetType(), kGANullType);
        EXPECT_TRUE(signals.Take().empty()) << "add, set and append send nothing";
        // Drops the null that came with the file. What follows moves down by one, leaving four
        // references, two nulls and one last reference.
        doc.OutputIntents().Remove(1);
        EXPECT_EQ(signals.Take(), (std::map<int32_t, int>{{316, 1}}));
        doc.OutputIntents().Remove(40);
        EXPECT_TRUE(signals.Take().empty()) << "outside the list: nothing";
        EXPECT_EQ(doc.OutputIntents().Get(doc.GetGADoc().GetRoot().GetArray("OutputIntents").Get(0)), first);
        doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    }
    // Without the tools the test ends here, and only the checks in memory have run. The document
    // is already closed at this point.
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return;
    const auto [catalog, page] = QpdfIntents(saved);
    // The catalog now has its own array written in place, with the seven elements left after the
    // removal.
    EXPECT_EQ(catalog, R"(direct ["R", "R", "R", "R", null, null, "R"])");
    EXPECT_EQ(page, R"(shared ["R", null, 7])") << "the shared array is unchanged";
}

TEST_F(GOOutputIntentTest, PageEditsCopyTheArrayTheCatalogShares) {
    const std::string source = Write("shared.pdf", SharedIntentsPdf());
    const std::string saved = folder.Native("page.pdf");
    {
        GODocument doc{filetest::P(source)};
        IntentSignals signals;
        GRef<GOPage> page = doc.GetPage(0);
        EXPECT_EQ(page->GetOutputIntentCount(), 3);
        EXPECT_EQ(page->CountOutputIntents(GBuffer("GTS_PDFX")), 1);
        // The new intent goes to index 3, behind the three elements that the page shares with the
        // catalog.
        GOOutputIntent* added = page->AddOutputIntent();
        ASSERT_NE(added, nullptr);
        GString text;
        EXPECT_FALSE(added->GetOutputCondition(text));
        // Putting the intent back at its own index must neither delete nor replace it, so the
        // lookup after this still returns the same pointer.
        page->SetOutputIntent(3, added);
        EXPECT_EQ(page->GetOutputIntent(added->GetDict()), added);
        EXPECT_TRUE(signals.Take().empty());
        // Removing the number turns [R, null, 7, R] into [R, null, R]. Page edits report through
        // 320, with the page as the argument.
        page->RemoveOutputIntent(2);
        EXPECT_EQ(signals.Take(), (std::map<int32_t, int>{{320, 1}}));
        // Only indices 0 to 2 are left, so 3 is outside the list and the call sends nothing.
        page->RemoveOutputIntent(3);
        EXPECT_TRUE(signals.Take().empty());
        doc.Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    }
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return;
    const auto [catalog, page] = QpdfIntents(saved);
    // This time the roles are swapped: the catalog still refers to the old array and the page has
    // its own copy.
    EXPECT_EQ(catalog, R"(shared ["R", null, 7])");
    EXPECT_EQ(page, R"(direct ["R", null, "R"])");
}

TEST_F(GOOutputIntentTest, WithoutOutputIntentsAddMakesADirectArray) {
    GODocument doc;
    IntentSignals signals;
    EXPECT_EQ(doc.OutputIntents().GetCount(), 0);
    GArray<GOOutputIntent*> list;
    doc.OutputIntents().GetAll(list);
    EXPECT_EQ(list.GetCount(), 0);
    // The first Add has to create the array. It is stored directly in the catalog, while the
    // intent's dictionary is indirect and starts with Type as its only entry.
    GOOutputIntent* added = doc.OutputIntents().Add();
    const GAObject array = doc.GetGADoc().GetRoot().Get("OutputIntents");
    ASSERT_EQ(array.GetType(), kGAArrayType);
    EXPECT_FALSE(array.IsIndirect());
    const GADict dict = added->GetDict();
    EXPECT_TRUE(dict.IsIndirect());
    EXPECT_EQ(dict.GetCount(), 1);
    EXPECT_EQ(dict.GetName("Type").GetBytes(), GBuffer("OutputIntent"));
    EXPECT_TRUE(doc.OutputIntents().RemoveAll());
    // The second call finds nothing to remove and returns false. The single 316 checked next
    // therefore belongs to the first call, and Add contributed none.
    EXPECT_FALSE(doc.OutputIntents().RemoveAll());
    EXPECT_EQ(signals.Take(), (std::map<int32_t, int>{{316, 1}}));

    // The page part repeats the same steps on a page that has no intents of its own, with 320 in
    // place of 316.
    doc.InsertNewPage(0, GRect(0, 0, 10, 10));
    GRef<GOPage> page = doc.GetPage(0);
    page->AddOutputIntent();
    EXPECT_EQ(page->GetOutputIntentCount(), 1);
    EXPECT_FALSE(page->GetDict().Get("OutputIntents").IsIndirect());
    EXPECT_TRUE(page->RemoveOutputIntents());
    EXPECT_FALSE(page->RemoveOutputIntents());
    EXPECT_EQ(signals.Take(), (std::map<int32_t, int>{{320, 1}}));
}

TEST_F(GOOutputIntentTest, EditsAskTheModifyRight) {
    const std::string restricted =
        QpdfFixture("restricted.pdf", SharedIntentsPdf(), "--encrypt \"\" owner 256 --modify=none --");
    // Without the fixture there is no restricted file to open, so the test ends here.
    if (restricted.empty()) return;
    GODocument doc{filetest::P(restricted)};
    GRef<GOPage> page = doc.GetPage(0);
    IntentSignals signals;
    // Covers adding, replacing, appending and removing on the document or the page. Only the
    // permission code is accepted, so an edit that fails for another reason is reported under its
    // name.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"add", [&] { doc.OutputIntents().Add(); }},
        {"set",
         [&] {
             doc.OutputIntents().Set(0, std::make_unique<GOOutputIntent>(GADict(doc.GetGADoc(), kGADirect)));
         }},
        {"remove", [&] { doc.OutputIntents().Remove(0); }},
        {"remove all", [&] { doc.OutputIntents().RemoveAll(); }},
        {"page add", [&] { page->AddOutputIntent(); }},
        {"page append",
         [&] { page->AppendOutputIntent(new GOOutputIntent(GADict(doc.GetGADoc(), kGADirect))); }},
        {"page remove", [&] { page->RemoveOutputIntent(0); }},
        {"page remove all", [&] { page->RemoveOutputIntents(); }},
    };
    for (const auto& [name, edit] : edits)
        EXPECT_EQ(testsupport::CodeOf(edit), GOExceptionCode::kNoModifyPermission) << name;
    // The file started with three elements on both sides, so equal counts show that no refused
    // edit was carried out halfway.
    EXPECT_EQ(doc.OutputIntents().GetCount(), 3);
    EXPECT_EQ(page->GetOutputIntentCount(), 3);
    EXPECT_TRUE(signals.Take().empty());
}

TEST_F(GOOutputIntentTest, MixingHintsAccessors) {
    GODocument doc;
    GADoc& ga = doc.GetGADoc();
    // Builds a direct array of names. The word "number" as extra appends a 5, which makes one
    // array of mixed types.
    auto names = [&](std::vector<std::string> list, const std::string& extra) {
        GAArray array(ga, kGADirect);
        for (const std::string& n : list) array.Append(GAName(ga, GBuffer(n.c_str()), kGADirect));
        if (extra == "number") array.Append(GANumber(ga, kGADirect, 5));
        return array;
    };
    // An order without a value means that no list can be read, which differs from a list that is
    // present but empty.
    struct Case {
        const char* name;
        std::function<void(GADict&)> fill;
        std::optional<std::vector<std::string>> order;
        bool solidities;
        bool dotGain;
    };
    // One element that is not a name discards the whole printing order instead of being skipped,
    // while an empty array is a valid empty list. Solidities and DotGain count only as
    // dictionaries, whether direct or indirect; an array or a number reads as absent.
    const std::vector<Case> cases = {
        {"none", [](GADict&) {}, std::nullopt, false, false},
        {"names",
         [&](GADict& d) {
             d.Put("PrintingOrder", names({"Cyan", "Magenta"}, ""));
         },
         std::vector<std::string>{"Cyan", "Magenta"}, false, false},
        {"a number among names",
         [&](GADict& d) {
             d.Put("PrintingOrder", names({"Cyan", "Magenta"}, "number"));
         },
         std::nullopt, false, false},
        {"empty", [&](GADict& d) { d.Put("PrintingOrder", names({}, "")); }, std::vector<std::string>{},
         false, false},
        {"no array", [&](GADict& d) { d.Put("PrintingOrder", GAName(ga, GBuffer("Cyan"), kGADirect)); },
         std::nullopt, false, false},
        {"dictionaries",
         [&](GADict& d) {
             d.Put("Solidities", GADict(ga, kGADirect));
             d.Put("DotGain", GADict(ga, kGAIndirect));
         },
         std::nullopt, true, true},
        {"solidities as an array",
         [&](GADict& d) {
             d.Put("Solidities", GAArray(ga, kGADirect));
             d.Put("DotGain", GANumber(ga, kGADirect, 1));
         },
         std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADict hints(ga, kGADirect);
        c.fill(hints);
        const std::optional<GArray<GBuffer>> order = GOMixingHints::GetPrintingOrder(hints);
        // Stops the case when only one side has a list, so c.order is dereferenced below only when
        // it holds one.
        ASSERT_EQ(order.has_value(), c.order.has_value());
        if (order) {
            std::vector<std::string> got;
            for (int32_t i = 0; i < order->GetCount(); ++i)
                got.emplace_back(reinterpret_cast<const char*>((*order)[i].GetData()),
                                 (*order)[i].GetLength());
            EXPECT_EQ(got, *c.order);
        }
        EXPECT_EQ(GOMixingHints::GetSolidities(hints).has_value(), c.solidities);
        EXPECT_EQ(GOMixingHints::GetDotGain(hints).has_value(), c.dotGain);
    }
    GADict hints(ga, kGADirect);
    // A number stands in the entry first, so the setter has to replace a value of another type,
    // even when the new list is empty.
    hints.Put("PrintingOrder", GANumber(ga, kGADirect, 1));
    GArray<GBuffer> order;
    GOMixingHints::SetPrintingOrder(hints, order);
    ASSERT_EQ(hints.Get("PrintingOrder").GetType(), kGAArrayType);
    EXPECT_EQ(hints.GetArray("PrintingOrder").GetCount(), 0) << "an empty list stores an empty array";
    order.Append(GBuffer("Black"));
    order.Append(GBuffer("Spot 1"));
    GOMixingHints::SetPrintingOrder(hints, order);
    const GAArray stored = hints.GetArray("PrintingOrder");
    ASSERT_EQ(stored.GetCount(), 2);
    EXPECT_FALSE(stored.IsIndirect());
    // The elements are stored as names, and the space in "Spot 1" stays a plain byte of the name.
    EXPECT_EQ(stored.GetName(1).GetBytes(), GBuffer("Spot 1"));
}
