// Listing the sessions and certificates of a generated file with 500
// version-1 records and 500 version-2 sessions (each with one certificate),
// each run a child process of its own:
// - Ours: the file opened, its sessions loaded by a session manager (the
//   revision, both records merged, the audit trail and the history stamps
//   checked), and every session's title, user, comment, state and times
//   and every certificate's type and state read.
// - qpdf+exiftool: qpdf --json=2 (the records) and exiftool -XMP:all -j
//   (the version-2 data), one after the other; qpdf and exiftool alone too.
// Ratios: bench/ratios.py --base Ours (real time).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KP2BenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwSession.h"
#include "certification/sessions/GpwSessionManager.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADoc.h"

namespace {

constexpr int kSessions = 500;

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A session file: a small PDF whose catalog holds the session dictionary.
std::string SessionFile(int index) {
    const std::string dict = "<< /Version 1 /DocState 3 /Comment (session " + std::to_string(index) +
                             ") /StartTime /D:20240229100000Z /EndTime /D:20240229113000Z >>";
    return pdfbench::ObjectsText({"<< /Type /Catalog /Pages 2 0 R /ProvenateWF 3 0 R >>",
                                  "<< /Type /Pages /Kids [] /Count 0 >>", dict});
}

const std::string& SessionsFile() {
    static const std::string path = [] {
        const std::string packet = kp2bench::Packet(kSessions, 1);
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R /VQTR:Orvanta << /ProvenateWF 4 0 R >> >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) + " >>\nstream\n" +
                packet + "\nendstream"};
        std::string workflow = "<< /Version 1 /Stamp [";
        for (int i = 0; i < 20; ++i) {
            workflow += ' ';
            workflow += std::to_string(i * 11);
        }
        workflow += "] /Sessions [";
        for (int s = 0; s < kSessions; ++s) {
            workflow += ' ';
            workflow += std::to_string(5 + s);
            workflow += " 0 R";
        }
        objects.push_back(workflow + "] >>");
        for (int s = 0; s < kSessions; ++s) {
            const std::string file = SessionFile(s + 1);
            std::string stamp(12, '\x5a');
            const uint32_t length = 1000u * static_cast<uint32_t>(s + 1);
            for (int shift = 24; shift >= 0; shift -= 8) stamp += static_cast<char>((length >> shift) & 0xFF);
            objects.push_back("<< /Version 1 /Stamp <" + Hex(stamp) + "> /Length " +
                              std::to_string(file.size()) + " >>\nstream\n" + file + "\nendstream");
        }
        return pdfbench::WriteObjects("sessions.pdf", objects);
    }();
    return path;
}

bool ListSessions(const std::string& in) {
    if (!GOLib::Initialize()) return false;
    KP2::Toolkit::Initialize();
    size_t sessions = 0, certificates = 0;
    try {
        GADoc doc(GPathName(in.c_str()), GBuffer(""), true);
        {
            GpwSessionManager manager(doc, 0);
            for (size_t i = 0; i < manager.GetSessionCount(); ++i) {
                GpwSession* session = manager.GetSession(i);
                GString text;
                session->GetTitle(text);
                session->GetUserName(text);
                session->GetComment(text);
                GDateValue time;
                session->GetStartTime(time);
                session->GetEndTime(time);
                if (static_cast<int>(session->GetState()) >= 0) ++sessions;
            }
            for (KP2::Certificate* certificate : manager.GetRoot()->GetCertificates()) {
                if (!certificate->GetTypeId().empty()) ++certificates;
            }
        }
        doc.Close();
    } catch (const GException&) {
        return false;
    } catch (const KP2::Exception&) {
        return false;
    }
    GADocNativeFactory::GetInstance()->Sweep();
    KP2::Toolkit::Terminate();
    GOLib::Terminate();
    return sessions >= kSessions && certificates >= kSessions;
}

pdfbench::Usage Ours(const std::string& in, int) {
    return pdfbench::RunChild([&] { return ListSessions(in); });
}

pdfbench::Usage Qpdf(const std::string& in, int) { return pdfbench::RunTool({"qpdf", "--json=2", in}); }

pdfbench::Usage Exiftool(const std::string& in, int) {
    return pdfbench::RunTool({"exiftool", "-XMP:all", "-j", in});
}

pdfbench::Usage QpdfAndExiftool(const std::string& in, int pages) {
    return pdfbench::RunChild([&] { return Qpdf(in, pages).peakKb >= 0 && Exiftool(in, pages).peakKb >= 0; });
}

const int registered = pdfbench::RegisterOnFile(
    "SessionList",
    {{"Ours", Ours}, {"qpdf+exiftool", QpdfAndExiftool}, {"qpdf", Qpdf}, {"exiftool", Exiftool}},
    SessionsFile, 2 * kSessions);

}  // namespace
