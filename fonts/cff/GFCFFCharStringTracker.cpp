#include "fonts/cff/GFCFFCharStringTracker.h"

#include <algorithm>
#include <climits>

#include "fonts/cff/GFCFFIndex.h"
#include "fonts/encodings/GFReport.h"

GFCFFCharStringTracker::GFCFFCharStringTracker(const GFCFFFontData* font) : GFCFFCharStringProcessor(font) {}

GFCFFCharStringTracker::~GFCFFCharStringTracker() = default;

bool GFCFFCharStringTracker::Process(const GFCFFObject* index, int32_t item, int32_t fd) {
    const bool result = GFCFFCharStringProcessor::Process(index, item, fd);
    if (result) MarkUsed(index, item);
    return result;
}

bool GFCFFCharStringTracker::TrackGlyph(int32_t glyph, GFReport& report) {
    std::shared_ptr<GFReport> result = FindGlyphResult(glyph);
    if (!result) {
        result = std::make_shared<GFReport>();
        ProcessGlyph(glyph, *result);
        SetGlyphResult(glyph, result);
    }
    report.AddReport(*result);
    return !result->HasErrors();
}

bool GFCFFCharStringTracker::IsGlyphValid(int32_t glyph) const {
    const std::shared_ptr<GFReport>* result = glyphResults.Find(glyph);
    return result && !(*result)->HasErrors();
}

bool GFCFFCharStringTracker::IsUsed(const GFCFFObject* index, int32_t item) const {
    const GSet<int32_t>* items = usedItems.Find(index);
    return items && items->Find(item);
}

void GFCFFCharStringTracker::GetUsed(const GFCFFObject* index, GArray<int32_t>& out) const {
    out.SetSize(0);
    const GSet<int32_t>* items = usedItems.Find(index);
    if (!items || !index || index->GetType() != kGFCFFIndex) return;
    const int32_t count = static_cast<const GFCFFIndex*>(index)->GetIndexCount();
    // The smaller of the two walks: the items of the INDEX or the set.
    if (items->GetCount() < count / 8) {
        items->ForEach([&](const int32_t& item) {
            if (item >= 0 && item < count) out.Append(item);
        });
        std::sort(out.begin(), out.end());
        return;
    }
    for (int32_t item = 0; item < count; ++item) {
        if (items->Find(item)) out.Append(item);
    }
}

void GFCFFCharStringTracker::MarkUsed(const GFCFFObject* index, int32_t item) {
    GSet<int32_t>* items = usedItems.Find(index);
    if (!items) items = &usedItems.Set(index, GSet<int32_t>());
    items->Insert(item);
}

std::shared_ptr<GFReport> GFCFFCharStringTracker::FindGlyphResult(int32_t glyph) const {
    const std::shared_ptr<GFReport>* result = glyphResults.Find(glyph);
    return result ? *result : nullptr;
}

void GFCFFCharStringTracker::SetGlyphResult(int32_t glyph, std::shared_ptr<GFReport> result) {
    glyphResults.Set(glyph, std::move(result));
}

void GFCFFCharStringTracker::OnNothingDrawn(const GFCFFObject* index, int32_t item, int32_t from,
                                            int32_t to) {
    auto [at, added] = nothingDrawn[{index, item}].emplace(to, from);
    if (!added && at->second != from) at->second = -1;
}

void GFCFFCharStringTracker::DropNothingDrawn(GFCFFIndex& index) {
    const auto first = nothingDrawn.lower_bound({&index, INT32_MIN});
    auto last = first;
    while (last != nothingDrawn.end() && last->first.first == &index) ++last;
    if (first == last) return;
    GArray<GBuffer> items;
    index.GetItems(items);
    for (auto entry = first; entry != last; ++entry) {
        const int32_t item = entry->first.second;
        if (item < 0 || item >= items.GetCount()) continue;
        const GBuffer& old = items[item];
        GBuffer kept;
        int32_t at = 0;
        for (const auto& [to, from] : entry->second) {
            if (from < at || to > old.GetLength()) continue;
            kept.Append(old.GetData() + at, from - at);
            at = to;
        }
        kept.Append(old.GetData() + at, old.GetLength() - at);
        items[item] = kept;
    }
    nothingDrawn.erase(first, last);
    index.SetData(items);
}
