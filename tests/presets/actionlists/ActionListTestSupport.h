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

// python3: profile_file(path, ...) writes a profile file of one page whose
// private dictionary holds the profiles of profiles (key to the parts of
// one profile); extra_objects are appended as objects 6, 7, ...; and the
// RC4, lock digest and locked-file reader of the oracle.
inline const char* PythonProfileWriter() {
    return R"PY(
def profile_body(type=b"/JobProfile", creator=b"/Quenlor", version=b"3.00004",
                 info=b"/Name (A profile) /LastChanged (D:20240101120000Z)", data=b"<< >>", extra=b""):
    return (b"<< /Type " + type + b" /Creator " + creator + b" /Version " + version +
            b" /Info << " + info + b" >> /Data " + data + b" " + extra + b" >>")

def profile_file(path, profiles=None, pdf_version="1.4", extra_objects=()):
    if profiles is None:
        profiles = {b"JobProfile3": profile_body()}
    refs = b""
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R /VQTR:Orvanta 4 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] >>",
    ]
    n = 5
    entries = []
    for key, body in profiles.items():
        entries.append(b"/" + key + b" " + str(n).encode() + b" 0 R")
        n += 1
    bodies.append(b"<< " + b" ".join(entries) + b" >>")
    bodies += list(profiles.values()) + list(extra_objects)
    write_pdf(path, bodies, pdf_version)

def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)

import base64, hashlib, json, subprocess

def qpdf_objects(path):
    out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                          "--decode-level=all", path], capture_output=True, check=True).stdout
    return json.loads(out)["qpdf"][1]

def resolve(objects, v):
    while isinstance(v, str) and v.endswith(" R"):
        v = objects["obj:" + v]
        v = v["value"] if "value" in v else v
    return v

def stream_data(objects, ref):
    return base64.b64decode(objects["obj:" + ref]["stream"]["data"])

# The locked dictionary at the path of keys from the catalog, deciphered
# with its own check value: (dict, mode, check, plain bytes, digest ok).
def read_locked(path, keys):
    objects = qpdf_objects(path)
    d = resolve(objects, objects["trailer"]["value"]["/Root"])
    for k in keys:
        d = resolve(objects, d[k])
    mode = d["/Elm"]
    check = stream_data(objects, d["/Epw"])
    eal = stream_data(objects, d["/Eal"])
    md5 = stream_data(objects, d["/Emd5"])
    signed = mode if mode < 2**31 else mode - 2**32
    ok = hashlib.md5(str(signed).encode() + check + eal).digest() == md5
    return d, mode, check, rc4(check, eal), ok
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
    // Writes a file with python3 from a script that may call write_pdf,
    // stream and action_list_file; false when python3 is missing or fails
    // (a failure under CI).
    bool Python(const std::string& script) {
        std::string out;
        return Python(script, out);
    }
    bool Python(const std::string& script, std::string& out) {
        const bool ok = RunPython(
            std::string(PythonPdfWriter()) + PythonActionListWriter() + PythonProfileWriter() + script, out,
            folder);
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
