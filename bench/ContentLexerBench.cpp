// The content lexer over large content streams.
//
// Lex/Paths/*: a page of 300,000 stroked paths (about 24.8 MB of content);
// Lex/Text/*: the pages of a text-heavy file written by ghostscript's
// pdfwrite, joined with one space between the streams. Beside it, qpdf's
// tokenizer in-process over the same bytes, and the object layer's lexer
// (which knows no operators: it is started again behind each one).
//
// The counter allocs_per_token counts the heap allocations of a run over
// its tokens. Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <string>
#include <vector>

#include "BenchScratch.h"
#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/file/PdfLexer.h"
#include "pdf/processing/GOSimpleContentLexer.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

// Out of line, so that the compiler does not pair these with the library's
// own.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// 300,000 paths of three or four segments, stroked, with a width and a
// colour now and then, and a saved state around every hundredth.
std::string PathPage() {
    std::string text;
    text.reserve(26u << 20);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 60000;
    };
    char line[256];
    for (int i = 0; i < 300000; ++i) {
        if (i % 100 == 0) text += "q\n";
        if (i % 3 == 0) {
            std::snprintf(line, sizeof line, "%u.%02u w %u.%03u %u.%03u %u.%03u RG\n", next() % 5,
                          next() % 100, next() % 2, next() % 1000, next() % 2, next() % 1000, next() % 2,
                          next() % 1000);
            text += line;
        }
        std::snprintf(line, sizeof line,
                      "%u.%03u %u.%03u m %u.%03u %u.%03u l %u.%03u %u.%03u l %u.%03u %u.%03u l S\n",
                      next() % 600, next() % 1000, next() % 800, next() % 1000, next() % 600, next() % 1000,
                      next() % 800, next() % 1000, next() % 600, next() % 1000, next() % 800, next() % 1000,
                      next() % 600, next() % 1000, next() % 800, next() % 1000);
        text += line;
        if (i % 100 == 99) text += "Q\n";
    }
    return text;
}

// The content of every page of a text-heavy file that ghostscript writes,
// joined with one space; empty when ghostscript or the file fails.
std::string TextPages() {
    const std::string& folder = benchscratch::Folder("vandrel-lexbench");
    if (folder.empty()) return {};
    const std::string ps = folder + "/text.ps";
    const std::string pdf = folder + "/text.pdf";
    {
        std::ofstream out(ps);
        out << "%!PS\n/Times-Roman findfont 9 scalefont setfont\n";
        const char* words[] = {"content", "stream", "lexer", "(paren)", "tokens", "Glyph", "width", "kerning",
                               "page",    "text",   "run",   "matrix",  "font",   "line",  "space", "quote"};
        uint32_t seed = 7;
        for (int page = 0; page < 200; ++page) {
            for (int row = 0; row < 80; ++row) {
                out << "36 " << (760 - row * 9) << " moveto (";
                for (int w = 0; w < 14; ++w) {
                    seed = seed * 1103515245u + 12345u;
                    const char* word = words[(seed >> 10) % 16];
                    for (const char* c = word; *c; ++c) {
                        if (*c == '(' || *c == ')') out << '\\';
                        out << *c;
                    }
                    out << ' ';
                }
                out << ") show\n";
            }
            out << "showpage\n";
        }
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        const std::string output = "-sOutputFile=" + pdf;
        ::execlp("gs", "gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", output.c_str(),
                 ps.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    try {
        QPDF file;
        file.processFile(pdf.c_str());
        std::string joined;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(file).getAllPages()) {
            Pl_Buffer buffer("content");
            page.pipeContents(&buffer);
            std::unique_ptr<Buffer> bytes(buffer.getBuffer());
            if (!joined.empty()) joined += ' ';
            joined.append(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
        }
        return joined;
    } catch (const std::exception&) {
        return {};
    }
}

const std::string& Input(int which) {
    static const std::string paths = PathPage();
    static const std::string text = TextPages();
    return which == 0 ? paths : text;
}

void Finish(benchmark::State& state, const std::string& input, int64_t tokens, int64_t allocations) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
    state.counters["tokens"] = double(tokens);
    state.counters["content_mb"] = double(input.size()) / 1e6;
    state.counters["allocs_per_token"] = tokens ? double(allocations) / double(tokens) : 0;
}

void Ours(benchmark::State& state) {
    const std::string& input = Input(int(state.range(0)));
    if (input.empty()) return state.SkipWithError("no content");
    const std::vector<GBuffer> parts = {GBuffer(input.data(), int(input.size()))};
    int64_t tokens = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        GOSimpleContentLexer lexer(parts);
        // The lexer's own buffers are made; what follows is per token.
        const int64_t before = gAllocations.load();
        int64_t count = 0;
        int32_t token;
        while ((token = lexer.NextToken()) != GOContentToken::kEnd) {
            ++count;
            benchmark::DoNotOptimize(token);
        }
        allocations = gAllocations.load() - before;
        tokens = count;
    }
    Finish(state, input, tokens, allocations);
}

void Qpdf(benchmark::State& state) {
    const std::string& input = Input(int(state.range(0)));
    if (input.empty()) return state.SkipWithError("no content");
    int64_t tokens = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        auto source = std::make_shared<BufferInputSource>("content", input);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        const int64_t before = gAllocations.load();
        int64_t count = 0;
        for (;;) {
            QPDFTokenizer::Token token = tokenizer.readToken(source, "content", true);
            if (token.getType() == QPDFTokenizer::tt_eof || token.getType() == QPDFTokenizer::tt_bad) break;
            ++count;
            benchmark::DoNotOptimize(token);
        }
        allocations = gAllocations.load() - before;
        tokens = count;
    }
    Finish(state, input, tokens, allocations);
}

// The bytes of a string from a settable offset.
class Window : public GInStream {
public:
    explicit Window(const std::string& text) : text(text) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<Window>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        const int64_t left = int64_t(text.size()) - offset;
        const int32_t n = int32_t(left < max ? left : max);
        if (n <= 0) return 0;
        out.Append(text.data() + offset, n);
        offset += n;
        return n;
    }
    void Reset() override { offset = 0; }
    int64_t offset = 0;

private:
    const std::string& text;
};

bool IsWordByte(unsigned char c) {
    return !(c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == '%' || c == '(' ||
             c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}');
}

void ObjectLexer(benchmark::State& state) {
    const std::string& input = Input(int(state.range(0)));
    if (input.empty()) return state.SkipWithError("no content");
    int64_t tokens = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        Window window(input);
        PdfLexer lexer;
        lexer.SetInput(&window);
        int64_t origin = 0;
        const int64_t before = gAllocations.load();
        int64_t count = 0;
        for (;;) {
            const int32_t token = lexer.NextToken();
            if (token == PdfLexer::kEnd) break;
            ++count;
            if (token != PdfLexer::kBad) continue;
            // An operator: on behind its word.
            int64_t at = origin + lexer.GetPosition();
            do {
                ++at;
            } while (at < int64_t(input.size()) && IsWordByte(static_cast<unsigned char>(input[size_t(at)])));
            origin = window.offset = at;
            lexer.Restart();
        }
        allocations = gAllocations.load() - before;
        tokens = count;
    }
    Finish(state, input, tokens, allocations);
}

BENCHMARK(Ours)->Name("Lex/Paths/Ours")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Qpdf)->Name("Lex/Paths/QPDFTokenizer")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectLexer)->Name("Lex/Paths/PdfLexer")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours)->Name("Lex/Text/Ours")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Qpdf)->Name("Lex/Text/QPDFTokenizer")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectLexer)->Name("Lex/Text/PdfLexer")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
