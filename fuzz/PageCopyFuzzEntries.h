#pragma once

// The page-copy fuzz entry: fuzzed bytes opened as a graphics document and
// its first pages copied, with their labels, optional content and form
// fields, into a fresh document and into one that already has labels, a
// group with a display order, an alternate configuration and a field of a
// common name. The source's page count must not change. Runs on a small
// stack.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentViewer.h"
#include "pdf/document/GOPageLabel.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAString.h"

namespace vandrelfuzz {

// The most pages one input copies.
constexpr int32_t kMaxCopiedPages = 64;

inline void FillCopyTarget(GODocument& target) {
    target.InsertNewPage(0, GRect{0, 0, 100, 100});
    target.Viewer().SetPageLabel(0, GOPageLabel(GOPageLabel::kLowerRoman, GString(), 1));
    const GADoc doc = target.GetGADoc();
    GADict root = doc.GetRoot();
    GADict group(doc, kGAIndirect);
    group.Put(GName("Type"), GAName(doc, GBuffer("OCG"), kGADirect));
    group.Put(GName("Name"), GAString(doc, GBuffer("Layer"), kGADirect));
    GAArray groups(doc, kGADirect);
    groups.Append(group);
    GAArray order(doc, kGADirect);
    order.Append(group);
    GADict config(doc, kGADirect);
    config.Put(GName("Order"), order);
    GADict alternate(doc, kGADirect);
    alternate.Put(GName("Name"), GAString(doc, GBuffer("Alt"), kGADirect));
    GAArray configs(doc, kGADirect);
    configs.Append(alternate);
    GADict properties(doc, kGADirect);
    properties.Put(GName("OCGs"), groups);
    properties.Put(GName("D"), config);
    properties.Put(GName("Configs"), configs);
    root.Put(GName("OCProperties"), properties);
    GADict field(doc, kGAIndirect);
    field.Put(GName("T"), GAString(doc, GBuffer("Name"), kGADirect));
    field.Put(GName("FT"), GAName(doc, GBuffer("Tx"), kGADirect));
    GAArray fields(doc, kGADirect);
    fields.Append(field);
    GADict form(doc, kGADirect);
    form.Put(GName("Fields"), fields);
    form.Put(GName("CO"), GAArray(doc, kGADirect));
    root.Put(GName("AcroForm"), form);
}

struct PageCopyRun {
    std::string path;
    size_t size;
};

inline void* RunPageCopy(void* argument) {
    const auto* run = static_cast<const PageCopyRun*>(argument);
    try {
        GODocument source{GPathName(run->path.c_str())};
        int32_t count = -1;
        try {
            count = source.GetPageCount();
        } catch (const GException&) {
        }
        if (count <= 0) return nullptr;
        const int32_t first = static_cast<int32_t>(run->size % 3) % count;
        for (const bool prepared : {false, true}) {
            try {
                GODocument target;
                if (prepared) FillCopyTarget(target);
                target.InsertPages(prepared ? 1 : 0, source, first, kMaxCopiedPages, true, nullptr);
                (void)target.GetPageCount();
            } catch (const GException&) {
            }
            if (source.GetPageCount() != count) __builtin_trap();
        }
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzPageCopy(const uint8_t* data, size_t size) {
    const FuzzInputFile input("gopagecopyfuzz", data, size);
    if (input.Path().empty()) return true;
    PageCopyRun run{input.Path(), size};
    return RunOnSmallStack(RunPageCopy, &run);
}

}  // namespace vandrelfuzz
