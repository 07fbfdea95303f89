#pragma once

// MuPDF's C library in-process, as the PDF benchmarks run it beside ours:
// the same work on the same file, each run in a child of its own
// (RunChild), so its peak memory is measured as ours is. MuPDF keeps every
// object it has read until the document is dropped.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace mupdfbench {

// A context and a document, both dropped at the end of the scope.
class Document {
public:
    explicit Document(const std::string& path) : ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT)) {
        if (!ctx) return;
        fz_try(ctx) { doc = pdf_open_document(ctx, path.c_str()); }
        fz_catch(ctx) { doc = nullptr; }
    }
    ~Document() {
        if (doc) pdf_drop_document(ctx, doc);
        if (ctx) fz_drop_context(ctx);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    fz_context* ctx;
    pdf_document* doc = nullptr;
};

// Our side of an in-process comparison: run on the file opened by the
// engine, started for it; then the document released from the object
// factory and the engine stopped.
template <class Run>
void InEngine(benchmark::State& state, const std::string& path, Run&& run) {
    if (!GOLib::Initialize()) {
        state.SkipWithError("no engine");
        return;
    }
    {
        GADoc doc(GPathName(path.c_str()), GBuffer(), false);
        run(doc);
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
        doc.Close();
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
}

// group/<kind>/Ours and group/<kind>/MuPDF for each kind, run once.
template <class Kind, size_t N>
int RegisterBeside(const char* group, const Kind (&kinds)[N], void (*ours)(benchmark::State&, const Kind&),
                   void (*mupdf)(benchmark::State&, const Kind&)) {
    for (const Kind& kind : kinds) {
        const std::string name = std::string(group) + "/" + kind.name;
        benchmark::RegisterBenchmark((name + "/Ours").c_str(),
                                     [&kind, ours](benchmark::State& s) { ours(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/MuPDF").c_str(),
                                     [&kind, mupdf](benchmark::State& s) { mupdf(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

// What a run counted. Kept outside the function that catches MuPDF's
// errors, whose locals a longjmp may leave clobbered.
struct Count {
    int64_t objects = 0;
    int64_t bytes = 0;
    bool failed = false;
};

// Walks the page tree from the catalog as our walk does and decodes every
// content stream: pages into objects, decoded bytes into bytes.
inline void WalkPages(Document& d, std::vector<pdf_obj*>& pending, Count& count) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, d.doc), PDF_NAME(Root));
        pending.push_back(pdf_dict_get(ctx, root, PDF_NAME(Pages)));
        while (!pending.empty()) {
            pdf_obj* node = pdf_resolve_indirect(ctx, pending.back());
            pending.pop_back();
            if (!pdf_is_dict(ctx, node)) continue;
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            if (pdf_is_array(ctx, kids)) {
                for (int i = pdf_array_len(ctx, kids); i-- > 0;)
                    pending.push_back(pdf_array_get(ctx, kids, i));
                continue;
            }
            ++count.objects;
            pdf_obj* contents = pdf_dict_get(ctx, node, PDF_NAME(Contents));
            const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
            for (int i = 0; i < parts; ++i) {
                pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
                if (!pdf_is_stream(ctx, part)) continue;
                fz_buffer* data = pdf_load_stream(ctx, part);
                count.bytes += static_cast<int64_t>(fz_buffer_storage(ctx, data, nullptr));
                fz_drop_buffer(ctx, data);
            }
        }
    }
    fz_catch(ctx) { count.failed = true; }
}

// Loads every object the cross-reference lists (stream data not decoded).
inline void LoadObjects(Document& d, Count& count) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        for (int i = 1; i < pdf_xref_len(ctx, d.doc); ++i) {
            pdf_obj* object = pdf_load_object(ctx, d.doc, i);
            if (!pdf_is_null(ctx, object)) ++count.objects;
            pdf_drop_obj(ctx, object);
        }
    }
    fz_catch(ctx) { count.failed = true; }
}

// Opens, walks and decodes every page's content.
inline pdfbench::Usage Walk(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        Document d(path);
        if (!d.doc) return false;
        std::vector<pdf_obj*> pending;
        Count count;
        WalkPages(d, pending, count);
        return !count.failed && count.objects == pages && count.bytes > 30 * static_cast<int64_t>(pages);
    });
}

// Loads every object.
inline pdfbench::Usage LoadAll(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        Document d(path);
        if (!d.doc) return false;
        Count count;
        LoadObjects(d, count);
        return !count.failed && count.objects > 3 * static_cast<int64_t>(pages);
    });
}

}  // namespace mupdfbench
