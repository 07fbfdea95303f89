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
using streamtest::ChoppyInStream;
using streamtest::Drain;
using streamtest::Hex;
using streamtest::Pattern;
using streamtest::Str;
using streamtest::ToHex;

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
