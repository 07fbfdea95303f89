#pragma once

// The page-label fuzz entry: fuzzed bytes opened as a graphics document;
// the label of every page read and formatted, the open action and the
// viewer settings read; then one page's label set (the page from the
// input's length) and the labels read again. Runs on a small stack.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOPageLabel.h"

namespace vandrelfuzz {

// The most pages whose labels one input reads.
constexpr int32_t kMaxLabelledPages = 512;

template <class F>
void LabelTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline void ReadLabels(GODocument& doc, int32_t count) {
    for (int32_t i = 0; i < count && i < kMaxLabelledPages; ++i) {
        LabelTolerant([&] {
            GOPageLabel label(GOPageLabel::kDecimal, GString(), i + 1);
            doc.Viewer().GetPageLabel(i, label);
            // A label is bounded whatever its number.
            if (label.Format().GetBuffer().GetLength() > 1 << 20) __builtin_trap();
        });
    }
}

struct PageLabelRun {
    std::string path;
    size_t size;
};

inline void* RunPageLabels(void* argument) {
    const auto* run = static_cast<const PageLabelRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        int32_t count = 0;
        LabelTolerant([&] { count = doc.GetPageCount(); });
        ReadLabels(doc, count);
        LabelTolerant([&] {
            GString label;
            GOOpenActionKind kind;
            double zoom;
            (void)doc.Viewer().GetOpenAction(label, kind, zoom);
        });
        LabelTolerant([&] { (void)doc.Viewer().GetPageMode(); });
        LabelTolerant([&] { (void)doc.Viewer().GetPageLayout(); });
        LabelTolerant([&] { (void)doc.Viewer().GetReadingDirection(); });
        LabelTolerant([&] { (void)doc.Viewer().HasRequirement(kRequirementOCInteract); });
        if (count <= 0) return nullptr;
        const int32_t page = static_cast<int32_t>(run->size % static_cast<size_t>(count));
        LabelTolerant(
            [&] { doc.Viewer().SetPageLabel(page, GOPageLabel(GOPageLabel::kUpperRoman, GString("x"), 3)); });
        ReadLabels(doc, count);
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzPageLabels(const uint8_t* data, size_t size) {
    const FuzzInputFile input("golabelfuzz", data, size);
    if (input.Path().empty()) return true;
    PageLabelRun run{input.Path(), size};
    return RunOnSmallStack(RunPageLabels, &run);
}

}  // namespace vandrelfuzz
