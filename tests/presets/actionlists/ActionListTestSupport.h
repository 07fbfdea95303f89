#pragma once

// The fixture of the action-list tests: the PDF engine started, the
// temporary folder a private one that must end empty, and python3 as the
// independent writer of hand-made files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FileTestSupport.h"
#include "support/PdfDocTestSupport.h"
#include "support/ToolTestSupport.h"

namespace actiontest {

// Runs a python3 script (given as its text); its standard output, or false
// when python3 is missing or the script failed.
inline bool RunPython(const std::string& script, std::string& out, const filetest::TempFolder& folder) {
    if (!tooltest::RequireTool("python3")) return false;
    const std::string file = folder.Native("script.py");
    filetest::WriteFile(file, script);
    return tooltest::RunTool("python3 '" + file + "' 2>&1", out);
}

// The python3 helper that writes a PDF file from object bodies with a
// correct cross-reference table: write_pdf(path, [body1, body2, ...],
// version, trailer_extra); object 1 is the catalog. Bodies are bytes.
inline const char* PythonPdfWriter() {
    return R"PY(
def write_pdf(path, bodies, version="1.7", trailer_extra=b""):
    out = bytearray(b"%PDF-" + version.encode() + b"\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(bodies):
        offsets.append(len(out))
        out += str(i + 1).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 " + str(len(bodies) + 1).encode() + b"\n0000000000 65535 f \n"
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<< /Size " + str(len(bodies) + 1).encode() + b" /Root 1 0 R " + trailer_extra
    out += b" >>\nstartxref\n" + str(xref).encode() + b"\n%%EOF\n"
    open(path, "wb").write(bytes(out))

def stream(data, extra=b""):
    return b"<< /Length " + str(len(data)).encode() + b" " + extra + b" >>\nstream\n" + data + b"\nendstream"
)PY";
}

// python3: action_list_file(path, ...) writes an action-list file of two
// 500 x 500 pages whose one list has the given parts (bytes of PDF syntax);
// extra_objects are appended as objects 9, 10, ... (bodies).
inline const char* PythonActionListWriter() {
    return R"PY(
def action_list_file(path, type=b"/ActionList", creator=b"/Quenlor", version=b"1",
                     info=b"/Name (A list) /Author (Ann) /Company (Co) /Description (Text) /LastChanged (D:20240101120000Z)",
                     data=b"[<< /1 (one) >>]", extra=b"", database=b"[7 0 R]", pdf_version="1.4",
                     extra_objects=()):
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R /VQTR:Orvanta 5 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] >>",
        b"<< /Quenlor 6 0 R >>",
        b"<< /NextIDWithinDatabase 1 /ActionListDatabase " + database + b" >>",
        b"<< /Type " + type + b" /Creator " + creator + b" /Version " + version +
        b" /IDWithinDatabase 0 /Info 8 0 R /Data " + data + b" " + extra + b" >>",
        b"<< " + info + b" >>",
    ] + list(extra_objects)
    write_pdf(path, bodies, pdf_version)
)PY";
}

// Runs of blanks made one, as tools align their columns.
inline std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

class ActionListTest : public PdfDocTest {
protected:
    explicit ActionListTest(const char* prefix) : PdfDocTest(prefix) {}

    // The output of a qpdf command line (arguments after "qpdf"), with its
    // exit status appended as "exit N".
    std::string Qpdf(const std::string& arguments) {
        return tooltest::RunCommand("qpdf " + arguments + " 2>&1; echo \"exit $?\"");
    }
    // Writes a file with python3 from a script that may call write_pdf,
    // stream and action_list_file; false when python3 is missing or fails
    // (a failure under CI).
    bool Python(const std::string& script) {
        std::string out;
        const bool ok =
            RunPython(std::string(PythonPdfWriter()) + PythonActionListWriter() + script, out, folder);
        if (!ok && tooltest::OraclesRequired()) ADD_FAILURE() << "python3 failed: " << out;
        return ok;
    }
    // qpdf --check passes without warnings.
    bool QpdfChecks(const std::string& path) {
        const std::string out = Qpdf("--check '" + path + "'");
        return out.find("No syntax or stream encoding errors") != std::string::npos &&
               out.find("exit 0") != std::string::npos;
    }
};

}  // namespace actiontest
