#pragma once

// The bodies of the PDF reader's fuzz targets, shared with the test that
// replays their seeds. Each answers false when an invariant breaks; memory
// and undefined-behaviour faults are left to the sanitizers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PdfFuzzSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GANativeRecoveryScanner.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/file/PdfLexer.h"
#include "pdf/file/PdfObjectParserImp.h"

namespace vandrelfuzz {

// Hands out a byte string in reads of at most chunk bytes.
class ChunkedStream : public GInStream {
public:
    ChunkedStream(const uint8_t* data, size_t size, int32_t chunk) : data(data), size(size), chunk(chunk) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<ChunkedStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        size_t n =
            std::min({static_cast<size_t>(std::max(max, 0)), static_cast<size_t>(chunk), size - position});
        if (n == 0) return -1;
        out.Append(data + position, static_cast<int>(n));
        position += n;
        return static_cast<int32_t>(n);
    }
    void Reset() override { position = 0; }

private:
    const uint8_t* data;
    size_t size;
    int32_t chunk;
    size_t position = 0;
};

struct PdfToken {
    int32_t kind;
    std::string value;
    int64_t position;
    bool operator==(const PdfToken& other) const {
        return kind == other.kind && value == other.value && position == other.position;
    }
};

// Tokens of the whole input up to END or BAD, with the lexer's invariants
// checked; false when one breaks.
inline bool LexPdf(const uint8_t* data, size_t size, int32_t chunk, std::vector<PdfToken>& tokens) {
    ChunkedStream stream(data, size, chunk);
    PdfLexer lexer;
    lexer.SetInput(&stream);
    int64_t before = 0;
    // Every token but END and BAD consumes at least one byte.
    for (size_t guard = 0; guard <= size + 1; ++guard) {
        int32_t kind = lexer.NextToken();
        int64_t position = lexer.GetPosition();
        if (kind < PdfLexer::kObjHeader || kind > PdfLexer::kInteger) return false;
        if (position < before || position > static_cast<int64_t>(size)) return false;
        std::string value;
        switch (kind) {
            case PdfLexer::kString:
            case PdfLexer::kName:
            case PdfLexer::kHexString:
                value.assign(lexer.GetBytes().GetData(), static_cast<size_t>(lexer.GetBytes().GetLength()));
                // No decoding makes bytes out of nothing.
                if (value.size() > static_cast<size_t>(position - before)) return false;
                break;
            case PdfLexer::kStream:
                if (lexer.GetStreamStart() != position) return false;
                value = std::to_string(position);
                break;
            case PdfLexer::kInteger:
            case PdfLexer::kObjHeader:
            case PdfLexer::kRefTail:
                value = std::to_string(lexer.GetInteger());
                break;
            case PdfLexer::kReal:
                value = std::to_string(lexer.GetReal());
                break;
            default:
                break;
        }
        tokens.push_back({kind, value, position});
        if (kind == PdfLexer::kEnd || kind == PdfLexer::kBad) {
            if (kind == PdfLexer::kEnd && lexer.NextToken() != PdfLexer::kEnd) return false;
            return kind == PdfLexer::kBad || position == static_cast<int64_t>(size);
        }
        if (position == before) return false;
        before = position;
    }
    return false;
}

// The token sequence does not depend on how the input arrives.
inline bool FuzzPdfLexer(const uint8_t* data, size_t size) {
    std::vector<PdfToken> whole;
    std::vector<PdfToken> pieces;
    try {
        if (!LexPdf(data, size, PdfLexer::kMaxRead, whole)) return false;
        int32_t chunk = size > 0 ? 1 + data[0] % 17 : 1;
        if (!LexPdf(data, size, chunk, pieces)) return false;
    } catch (const GException&) {
        return false;
    }
    return whole == pieces;
}

}  // namespace vandrelfuzz

namespace vandrelfuzz {

// Builds the parsed object as canonical PDF text: strings in octal-escaped
// literal form, names with every byte outside letters and digits escaped,
// reals in "r" form (which do not parse back), streams as "stream@N".
struct DumpNode {
    std::string text;
    bool isNull = false;
    bool isContainer = false;
    bool closed = false;
    bool exact = true;  // the text parses back to the same object
};
using DumpValue = std::shared_ptr<DumpNode>;

class DumpBuilder : public PdfObjectBuilder<DumpValue> {
public:
    static DumpValue Node(std::string text, bool exact = true) {
        auto node = std::make_shared<DumpNode>();
        node->text = std::move(text);
        node->exact = exact;
        return node;
    }
    static std::string Close(const DumpValue& v) {
        if (v->isContainer && !v->closed) {
            v->text += v->text[0] == '[' ? "]" : ">>";
            v->closed = true;
        }
        return v->text;
    }
    DumpValue MakeInteger(int64_t value) override { return Node(std::to_string(value)); }
    DumpValue MakeReal(double value) override {
        char text[40];
        std::snprintf(text, sizeof text, "r%.17g", value);
        return Node(text, false);
    }
    DumpValue MakeString(GBuffer& bytes, bool hex) override {
        std::string text = hex ? "<" : "(";
        for (int i = 0; i < bytes.GetLength(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes.GetData()[i]);
            if (hex) {
                char h[3];
                std::snprintf(h, sizeof h, "%02x", c);
                text += h;
            } else if (c < 32 || c > 126 || c == '(' || c == ')' || c == '\\') {
                char o[5];
                std::snprintf(o, sizeof o, "\\%03o", c);
                text += o;
            } else {
                text += static_cast<char>(c);
            }
        }
        text += hex ? ">" : ")";
        return Node(text);
    }
    static std::string NameText(const GBuffer& bytes) {
        std::string text = "/";
        for (int i = 0; i < bytes.GetLength(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes.GetData()[i]);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                text += static_cast<char>(c);
            } else {
                char h[4];
                std::snprintf(h, sizeof h, "#%02x", c);
                text += h;
            }
        }
        return text;
    }
    DumpValue MakeName(GBuffer& bytes) override { return Node(NameText(bytes)); }
    DumpValue MakeBool(bool value) override { return Node(value ? "true" : "false"); }
    DumpValue MakeNull() override {
        static const DumpValue null = [] {
            DumpValue n = Node("null");
            n->isNull = true;
            return n;
        }();
        return null;
    }
    DumpValue MakeReference(uint32_t number, uint16_t generation) override {
        return Node(std::to_string(number) + " " + std::to_string(generation) + " R");
    }
    DumpValue MakeArray() override {
        DumpValue v = Node("[");
        v->isContainer = true;
        return v;
    }
    void Append(DumpValue& array, DumpValue& element) override {
        array->text += (array->text.size() > 1 ? " " : "") + Close(element);
        array->exact = array->exact && element->exact;
    }
    DumpValue MakeDict() override {
        DumpValue v = Node("<<");
        v->isContainer = true;
        return v;
    }
    void Set(DumpValue& dict, GBuffer& key, DumpValue& value) override {
        // Keys in order of arrival; a repeated key or a null value makes the
        // text differ from what the dictionary holds.
        std::string name = NameText(key);
        if (value->isNull || dict->text.find(name + " ") != std::string::npos) dict->exact = false;
        dict->text += " " + name + " " + Close(value);
        dict->exact = dict->exact && value->exact;
    }
    DumpValue MakeStream(DumpValue& dict, int64_t dataStart) override {
        return Node(Close(dict) + " stream@" + std::to_string(dataStart), false);
    }
    void SetIdentity(DumpValue& object, uint32_t number, uint16_t generation) override {
        std::string body = Close(object);
        object =
            Node(std::to_string(number) + " " + std::to_string(generation) + " obj " + body, object->exact);
    }
    bool IsNull(const DumpValue& value) const override { return value->isNull; }
};

// The object's text, or "error <code>" when the parse throws.
inline std::string ParseToText(const uint8_t* data, size_t size, int32_t chunk, bool* exact = nullptr,
                               int32_t* created = nullptr) {
    ChunkedStream stream(data, size, chunk);
    PdfObjectParser parser;
    DumpBuilder builder;
    try {
        DumpValue value = parser.Parse<DumpValue>(&stream, builder);
        if (exact) *exact = value->exact;
        if (created) *created = parser.GetCreatedCount();
        return DumpBuilder::Close(value);
    } catch (const GException& e) {
        return "error " + std::to_string(e.GetCode());
    }
}

// Every failure is the parser's error; the result does not depend on how
// the input arrives; an exact text parses back to itself.
inline bool FuzzPdfParser(const uint8_t* data, size_t size) {
    bool exact = false;
    std::string whole = ParseToText(data, size, PdfLexer::kMaxRead, &exact);
    if (whole.rfind("error ", 0) == 0) return whole == "error 1000110";
    int32_t chunk = size > 0 ? 1 + data[size - 1] % 13 : 1;
    if (ParseToText(data, size, chunk) != whole) return false;
    if (!exact) return true;
    std::string again =
        ParseToText(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), PdfLexer::kMaxRead);
    return again == whole;
}

}  // namespace vandrelfuzz

namespace vandrelfuzz {

// The whole road of an opened file: its cross-reference chain or the
// recovery scan, then every object the table lists, through object streams
// where they lie. The library's own exceptions are the only failures
// allowed.
inline bool FuzzPdfOpen(const uint8_t* data, size_t size) {
    MemoryPDFFile file(std::string(reinterpret_cast<const char*>(data), size));
    try {
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        GArray<GAObjectID> failed;
        int64_t loaded = loader.LoadAll(failed);
        if (loaded < 0 || opened.xref->GetMaxObjectNumber() > GAXRefOriginal::kMaxObjectNumber) return false;
    } catch (const GException&) {
    }
    return true;
}

// What the recovery scan of a file finds, as text: the damage, the sections,
// the last catalog and the table it rebuilds; an exception by its code.
inline std::string DescribeRecovery(GAPDFFile& file, int32_t windowSize) {
    std::string out;
    auto id = [](const GAObjectID& object) {
        return std::to_string(object.GetNumber()) + " " + std::to_string(object.generation);
    };
    try {
        GANativeRecoveryScanner scanner(file, windowSize);
        for (const GANativeRecoveryScanner::Damage& damage : scanner.GetDamage())
            out += "damage " + id(damage.id) + " at " + std::to_string(damage.offset) + "\n";
        for (int64_t section : scanner.GetSections()) out += "section " + std::to_string(section) + "\n";
        GAObjectID catalog;
        if (scanner.GetLastCatalog(catalog)) out += "catalog " + id(catalog) + "\n";
        std::unique_ptr<GAXRefOriginal> xref = scanner.BuildXRef();
        GArray<GAObjectID> ids;
        xref->GetInUseObjectIds(ids);
        for (const GAObjectID& object : ids) {
            out += id(object) +
                   (xref->IsCompressed(object) ? " in " + id(xref->GetObjectStreamId(object))
                                               : " at " + std::to_string(xref->GetOffset(object))) +
                   "\n";
        }
    } catch (const GException& e) {
        out += "exception " + std::to_string(e.GetCode()) + "\n";
    }
    return out;
}

// The recovery scan through windows of a few bytes, which slide at nearly
// every token, finds what the scan through the default window finds.
inline bool FuzzRecoveryWindows(const uint8_t* data, size_t size) {
    MemoryPDFFile file(std::string(reinterpret_cast<const char*>(data), size));
    const std::string expected = DescribeRecovery(file, GAScanWindow::kWindowSize);
    for (int32_t windowSize : {GAScanWindow::kMinimumBytes, 10, 64}) {
        if (DescribeRecovery(file, windowSize) != expected) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
