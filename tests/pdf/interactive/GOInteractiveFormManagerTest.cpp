#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GADocSignals.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/interactive/GOCachedFieldDict.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/interactive/GOTextField.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"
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
    const int b = a + 1, c = a + 2, d = a + 3, dw = a + 4, s = a + 5;
    pdf.Add("<< /T (a) /Kids [" + FormPdf::Ref(b) + " " + FormPdf::Ref(s) + "] >>");
    pdf.Add("<< /T (b) /FT /Tx /Parent " + FormPdf::Ref(a) + " /Kids [" + FormPdf::Ref(c) + " " +
            FormPdf::Ref(d) + "] >>");
    pdf.Add("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P 4 0 R /T (c) /Parent " + FormPdf::Ref(b) +
            " >>");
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
        if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("python3")) return "";
        const std::string script = folder.Native("acroform.py");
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
            EXPECT_EQ(Describe(fields), row.expected);
            const std::string qpdf = QpdfDescribe(path);
            if (!qpdf.empty()) {
                EXPECT_EQ(Describe(fields), qpdf);
            }
        }
    }
}

}  // namespace
