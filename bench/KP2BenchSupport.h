#pragma once

// A version-2 certification packet for the benchmarks, written as text: one
// user, sessions with dates, zones, a comment and data, and certificates of
// each session with every field their class reads.

#include <string>

#include "certification/kp2/KP2Constants.h"

namespace kp2bench {

inline std::string Alt(const std::string& text) {
    return "<rdf:Alt><rdf:li xml:lang=\"x-default\">" + text + "</rdf:li><rdf:li xml:lang=\"en-US\">" + text +
           "</rdf:li></rdf:Alt>";
}

inline std::string Packet(int sessions, int certificatesPerSession) {
    std::string out;
    out.reserve(size_t(sessions) * (900 + size_t(certificatesPerSession) * 1400));
    out +=
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:KP2=\"";
    out += KP2::Constants::kNamespaceURI;
    out +=
        "\"><KP2:users><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><KP2:user_id>u1</KP2:user_id>"
        "<KP2:name>Bench Operator</KP2:name><KP2:company>Press</KP2:company></rdf:li></rdf:Bag></KP2:users>"
        "<KP2:sessions><rdf:Seq>";
    for (int s = 1; s <= sessions; ++s) {
        const std::string id = std::to_string(s);
        out +=
            "<rdf:li rdf:parseType=\"Resource\"><KP2:session_id>" + id +
            "</KP2:session_id><KP2:start_time>2024-02-29T10:00:00Z</KP2:start_time>"
            "<KP2:end_time>2024-02-29T11:30:00Z</KP2:end_time><KP2:start_byte>" +
            std::to_string(1000 * s) +
            "</KP2:start_byte><KP2:zones><rdf:Bag><rdf:li>/All/PDF/Metadata/XMP</rdf:li></rdf:Bag></"
            "KP2:zones>"
            "<KP2:comment>" +
            Alt("session " + id) +
            "</KP2:comment><KP2:user_id_ref>u1</KP2:user_id_ref><KP2:data><rdf:Bag><rdf:li "
            "rdf:parseType=\"Resource\"><KP2:tag>note</KP2:tag><KP2:text>t" +
            id +
            "</KP2:text></rdf:li></rdf:Bag></KP2:data><KP2:tool_id>com.orvanta.provenatepdf2xmp</KP2:tool_id>"
            "<KP2:tool_version>1</KP2:tool_version><KP2:tool_desc>" +
            Alt("Toolkit") + "</KP2:tool_desc></rdf:li>";
    }
    out += "</rdf:Seq></KP2:sessions><KP2:certificates><rdf:Seq>";
    for (int s = 1; s <= sessions; ++s) {
        for (int c = 0; c < certificatesPerSession; ++c) {
            out += "<rdf:li rdf:parseType=\"Resource\"><KP2:type_id>com.example.check" + std::to_string(c) +
                   "</KP2:type_id><KP2:type_version>1.0</KP2:type_version><KP2:type_desc>" + Alt("Check") +
                   "</KP2:type_desc><KP2:impl_id>com.example.impl</KP2:impl_id><KP2:impl_version>2.1</"
                   "KP2:impl_version>"
                   "<KP2:session_id_ref>" +
                   std::to_string(s) + "</KP2:session_id_ref><KP2:statement_desc>" + Alt("Conforms") +
                   "</KP2:statement_desc><KP2:state>Success</KP2:state><KP2:zones><rdf:Bag><rdf:li>/All/PDF/"
                   "PageProperties</rdf:li></rdf:Bag></KP2:zones><KP2:fingerprint>f" +
                   std::to_string(c) + "</KP2:fingerprint><KP2:time>2024-03-01T08:15:00Z</KP2:time></rdf:li>";
        }
    }
    out += "</rdf:Seq></KP2:certificates></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return out;
}

}  // namespace kp2bench
