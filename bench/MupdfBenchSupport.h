#pragma once

// MuPDF's C library in-process, as the PDF benchmarks run it beside ours:
// the same work on the same file, each run in a child of its own
// (RunChild), so its peak memory is measured as ours is. MuPDF keeps every
// object it has read until the document is dropped.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PdfBenchSupport.h"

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

// Walks the page tree from the catalog as our walk does and decodes every
// content stream; answers the pages seen (-1 on an error) and adds the
// decoded bytes to bytes.
inline int WalkPages(Document& d, int64_t& bytes) {
    fz_context* ctx = d.ctx;
    std::vector<pdf_obj*> pending;
    int pages = 0;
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
            ++pages;
            pdf_obj* contents = pdf_dict_get(ctx, node, PDF_NAME(Contents));
            const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 1;
            for (int i = 0; i < parts; ++i) {
                pdf_obj* part = pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents;
                if (!pdf_is_stream(ctx, part)) continue;
                fz_buffer* data = pdf_load_stream(ctx, part);
                bytes += static_cast<int64_t>(fz_buffer_storage(ctx, data, nullptr));
                fz_drop_buffer(ctx, data);
            }
        }
    }
    fz_catch(ctx) { pages = -1; }
    return pages;
}

// Opens, walks and decodes every page's content.
inline pdfbench::Usage Walk(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        Document d(path);
        if (!d.doc) return false;
        int64_t bytes = 0;
        return WalkPages(d, bytes) == pages && bytes > 30 * static_cast<int64_t>(pages);
    });
}

// Loads every object the cross-reference lists (stream data not decoded).
inline pdfbench::Usage LoadAll(const std::string& path, int pages) {
    return pdfbench::RunChild([&] {
        Document d(path);
        if (!d.doc) return false;
        fz_context* ctx = d.ctx;
        int64_t loaded = 0;
        bool ok = true;
        fz_try(ctx) {
            const int count = pdf_xref_len(ctx, d.doc);
            for (int i = 1; i < count; ++i) {
                pdf_obj* object = pdf_load_object(ctx, d.doc, i);
                if (!pdf_is_null(ctx, object)) ++loaded;
                pdf_drop_obj(ctx, object);
            }
        }
        fz_catch(ctx) { ok = false; }
        return ok && loaded > 3 * static_cast<int64_t>(pages);
    });
}

}  // namespace mupdfbench
