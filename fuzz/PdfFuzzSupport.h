#pragma once

// A PDF file held in memory, for the fuzz targets of the PDF reader and the
// tests that replay their seeds.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GPathName.h"
#include "pdf/file/GAPDFFile.h"

namespace vandrelfuzz {

class MemoryPDFFile : public GAPDFFile {
public:
    explicit MemoryPDFFile(std::string data)
        : bytes(data.data(), static_cast<int>(data.size())), stream(bytes), path("/memory.pdf") {}

    std::unique_ptr<GInStream> OpenInStream(int64_t offset) override {
        return std::make_unique<GPartialInStream>(stream, offset, -1);
    }
    int64_t GetSize() override { return bytes.GetLength(); }
    int64_t GetPosition() override { return position; }
    void SetPosition(int64_t value) override { position = value; }
    int32_t Read(GBuffer& out, int32_t count) override {
        out.Assign(nullptr, 0);
        int64_t left = std::max<int64_t>(0, bytes.GetLength() - position);
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, std::max(count, 0)));
        if (n <= 0) return -1;
        out.Append(bytes.GetData() + position, n);
        position += n;
        return n;
    }
    int32_t Write(const GBuffer&) override { return -1; }
    const GPathName& GetPathName() const override { return path; }
    GSharedFileHolder* GetFile() const override { return nullptr; }

private:
    GBuffer bytes;
    GMemoryInStream stream;
    GPathName path;
    int64_t position = 0;
};

}  // namespace vandrelfuzz

namespace vandrelfuzz {

// A PDF file written object by object (numbered from 1 in order), closed
// by a classic cross-reference table whose trailer names object 1 as Root
// (and holds the further entries given to Finish, such as "/Info 5 0 R").
class TestPdfWriter {
public:
    void Object(const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    std::string Finish(const std::string& trailerEntries = std::string()) {
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
        char entry[32];
        for (size_t offset : offsets) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            out += entry;
        }
        out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R" +
               (trailerEntries.empty() ? "" : " " + trailerEntries) + " >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        return std::move(out);
    }

private:
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
};

// A PDF file of pages pages, each with its own content stream and resources,
// and a classic cross-reference table. Objects: 1 catalog, 2 page tree, then
// per page its page, contents and resources.
// Its objects' bodies, object n at n - 1.
inline std::vector<std::string> TestPdfObjects(int pages) {
    std::vector<std::string> bodies;
    bodies.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
    bodies.push_back("<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [ " + kids + "] >>");
    for (int i = 0; i < pages; ++i) {
        int page = 3 + 3 * i;
        bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                         std::to_string(page + 1) + " 0 R /Resources " + std::to_string(page + 2) +
                         " 0 R >>");
        std::string content = "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
        bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                         "\nendstream");
        bodies.push_back(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /ProcSet [/PDF /Text] "
            ">>");
    }
    return bodies;
}

inline std::string MakeTestPdf(int pages) {
    TestPdfWriter writer;
    for (const std::string& body : TestPdfObjects(pages)) writer.Object(body);
    return writer.Finish();
}

// The objects of MakeTestPdf with all but the catalog and the content
// streams packed into streams object streams (Flate) by turns, object n
// into stream n % streams, as a writer that fills several streams at once
// leaves them: objects of neighbouring numbers lie in different streams. The
// object streams and the cross-reference stream that lists everything
// follow the pages' objects.
inline std::string MakeInterleavedObjectStreamsPdf(int pages, int streams) {
    const std::vector<std::string> bodies = TestPdfObjects(pages);
    const int count = static_cast<int>(bodies.size());
    struct Entry {
        int type = 0;
        uint64_t field2 = 0;
        uint16_t field3 = 0;
    };
    std::vector<Entry> entries(static_cast<size_t>(count + streams + 2));
    entries[0] = {0, 0, 65535};
    std::vector<std::vector<int>> members(static_cast<size_t>(streams));
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    auto object = [&](int number, const std::string& body) {
        entries[static_cast<size_t>(number)] = {1, out.size(), 0};
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto deflate = [](const std::string& raw) {
        GBuffer source(raw.data(), static_cast<int>(raw.size()));
        GFlateEncode encoder(std::make_unique<GMemoryInStream>(source), 6);
        std::string encoded;
        GBuffer chunk;
        while (encoder.Read(chunk, GFlateEncode::kChunk) > 0)
            encoded.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
        return encoded;
    };
    for (int n = 1; n <= count; ++n) {
        const std::string& body = bodies[static_cast<size_t>(n - 1)];
        if (n == 1 || body.find("stream\n") != std::string::npos)
            object(n, body);
        else
            members[static_cast<size_t>(n % streams)].push_back(n);
    }
    int next = count + 1;
    for (const std::vector<int>& held : members) {
        if (held.empty()) continue;
        std::string header, data;
        for (size_t i = 0; i < held.size(); ++i) {
            header += std::to_string(held[i]) + " " + std::to_string(data.size()) + " ";
            data += bodies[static_cast<size_t>(held[i] - 1)] + "\n";
            entries[static_cast<size_t>(held[i])] = {2, static_cast<uint64_t>(next),
                                                     static_cast<uint16_t>(i)};
        }
        const std::string encoded = deflate(header + data);
        object(next++, "<< /Type /ObjStm /N " + std::to_string(held.size()) + " /First " +
                           std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                           std::to_string(encoded.size()) + " >>\nstream\n" + encoded + "\nendstream");
    }
    const int xref = next;
    entries[static_cast<size_t>(xref)] = {1, out.size(), 0};
    std::string rows;
    for (int n = 0; n <= xref; ++n) {
        const Entry& e = entries[static_cast<size_t>(n)];
        rows += static_cast<char>(e.type);
        for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((e.field2 >> shift) & 0xFF);
        rows += static_cast<char>(e.field3 >> 8);
        rows += static_cast<char>(e.field3 & 0xFF);
    }
    const std::string encoded = deflate(rows);
    const size_t at = out.size();
    out += std::to_string(xref) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xref + 1) +
           " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /Length " + std::to_string(encoded.size()) +
           " >>\nstream\n" + encoded + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return out;
}

// A hybrid file: a classic table for objects 1 to 7 and a cross-reference
// stream (object 7, named by the trailer's XRefStm, shifted by shift bytes)
// that places object 5, free in the table, in object stream 6.
inline std::string MakeHybridPdf(int shift) {
    std::string body = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    size_t two = body.size();
    body += "2 0 obj\n<< /Type /Pages /Count 0 /Kids [] >>\nendobj\n";
    size_t six = body.size();
    std::string objects = "5 0 (hidden)";
    body += "6 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Length " + std::to_string(objects.size()) +
            " >>\nstream\n" + objects + "\nendstream\nendobj\n";
    size_t seven = body.size();
    body += "7 0 obj\n<< /Type /XRef /Size 8 /W [1 2 1] /Index [5 1] /Length 4 >>\nstream\n";
    body += std::string("\x02\x00\x06\x00", 4) + "\nendstream\nendobj\n";
    size_t xref = body.size();
    char line[64];
    body += "xref\n0 8\n0000000000 65535 f \n0000000009 00000 n \n";
    for (size_t offset : {two, size_t{0}, size_t{0}, size_t{0}, six, seven}) {
        std::snprintf(line, sizeof line, "%010zu %05d %c \n", offset, offset ? 0 : 65535, offset ? 'n' : 'f');
        body += line;
    }
    body += "trailer\n<< /Size 8 /Root 1 0 R /XRefStm " + std::to_string(seven + shift) + " >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return body;
}

// A damaged file of streams object streams, each holding one dictionary:
// no cross-reference table or startxref, so that opening it rebuilds the
// table by scanning. Objects: 1 catalog, 2 the page tree of one page, 3 to
// streams + 2 the object streams, then the objects they hold, then the page.
inline std::string MakeDamagedObjectStreamsPdf(int streams) {
    const std::string page = std::to_string(3 + 2 * streams);
    std::string out = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    out += "2 0 obj\n<< /Type /Pages /Count 1 /Kids [" + page + " 0 R] >>\nendobj\n";
    out += page + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n";
    for (int i = 0; i < streams; ++i) {
        const std::string header = std::to_string(3 + streams + i) + " 0 ";
        const std::string data = header + "<< /I " + std::to_string(i) + " >>";
        out += std::to_string(3 + i) + " 0 obj\n<< /Type /ObjStm /N 1 /First " +
               std::to_string(header.size()) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
               data + "\nendstream\nendobj\n";
    }
    return out + "trailer\n<< /Root 1 0 R /Size " + std::to_string(4 + 2 * streams) + " >>\n%%EOF\n";
}

// A file with a cross-reference stream (object 5): the catalog 1 names
// object 4 under /Extra, which object stream 3 holds. With selfListing the
// stream's entry places object 3 inside itself.
inline std::string MakeObjectStreamPdf(bool selfListing) {
    auto entry = [](int type, size_t field2, int field3) {
        return std::string{static_cast<char>(type), static_cast<char>((field2 >> 8) & 0xFF),
                           static_cast<char>(field2 & 0xFF), static_cast<char>(field3)};
    };
    std::string body = "%PDF-1.5\n";
    const size_t one = body.size();
    body += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Extra 4 0 R >>\nendobj\n";
    const size_t two = body.size();
    body += "2 0 obj\n<< /Type /Pages /Count 0 /Kids [] >>\nendobj\n";
    const size_t three = body.size();
    const std::string objects = "4 0 (inside)";
    body += "3 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Length " + std::to_string(objects.size()) +
            " >>\nstream\n" + objects + "\nendstream\nendobj\n";
    const size_t five = body.size();
    const std::string entries = entry(0, 0, 255) + entry(1, one, 0) + entry(1, two, 0) +
                                (selfListing ? entry(2, 3, 0) : entry(1, three, 0)) + entry(2, 3, 0) +
                                entry(1, five, 0);
    body += "5 0 obj\n<< /Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Length " +
            std::to_string(entries.size()) + " >>\nstream\n" + entries + "\nendstream\nendobj\n";
    return body + "startxref\n" + std::to_string(five) + "\n%%EOF\n";
}

}  // namespace vandrelfuzz
