#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "base/io/StreamTestSupport.h"
#include "support/ClassicPdf.h"
#include "support/ToolTestSupport.h"

namespace filtertest {

using streamtest::Bytes;
using streamtest::Drain;
using streamtest::Pattern;
using streamtest::Str;

// Bytes from hexadecimal text, and back (lower case).
inline std::string Hex(const std::string& h) {
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

inline std::string ToHex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// A source that answers every read with at most the next size of a cycle of
// sizes: short reads in the middle of the data, as file windows and
// decorators may give them.
class ChoppyInStream : public GInStream {
public:
    ChoppyInStream(std::string data, std::vector<int32_t> sizes)
        : data(std::move(data)), sizes(std::move(sizes)) {}

    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<ChoppyInStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        if (max <= 0 || position >= data.size()) return -1;
        int32_t n = std::min<int32_t>(max, sizes[turn++ % sizes.size()]);
        n = std::min<int32_t>(n, static_cast<int32_t>(data.size() - position));
        out.Assign(data.data() + position, n);
        position += static_cast<size_t>(n);
        return n;
    }
    void Reset() override {
        position = 0;
        turn = 0;
    }

private:
    std::string data;
    std::vector<int32_t> sizes;
    size_t position = 0;
    size_t turn = 0;
};

// A scratch folder removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/vandrel-filters-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// A one-page PDF whose object 4 is a stream of raw bytes under the given
// filter entries (e.g. "/Filter /LZWDecode /DecodeParms << /EarlyChange 0 >>").
inline std::string PDFWithStream(const std::string& entries, const std::string& raw) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /Length " + std::to_string(raw.size()) + " " + entries + " >>\nstream\n" + raw + "\nendstream"};
    return ClassicPdf(objects);
}

// The data of object 4 as qpdf decodes it, or false when qpdf failed.
inline bool QpdfDecode(const std::string& entries, const std::string& raw, std::string& decoded) {
    ScratchDir dir;
    const std::string file = dir.File("in.pdf");
    std::ofstream(file, std::ios::binary) << PDFWithStream(entries, raw);
    return tooltest::RunTool("qpdf --show-object=4 --filtered-stream-data " + file + " 2>/dev/null", decoded);
}

}  // namespace filtertest
