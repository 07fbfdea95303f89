/*
 * The tests check how the interactive form manager finds, creates, removes and keeps track of form
 * fields. Forms come either from FormPdf, whose text is written to a file and opened as a GADoc,
 * or from CreateField calls on a new document. Each test gets its manager from the object factory,
 * and most trees are compared as the sorted lines that Describe makes of a field list. Some checks
 * go past the manager and read the dictionaries themselves, so that the manager's view and the
 * document's content are tested separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "base/io/GEncoding.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOCachedFieldDict.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/interactive/GOTextField.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

using FieldList = GArray<GRef<GOInteractiveFormField>>;

std::string Utf8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

std::string TypeOf(const GOInteractiveFormField& field) {
    return std::string(field.GetType().GetData(), static_cast<size_t>(field.GetType().GetLength()));
}

// The flat form: four roots, each merged with its widget.
std::string FlatForm() {
    FormPdf pdf;
    const char* rows[][2] = {{"name", "Tx"}, {"agree", "Btn"}, {"pick", "Ch"}, {"sig", "Sig"}};
    for (const auto& row : rows) {
        // Add returns the number of the new object. It goes to both Root and Widget because here
        // one dictionary is the field and its widget at once.
        const int n =
            pdf.Add(std::string("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P 4 0 R /T (") + row[0] +
                    ") /FT /" + row[1] + " >>");
        pdf.Root(n);
        pdf.Widget(n);
    }
    return pdf.Build();
}

// Three levels: a (no type) > b (Tx) > c (merged widget) and d (with a
// widget kid); a > s, a signature field merged with its widget.
std::string NestedForm() {
    FormPdf pdf;
    const int a = pdf.Next();
    // A dictionary can name objects that are added after it, so the numbers are worked out ahead
    // from Next. This holds only while the Add calls below keep the order a, b, c, d, dw, s: if a
    // is 10, then b is 11, c 12, d 13, dw 14 and s 15. Moving or inserting an Add shifts the
    // references.
    const int b = a + 1, c = a + 2, d = a + 3, dw = a + 4, s = a + 5;
    pdf.Add("<< /T (a) /Kids [" + FormPdf::Ref(b) + " " + FormPdf::Ref(s) + "] >>");
    pdf.Add("<< /T (b) /FT /Tx /Parent " + FormPdf::Ref(a) + " /Kids [" + FormPdf::Ref(c) + " " +
            FormPdf::Ref(d) + "] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P 4 0 R /T (c) /Parent " + FormPdf::Ref(b) +
            " >>");
    // d has neither a type nor widget entries of its own: it takes Tx from b, and its only kid,
    // having no T, is a widget and not a field. So d counts as terminal although it has Kids.
    pdf.Add("<< /T (d) /Parent " + FormPdf::Ref(b) + " /Kids [" + FormPdf::Ref(dw) + "] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Rect [0 20 10 30] /P 4 0 R /Parent " + FormPdf::Ref(d) +
            " >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Rect [0 40 10 50] /P 4 0 R /T (s) /FT /Sig /Parent " +
            FormPdf::Ref(a) + " >>");
    pdf.Root(a);
    pdf.Widget(c);
    pdf.Widget(dw);
    pdf.Widget(s);
    return pdf.Build();
}

// One radio group whose two kids are plain widgets.
std::string MergedWidgetForm() {
    FormPdf pdf;
    const int r = pdf.Next();
    pdf.Add("<< /T (r) /FT /Btn /Ff 49152 /Kids [" + FormPdf::Ref(r + 1) + " " + FormPdf::Ref(r + 2) +
            "] >>");
    for (int i = 1; i <= 2; ++i) {
        // Kid i is object r + i and lies at its own height: i = 1 gives [0 20 10 30] and i = 2
        // gives [0 40 10 50]. The field "other" added after the loop is therefore r + 3.
        pdf.Add("<< /Type /Annot /Subtype /Widget /Rect [0 " + std::to_string(20 * i) + " 10 " +
                std::to_string(20 * i + 10) + "] /P 4 0 R /Parent " + FormPdf::Ref(r) + " >>");
        pdf.Widget(r + i);
    }
    pdf.Root(r);
    pdf.Add("<< /T (other) /FT /Tx /Type /Annot /Subtype /Widget /Rect [0 0 5 5] /P 4 0 R >>");
    pdf.Root(r + 3);
    pdf.Widget(r + 3);
    return pdf.Build();
}

class FormManagerTest : public PdfDocTest {
protected:
    FormManagerTest() : PdfDocTest("formmgr") {}

    GADoc Open(const std::string& name, const std::string& text) {
        return GADoc(filetest::P(Write(name, text)));
    }
    static GOInteractiveFormManager& Manager(const GADoc& doc) {
        return *GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc);
    }
    // "T name type" for terminal fields, "N name" for the others, sorted.
    static std::string Describe(const FieldList& fields) {
        // Sorting makes the result independent of the order in which the manager lists the fields,
        // so a test that cares about order has to look at the list itself.
        std::vector<std::string> lines;
        for (int32_t i = 0; i < fields.GetCount(); ++i) {
            const GOInteractiveFormField& field = *fields[i];
            lines.push_back(field.IsTerminal() ? "T " + Utf8(field.GetFullName()) + " " + TypeOf(field)
                                               : "N " + Utf8(field.GetFullName()));
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }
    // The same lines from qpdf: its entries are the terminal fields (one per
    // widget), and the prefixes of their full names the fields above them.
    std::string QpdfDescribe(const std::string& path) {
        // An empty result means that a tool is missing, and the caller then leaves out the
        // comparison. A run that fails still returns at least the final newline, so it is compared
        // and not passed over.
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
        const std::string script = folder.Native("acroform.py");
        // The set folds the entries of several widgets into one line, as for the two kids of the
        // radio group. The slice [1:] takes the slash off a type such as /Tx, and the inner loop
        // turns a.b.c into the lines "N a" and "N a.b".
        filetest::WriteFile(script,
                            "import json, sys\n"
                            "form = json.load(sys.stdin)['acroform']\n"
                            "lines = set()\n"
                            "for f in form['fields']:\n"
                            "    name = f['fullname']\n"
                            "    lines.add('T %s %s' % (name, f['fieldtype'][1:]))\n"
                            "    parts = name.split('.')\n"
                            "    for i in range(1, len(parts)):\n"
                            "        lines.add('N ' + '.'.join(parts[:i]))\n"
                            "print(''.join(l + '\\n' for l in sorted(lines)), end='')\n");
        // The script already ends each line with a newline, and one more is added after the
        // command's output. The text can equal that of Describe only if RunCommand drops the final
        // newline. Errors of the script are sent into the same text and so show up in the
        // mismatch.
        return tooltest::RunCommand("qpdf --json=2 --json-key=acroform '" + path + "' | python3 '" + script +
                                    "' 2>&1") +
               "\n";
    }
};

TEST_F(FormManagerTest, FieldTreesAgreeWithQpdf) {
    struct Row {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Row rows[] = {
        {"flat.pdf", FlatForm(), "T agree Btn\nT name Tx\nT pick Ch\nT sig Sig\n"},
        {"nested.pdf", NestedForm(), "N a\nN a.b\nT a.b.c Tx\nT a.b.d Tx\nT a.s Sig\n"},
        {"merged.pdf", MergedWidgetForm(), "T other Tx\nT r Btn\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = Write(row.name, row.text);
        {
            GADoc doc(filetest::P(path));
            FieldList fields;
            Manager(doc).GetFields(fields);
            // The fixed text is checked first, so the test keeps its meaning on a machine without
            // qpdf.
            EXPECT_EQ(Describe(fields), row.expected);
            const std::string qpdf = QpdfDescribe(path);
            if (!qpdf.empty()) {
                EXPECT_EQ(Describe(fields), qpdf);
            }
        }
    }
}

// The dictionaries of Fields, as their T texts.
std::string RootNames(const GADoc& doc) {
    GAArray roots;
    if (!GOGetFormFieldsArray(doc, roots)) return "none";
    std::string out;
    for (int32_t i = 0; i < roots.GetCount(); ++i) {
        GString name;
        roots.GetDict(i).GetString(GName("T")).GetText(name);
        out += (i ? " " : "") + Utf8(name);
    }
    return out;
}

int32_t KidCount(const GADict& dict) {
    const GAObject kids = dict.Get(GName("Kids"));
    // -1 stands for a missing Kids, which keeps it apart from an array of length 0.
    return kids.GetType() == kGAArrayType ? GAArray(kids).GetCount() : -1;
}

TEST_F(FormManagerTest, CreatedChildrenStayOutOfFields) {
    GADoc doc;
    doc.Open();
    GOInteractiveFormManager& manager = Manager(doc);
    // A null parent makes a root field, listed in Fields; the calls below pass a parent and are
    // listed in its Kids instead.
    GRef<GOInteractiveFormField> root = manager.CreateField(GBuffer("Tx"), GString("root"), nullptr);
    ASSERT_TRUE(root);
    // Having no Kids does not make a field terminal: a new field has no widget merged into it
    // either.
    EXPECT_FALSE(root->IsTerminal());
    GRef<GOInteractiveFormField> first = manager.CreateField(GBuffer(), GString("first"), root.Get());
    GRef<GOInteractiveFormField> second = manager.CreateField(GBuffer(), GString("second"), root.Get());
    ASSERT_TRUE(first && second);
    GRef<GOInteractiveFormField> deep = manager.CreateField(GBuffer("Sig"), GString("deep"), first.Get());
    ASSERT_TRUE(deep);
    // Merged with a widget, a field without Kids is terminal.
    deep->GetDict().Put(GName("Subtype"), GAName(doc, GBuffer("Widget"), kGADirect));
    // An empty type takes the parent's.
    EXPECT_NE(dynamic_cast<GOTextField*>(first.Get()), nullptr);
    EXPECT_EQ(RootNames(doc), "root");
    EXPECT_EQ(KidCount(root->GetDict()), 2);
    EXPECT_TRUE(first->GetDict().GetDict(GName("Parent")).IsSame(root->GetDict()));
    EXPECT_EQ(Utf8(deep->GetFullName()), "root.first.deep");
    // Creating the Sig field deep set the flag, although it sits two levels below the root.
    EXPECT_EQ(GOGetSigFlags(doc), 1);

    FieldList fields;
    manager.GetFields(fields);
    EXPECT_EQ(Describe(fields), "N root\nN root.first\nN root.second\nT root.first.deep Sig\n");
    manager.FindFields(GBuffer("Sig"), GOInteractiveFormManager::kTerminalFields, fields);
    ASSERT_EQ(fields.GetCount(), 1);
    EXPECT_EQ(fields[0], deep);
    // The list still holds deep from the call before, so a count of 0 also shows that FindFields
    // replaces the content of the list and does not append to it.
    manager.FindFields(GBuffer("Tx"), 3, fields);
    EXPECT_EQ(fields.GetCount(), 0);
    EXPECT_EQ(manager.FindFieldByName(GBuffer("root.second")), second);
    EXPECT_EQ(manager.FindField(GString("root.first.deep"), GBuffer("Sig")), deep);
    // The name fits but the type does not, and both have to match.
    EXPECT_FALSE(manager.FindField(GString("root.first.deep"), GBuffer("Tx")));
    // A field whose kids are widgets only is terminal and takes no child.
    GADict widget(doc, kGAIndirect);
    widget.Put(GName("Subtype"), GAName(doc, GBuffer("Widget"), kGADirect));
    // The array is put in place first and then fetched from the dictionary again, so the widget is
    // appended to the array that second really holds. The widget has no T, which leaves second
    // without kid fields.
    second->GetDict().Put(GName("Kids"), GAArray(doc, kGADirect));
    second->GetDict().GetArray(GName("Kids")).Append(widget);
    EXPECT_TRUE(second->IsTerminal());
    EXPECT_FALSE(manager.CreateField(GBuffer("Tx"), GString("no"), second.Get()));
    // The refused call left nothing behind: the one kid is still the widget.
    EXPECT_EQ(KidCount(second->GetDict()), 1);
    // Widgets have no field; kid fields are the ones already made.
    EXPECT_FALSE(manager.GetField(widget));
    EXPECT_EQ(manager.GetField(deep->GetDict()), deep);

    // Removing a subtree: Fields keeps its other roots, the parent loses a
    // Kids left empty.
    GRef<GOInteractiveFormField> other = manager.CreateField(GBuffer("Ch"), GString("other"), nullptr);
    // deep was the only kid of first, so the Kids entry goes altogether and KidCount gives -1, not
    // 0.
    manager.RemoveField(deep->GetDict());
    EXPECT_EQ(KidCount(first->GetDict()), -1);
    // The reference in deep keeps the field object and its dictionary usable for this question,
    // yet the manager no longer knows it.
    EXPECT_FALSE(manager.FindFieldByDict(deep->GetDict()));
    manager.RemoveField(root->GetDict());
    EXPECT_EQ(RootNames(doc), "other");
    manager.GetFields(fields);
    // first and second went with their root, though only the root was named in the call.
    EXPECT_EQ(Describe(fields), "N other\n");
    doc.Close();
}

TEST_F(FormManagerTest, TextFieldsGetTheirDefaultsAndFont) {
    GADoc doc;
    doc.Open();
    GRef<GOInteractiveFormField> field = Manager(doc).CreateField(GBuffer("Tx"), GString("t"), nullptr);
    ASSERT_NE(dynamic_cast<GOTextField*>(field.Get()), nullptr);
    const GADict dict = field->GetDict();
    // The default appearance names the font Helv, so it is of use only together with the entry of
    // that name in the form's resources, checked next.
    EXPECT_EQ(dict.GetString(GName("DA")).GetBytes(), GBuffer("/Helv 0 Tf 0 g"));
    EXPECT_EQ(dict.GetString(GName("V")).GetBytes().GetLength(), 0);
    const GADict helv = doc.GetRoot()
                            .GetDict(GName("AcroForm"))
                            .GetDict(GName("DR"))
                            .GetDict(GName("Font"))
                            .GetDict(GName("Helv"));
    EXPECT_TRUE(helv.GetName(GName("BaseFont")) == "Helvetica");
    EXPECT_TRUE(helv.GetName(GName("Encoding")) == "WinAnsiEncoding");
    EXPECT_TRUE(helv.GetName(GName("Subtype")) == "Type1");
    // A Helv already there stays.
    helv.GetImp();
    // Copying a GADict copies a handle, not the content: the Put through mine changes the font in
    // the document, which the lookup from the root below confirms by reading "Mine".
    GADict mine = helv;
    mine.Put(GName("BaseFont"), GAName(doc, GBuffer("Mine"), kGADirect));
    Manager(doc).CreateField(GBuffer("Tx"), GString("u"), nullptr);
    EXPECT_TRUE(doc.GetRoot()
                    .GetDict(GName("AcroForm"))
                    .GetDict(GName("DR"))
                    .GetDict(GName("Font"))
                    .GetDict(GName("Helv"))
                    .GetName(GName("BaseFont")) == "Mine");
    // The cast is unchecked here and relies on the dynamic_cast test at the top.
    static_cast<GOTextField*>(field.Get())->SetValue(GString("hello"));
    GString value;
    dict.GetString(GName("V")).GetText(value);
    EXPECT_EQ(Utf8(value), "hello");
    doc.Close();
}

TEST_F(FormManagerTest, SignatureFieldsSetTheFirstSigFlag) {
    GADoc doc;
    doc.Open();
    EXPECT_EQ(GOGetSigFlags(doc), 0);
    // Setting 2 beforehand shows that creating the field adds its bit and leaves the others: 2 | 1
    // is 3, where a plain assignment would give 1.
    GOSetSigFlags(doc, 2);
    GRef<GOSignatureField> field = Manager(doc).CreateSignatureField(GString("s"), nullptr);
    EXPECT_EQ(GOGetSigFlags(doc), 3);
    EXPECT_EQ(field->GetStatus(), GOSignatureField::kNotVerified);
    EXPECT_TRUE(GOIsRootFormField(field->GetDict()));
    // A kind set that shares an element with a class's kind marks the object as one of that class.
    // The second check makes sure that the set does not simply match every kind.
    EXPECT_FALSE((field->GetKindSet() & GOSignatureField::GetKind()).IsEmpty());
    EXPECT_TRUE((field->GetKindSet() & GOTextField::GetKind()).IsEmpty());
    doc.Close();
}

// A kid field's cache finds its dictionary again after each kind of save;
// a root's too, and a dictionary outside the tree is lost.
TEST_F(FormManagerTest, CachedFieldDictsLastAcrossSaves) {
    const std::string path = Write("nested.pdf", NestedForm());
    const struct {
        const char* name;
        int32_t flags;
    } saves[] = {{"incremental", GADocSaveParams::kIncremental}, {"full", 0}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        // The save below writes into this file, so it is restored for each round; otherwise the
        // full save would start from the result of the incremental one.
        filetest::WriteFile(path, NestedForm());
        GADoc doc(filetest::P(path));
        GOInteractiveFormManager& manager = Manager(doc);
        GRef<GOInteractiveFormField> c = manager.FindFieldByName(GBuffer("a.b.c"));
        GRef<GOInteractiveFormField> a = manager.FindFieldByName(GBuffer("a"));
        ASSERT_TRUE(c && a);
        GOCachedFieldDict loose(GADict(doc, kGAIndirect));
        // The value is set before the save and read after it, which shows that the dictionary
        // found again carries the changes and is not the earlier state of the file.
        c->GetDict().Put(GName("V"), GAString(doc, GBuffer("kept"), kGADirect));
        doc.Save(GADocSaveParams(save.flags));
        // The dictionary has to be asked for again after a save. The field object stays the same,
        // but a handle taken earlier is not what this test relies on.
        const GADict after = c->GetDict();
        ASSERT_TRUE(after.IsValid());
        EXPECT_EQ(after.GetString(GName("V")).GetBytes(), GBuffer("kept"));
        EXPECT_EQ(Utf8(c->GetFullName()), "a.b.c");
        // Walks down from the root by position: a, its first kid b, and b's first kid c. Ending at
        // the same dictionary shows that the caches of a and c agree on one tree.
        EXPECT_TRUE(
            a->GetDict().GetArray(GName("Kids")).GetDict(0).GetArray(GName("Kids")).GetDict(0).IsSame(after));
        EXPECT_FALSE(loose.GetDict().IsValid());
        // The manager knows the field by its new dictionary.
        EXPECT_EQ(manager.GetField(after), c);
        doc.Close();
    }
}

// Crafted trees: an empty Kids, a Kids cycle and a Parent cycle.
TEST_F(FormManagerTest, CyclesAndEmptyKidsList) {
    FormPdf pdf;
    // Numbers follow the order of the Add calls: e, then k as e + 1, k2 as e + 2, p1 as e + 3, p2
    // as e + 4 and ok as e + 5. Root(e + 5) is called before ok is added, so ok has to remain the
    // next object.
    const int e = pdf.Next();
    // e has an empty Kids: a terminal field merged with its widget.
    pdf.Add("<< /T (e) /FT /Tx /Kids [] /Type /Annot /Subtype /Widget /Rect [0 0 1 1] >>");
    // k > k2 > k again through Kids.
    pdf.Add("<< /T (k) /FT /Tx /Kids [" + FormPdf::Ref(e + 2) + "] >>");
    pdf.Add("<< /T (k2) /Parent " + FormPdf::Ref(e + 1) + " /Kids [" + FormPdf::Ref(e + 1) + "] >>");
    // p1 and p2 are each other's Parent and Kids, neither listed.
    pdf.Add("<< /T (p1) /FT /Tx /Parent " + FormPdf::Ref(e + 4) + " /Kids [" + FormPdf::Ref(e + 4) + "] >>");
    pdf.Add("<< /T (p2) /Parent " + FormPdf::Ref(e + 3) + " /Kids [" + FormPdf::Ref(e + 3) + "] >>");
    pdf.Root(e);
    pdf.Root(e + 1);
    pdf.Root(e + 5);
    pdf.Add("<< /T (ok) /FT /Btn >>");
    const GADoc doc = Open("crafted.pdf", pdf.Build());
    GOInteractiveFormManager& manager = Manager(doc);
    FieldList fields;
    manager.GetFields(fields);
    // k and k2 appear once each: the walk meets k again in the Kids of k2 and does not go round a
    // second time. ok has no Kids but no widget either, so it is listed as not terminal and
    // without a type.
    EXPECT_EQ(Describe(fields), "N k\nN k.k2\nN ok\nT e Tx\n");
    manager.FindFields(GBuffer("Tx"), GOInteractiveFormManager::kTerminalFields, fields);
    EXPECT_EQ(Describe(fields), "T e Tx\n");
    // Going up from p1 leads to p2 and back to p1 without reaching a listed root. The lookup has
    // to end in an exception, not in an endless climb.
    EXPECT_THROW(manager.GetField(doc.GetObject(e + 3)), GAExWrongObjectType);
    GADoc(doc).Close();
}

// Message 748 drops the removed field and its kids from the manager.
TEST_F(FormManagerTest, RemovedSignatureFieldIsDropped) {
    const GADoc doc = Open("nested.pdf", NestedForm());
    GOInteractiveFormManager& manager = Manager(doc);
    GRef<GOInteractiveFormField> b = manager.FindFieldByName(GBuffer("a.b"));
    GRef<GOInteractiveFormField> c = manager.FindFieldByName(GBuffer("a.b.c"));
    ASSERT_TRUE(b && c);
    // Only the message is sent; the dictionaries stay in the document. So the null results below
    // show that FindFieldByDict looks among the fields the manager holds and does not make a new
    // one for a dictionary that is still there.
    GASendDocMessage(GADocSignal::kDidRemoveSignatureField,
                     GADocDigSignatureMessage{doc, b->GetDict(), GAObject()});
    EXPECT_FALSE(manager.FindFieldByDict(b->GetDict()));
    EXPECT_FALSE(manager.FindFieldByDict(c->GetDict()));
    EXPECT_TRUE(manager.FindFieldByDict(manager.FindFieldByName(GBuffer("a"))->GetDict()));
    // Another document's message changes nothing.
    GRef<GOInteractiveFormField> s = manager.FindFieldByName(GBuffer("a.s"));
    GADoc other;
    other.Open();
    // The dictionary is one the manager knows, and only the document in the message differs, so
    // the document alone decides that the message is ignored.
    GASendDocMessage(GADocSignal::kDidRemoveSignatureField,
                     GADocDigSignatureMessage{other, s->GetDict(), GAObject()});
    EXPECT_EQ(manager.FindFieldByDict(s->GetDict()), s);
    other.Close();
    GADoc(doc).Close();
}

struct FieldVisitor : GOVDefault {
    using GOVDefault::Visit;
    // Counts the exceptions that reach it through either of two callbacks, so the test need not
    // know which of them a GAExWrongObjectType takes.
    struct Keep : GExceptionHandler {
        void OnException(GException&) override { ++caught; }
        void OnMemoryException(GMemoryException&) override {}
        void OnSimpleException(GSimpleException&) override { ++caught; }
        int caught = 0;
    } handler;
    void Visit(GOInteractiveFormField& field) override {
        // The name is stored before the throw, so the visit that fails is on record as well.
        names.push_back(Utf8(field.GetFullName()));
        if (names.size() == 2) throw GAExWrongObjectType();
    }
    // Both getters hand out pointers to members, so the visitor has to live through the Accept
    // calls that use it.
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GOProcessingStrategyDefault strategy;
    std::vector<std::string> names;
};

// Fields take visitors (their errors go to the handler) and copy
// themselves into new root fields.
TEST_F(FormManagerTest, FieldsTakeVisitorsAndCopyAsRoots) {
    const GADoc doc = Open("nested.pdf", NestedForm());
    GOInteractiveFormManager& manager = Manager(doc);
    FieldList fields;
    manager.GetFields(fields, GOInteractiveFormManager::kTerminalFields);
    FieldVisitor visitor;
    for (int32_t i = 0; i < fields.GetCount(); ++i) fields[i]->Accept(&visitor);
    // The list is not sorted here, so this also fixes the order: the kids of a.b come before a.s.
    // The third name shows that the exception of the second visit did not leave Accept.
    EXPECT_EQ(visitor.names, (std::vector<std::string>{"a.b.c", "a.b.d", "a.s"}));
    EXPECT_EQ(visitor.handler.caught, 1);

    GRef<GOInteractiveFormField> d = manager.FindFieldByName(GBuffer("a.b.d"));
    GOCloneStrategyShallow shallow;
    auto* copy = static_cast<GOInteractiveFormField*>(d->Clone(&shallow));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, d.Get());
    EXPECT_FALSE(copy->GetDict().IsSame(d->GetDict()));
    EXPECT_TRUE(GOIsRootFormField(copy->GetDict()));
    // The copy has no parent, so its full name shrinks from "a.b.d" to its own part, "d".
    EXPECT_EQ(Utf8(copy->GetFullName()), "d");
    // The manager gives back the very object that Clone returned, so the copy is registered under
    // its new dictionary.
    EXPECT_EQ(manager.GetField(copy->GetDict()).Get(), copy);
    GADoc(doc).Close();
}

// The factory keeps a document's manager, and with it the manager's
// reference to each field, across saves and drops it when the document is
// about to close.
TEST_F(FormManagerTest, TheFactoryKeepsTheManagerUntilTheDocumentCloses) {
    GADoc doc = Open("flat.pdf", FlatForm());
    GOInteractiveFormManager* manager = &Manager(doc);
    GRef<GOInteractiveFormField> name = manager->FindFieldByName(GBuffer("name"));
    ASSERT_TRUE(name);
    // One reference is the local variable and the other the manager's. After Close only the local
    // one remains, which is how the count shows that the manager is gone.
    EXPECT_EQ(name->GetRefCount(), 2);
    doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
    EXPECT_EQ(&Manager(doc), manager);
    EXPECT_EQ(name->GetRefCount(), 2);
    EXPECT_EQ(manager->FindFieldByName(GBuffer("name")), name);
    // The pointer in manager must not be used from here on, as the factory drops the manager
    // during this call.
    doc.Close();
    EXPECT_EQ(name->GetRefCount(), 1);
}

// A parent of many kids: each kid is found by its place, before and
// after a save, however it is asked for.
TEST_F(FormManagerTest, KidsOfAWideParentAreFoundByTheirPlace) {
    FormPdf pdf;
    const int root = pdf.Next();
    constexpr int kKids = 40;
    std::string kids;
    // Kid i is object root + i, which holds because the loop below adds the kids in the same order
    // directly after the parent.
    for (int i = 1; i <= kKids; ++i) kids += FormPdf::Ref(root + i) + " ";
    pdf.Add("<< /T (wide) /FT /Tx /Kids [" + kids + "] >>");
    for (int i = 1; i <= kKids; ++i) {
        pdf.Add("<< /T (k" + std::to_string(i) + ") /Parent " + FormPdf::Ref(root) +
                " /Type /Annot /Subtype /Widget /Rect [0 0 1 1] >>");
        pdf.Widget(root + i);
    }
    pdf.Root(root);
    GADoc doc = Open("wide.pdf", pdf.Build());
    GOInteractiveFormManager& manager = Manager(doc);
    std::vector<GRef<GOInteractiveFormField>> asked;
    // Asks for the last kid, then the first, then one in the middle, so no request follows from
    // the one before it. After the loop asked[2] is therefore k23.
    for (int i : {kKids, 1, 23}) {
        GRef<GOInteractiveFormField> kid = manager.GetField(doc.GetObject(root + i));
        ASSERT_TRUE(kid);
        EXPECT_EQ(Utf8(kid->GetFullName()), "wide.k" + std::to_string(i));
        asked.push_back(kid);
    }
    doc.Save(GADocSaveParams(0));
    EXPECT_EQ(Utf8(asked[2]->GetFullName()), "wide.k23");
    GString t;
    asked[2]->GetDict().GetString(GName("T")).GetText(t);
    EXPECT_EQ(Utf8(t), "k23");
    FieldList fields;
    manager.GetFields(fields, GOInteractiveFormManager::kTerminalFields);
    // The parent is not terminal, so the count is 40 and not 41.
    EXPECT_EQ(fields.GetCount(), kKids);
    doc.Close();
}

}  // namespace
