#pragma once

// The body of the fuzz target for the PDF engine's XMP object: the bytes go
// in as a packet through SetPacket, every getter reads the Info rows, the
// trapping state and each top-level property, the object is serialised and
// the packet read back and written again: the packets the toolkit writes
// must read back to objects that agree on every answer, every leaf of a
// walk and every byte written, and what a write into a document keeps of
// the packet must be what a parse of the stream written answers. A packet
// that is refused leaves the object as it was. Runs on the small stack.
// Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/objects/GAStream.h"

namespace vandrelfuzz {

// The top-level properties a run reads, at most.
constexpr int kMaxXMPProperties = 256;
// The leaves a run compares, at most.
constexpr int kMaxXMPLeaves = 4096;

struct XMPPacketRun {
    GBuffer packet;
    bool ok = true;
};

inline std::string XMPText(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

inline std::string XMPText(const GString& text) {
    GBuffer bytes;
    text.ConvertTo(bytes, GEncoding::GetUTF8());
    return XMPText(bytes);
}

// Every getter's answer for one property, as one text.
inline std::string XMPAnswers(const GOXMPMetadata& meta, const GOXMPNamespace& ns, const char* name) {
    std::string out;
    GBuffer bytes;
    GString text;
    GArray<GString> items;
    out += std::to_string(meta.GetProperty(ns, name, bytes)) + XMPText(bytes) + "|";
    text.Clear();
    out += std::to_string(meta.GetText(ns, name, text)) + XMPText(text) + "|";
    text.Clear();
    out += std::to_string(meta.GetDate(ns, name, text)) + XMPText(text) + "|";
    text.Clear();
    out += std::to_string(meta.GetLangAltDefault(ns, name, text)) + XMPText(text) + "|";
    out += std::to_string(meta.GetBag(ns, name, items)) + XMPText(JoinInfoList(items)) + "|";
    out += std::to_string(meta.GetSeq(ns, name, items)) + XMPText(JoinInfoList(items)) + "|";
    out += meta.DoesPropertyExist(ns, name) ? "1" : "0";
    return out;
}

// The namespaces and top-level names of the object, bounded.
inline std::vector<std::pair<std::string, std::string>> XMPTopLevel(GOXMPMetadata& meta) {
    std::vector<std::pair<std::string, std::string>> names;
    for (GOXMPPropertyIterator it(meta, true);
         it != GOXMPPropertyIterator::End() && names.size() < kMaxXMPProperties; ++it)
        names.emplace_back(XMPText(it->ns), XMPText(it->path));
    return names;
}

inline std::vector<std::string> XMPLeaves(GOXMPMetadata& meta) {
    std::vector<std::string> leaves;
    for (GOXMPPropertyIterator it(meta, false);
         it != GOXMPPropertyIterator::End() && leaves.size() < kMaxXMPLeaves; ++it)
        leaves.push_back(XMPText(it->ns) + " " + XMPText(it->path) + "=" + XMPText(it->value));
    return leaves;
}

// All answers of an object: the Info rows, Trapped and each top-level name.
inline std::vector<std::string> XMPAllAnswers(GOXMPMetadata& meta,
                                              const std::vector<std::pair<std::string, std::string>>& names) {
    std::vector<std::string> answers;
    for (int i = 0; i < kGOInfoXMPMappingCount; ++i) {
        const GOInfoXMPMapping& row = GOInfoXMPMappings()[i];
        answers.push_back(XMPAnswers(meta, *row.ns, row.property));
        GString text;
        answers.push_back(std::to_string(GetXMPValueAsText(meta, *row.key, text)) + XMPText(text));
    }
    answers.push_back(XMPAnswers(meta, GOXMPNamespaces::kPDF, "Trapped"));
    for (const auto& name : names) {
        if (name.second.empty()) continue;
        const GOXMPNamespace ns{name.first.c_str(), ""};
        answers.push_back(XMPAnswers(meta, ns, name.second.c_str()));
    }
    return answers;
}

// The packet written into a new document from the packet's object: the
// answers kept for the properties the document information reads are
// those of a parse of the stream (which must then parse).
inline bool KeptAnswersAgree(const GBuffer& packet) {
    const GOXMPNamespace* namespaces[] = {&GOXMPNamespaces::kXMP, &GOXMPNamespaces::kPDFVT};
    const char* names[] = {"MetadataDate", "GTS_PDFVTVersion"};
    GODocument document(1);
    GOXMPMetadata meta(packet);
    for (int i = 0; i < 2; ++i) meta.KeepWrittenAnswer(*namespaces[i], names[i]);
    try {
        meta.WriteToDocument(document.GetGADoc());
    } catch (const GException& e) {
        return e.GetCode() == GOExceptionCode::kXMPSerialize;
    }
    const GAObject entry = document.GetGADoc().GetRoot().Get("Metadata");
    GBuffer bytes;
    GAStream(entry).GetData(bytes);
    GOXMPMetadata parsed;
    bool parses = true;
    try {
        parsed.SetPacket(bytes);
    } catch (const GException&) {
        parses = false;
    }
    for (int i = 0; i < 2; ++i) {
        for (bool date : {false, true}) {
            GOXMPReadResult kept = kGOXMPAbsent;
            GString keptText;
            if (!meta.GetWrittenAnswer(entry, *namespaces[i], names[i], date, kept, keptText)) continue;
            if (!parses) return false;
            GString text;
            const GOXMPReadResult read = date ? parsed.GetDate(*namespaces[i], names[i], text)
                                              : parsed.GetText(*namespaces[i], names[i], text);
            if (read != kept || (read == kGOXMPFound && !(text == keptText))) return false;
        }
    }
    return true;
}

inline void* UseXMPPacket(void* argument) {
    auto* run = static_cast<XMPPacketRun*>(argument);
    try {
        GOXMPMetadata meta;
        meta.SetText(GOXMPNamespaces::kPDF, "Producer", GString("before"));
        try {
            meta.SetPacket(run->packet);
        } catch (const GException& e) {
            // Refused: the code says so and the old packet stays.
            GString kept;
            if (e.GetCode() != GOExceptionCode::kXMPError ||
                meta.GetText(GOXMPNamespaces::kPDF, "Producer", kept) != kGOXMPFound ||
                XMPText(kept) != "before")
                run->ok = false;
            return nullptr;
        }
        // Every getter answers on the packet as read.
        (void)XMPAllAnswers(meta, XMPTopLevel(meta));
        if (!KeptAnswersAgree(run->packet)) run->ok = false;
        GBuffer written;
        try {
            meta.Serialize(written);
        } catch (const GException& e) {
            // Deep structures that would be written deeper than they can be
            // read again.
            if (e.GetCode() != GOExceptionCode::kXMPSerialize) run->ok = false;
            return nullptr;
        }
        // The toolkit normalises what it reads (aliases, simple values of
        // array properties), so the packet it wrote is the fixed point: read
        // back and written again, it gives the same answers, leaves and
        // bytes.
        GOXMPMetadata again;
        again.SetPacket(written);
        const std::vector<std::pair<std::string, std::string>> names = XMPTopLevel(again);
        const std::vector<std::string> answers = XMPAllAnswers(again, names);
        const std::vector<std::string> leaves = XMPLeaves(again);
        GBuffer rewritten;
        again.Serialize(rewritten);
        GOXMPMetadata third;
        third.SetPacket(rewritten);
        if (XMPTopLevel(third) != names || XMPAllAnswers(third, names) != answers ||
            XMPLeaves(third) != leaves)
            run->ok = false;
        GBuffer last;
        third.Serialize(last);
        if (!(last == rewritten)) run->ok = false;
    } catch (const GException&) {
        // A packet written by the toolkit that it cannot read again.
        run->ok = false;
    }
    return nullptr;
}

inline bool FuzzXMPPacket(const uint8_t* data, size_t size) {
    XMPPacketRun run;
    if (size > 0) run.packet = GBuffer(data, static_cast<int>(size > 0x7fffffff ? 0x7fffffff : size));
    if (!RunOnSmallStack(UseXMPPacket, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
