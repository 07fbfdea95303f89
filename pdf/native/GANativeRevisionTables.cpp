/*
 * Reads the tables of earlier revisions on demand and keeps them. The pointers handed out for them
 * stay owned here and are valid until Clear or destruction.
 */
#include "pdf/native/GANativeRevisionTables.h"

#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"

GANativeRevisionTables::GANativeRevisionTables() = default;

GANativeRevisionTables::~GANativeRevisionTables() = default;

void GANativeRevisionTables::GetAll(GAXRefOriginal& original, GArray<GAXRef*>& out) {
    const GArray<int64_t>& ends = original.GetRevisionEnds();
    if (original.GetFile()) {
        // Resumes after the tables already read and stops before the last end, which is original's
        // own: three ends give two older tables.
        for (int32_t i = static_cast<int32_t>(tables.size()); i + 1 < ends.GetCount(); ++i) {
            auto older = std::make_unique<GAXRefOriginal>(original.GetFile(), ends[i]);
            // Read comes before the push, so a table whose reading throws is not kept and the next
            // call tries it again.
            GANativeXRefParser(*older).Read();
            tables.push_back(std::move(older));
        }
    }
    out.SetSize(0);
    for (const std::unique_ptr<GAXRefOriginal>& older : tables) out.Append(older.get());
    out.Append(&original);
}

void GANativeRevisionTables::Clear() {
    while (!tables.empty()) tables.pop_back();
}
