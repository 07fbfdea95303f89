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

class ActionListTest : public PdfDocTest {
protected:
    explicit ActionListTest(const char* prefix) : PdfDocTest(prefix) {}

    // The output of a qpdf command line (arguments after "qpdf"), with its
    // exit status appended as "exit N".
    std::string Qpdf(const std::string& arguments) {
        return tooltest::RunCommand("qpdf " + arguments + " 2>&1; echo \"exit $?\"");
    }
    // qpdf --check passes without warnings.
    bool QpdfChecks(const std::string& path) {
        const std::string out = Qpdf("--check '" + path + "'");
        return out.find("No syntax or stream encoding errors") != std::string::npos &&
               out.find("exit 0") != std::string::npos;
    }
};

}  // namespace actiontest
