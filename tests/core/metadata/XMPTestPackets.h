#pragma once

#include <QByteArray>

// XMP packets of the XMP dataset tests.
namespace xmptest {

inline const QByteArray kPacket = R"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'
  xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:vt='urn:vandrel:test#'>
<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li><rdf:li>Cy</rdf:li></rdf:Seq></dc:creator>
<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Title</rdf:li><rdf:li xml:lang='en'>English title</rdf:li>
<rdf:li xml:lang='de'>Titel</rdf:li></rdf:Alt></dc:title>
<dc:format>image/tiff</dc:format>
<xmp:CreateDate>2024-05-04T10:00:00+02:00</xmp:CreateDate>
<vt:Mixed><rdf:Seq><rdf:li>a</rdf:li><rdf:li rdf:parseType='Resource'><vt:f>1</vt:f></rdf:li>
<rdf:li>c</rdf:li></rdf:Seq></vt:Mixed>
<vt:Struct rdf:parseType='Resource'><vt:Field>v</vt:Field></vt:Struct>
<vt:R1>72/1</vt:R1><vt:R2>3/2</vt:R2><vt:R3>1/0</vt:R3><vt:R4>3/</vt:R4><vt:R5>1/2/3</vt:R5>
<vt:N1>1.5</vt:N1><vt:N2>abc</vt:N2><vt:N3></vt:N3>
<vt:B1>True</vt:B1><vt:B2>T</vt:B2><vt:B3>F</vt:B3><vt:B4>false</vt:B4><vt:B5>yes</vt:B5><vt:B6>1</vt:B6>
<vt:B7> true</vt:B7>
<vt:D1>2024-05-04T10:00:00+02:00</vt:D1><vt:D2>2024-05-04T10:00:00.5Z</vt:D2>
<vt:D3>2024-05-04T10:00:00</vt:D3><vt:D4>2024</vt:D4><vt:D5>notadate</vt:D5>
<vt:D6>2024-05-04T10:00:00-03:30</vt:D6>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)";

// Declares "dc" with a namespace of its own.
inline const QByteArray kOwnDcPacket = R"(<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
<rdf:Description rdf:about='' xmlns:dc='urn:vandrel:own-dc'><dc:format>x</dc:format></rdf:Description>
</rdf:RDF></x:xmpmeta>)";

// An rdf:RDF without the x:xmpmeta wrapper.
inline const QByteArray kBareRdf = R"(<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/png</dc:format>
</rdf:Description></rdf:RDF>)";

}  // namespace xmptest
