#include "fonts/cff/GFCFFToCFF.h"

#include <vector>

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr int64_t kMaxSize = 2147483647;

bool TooManyDicts(const GFCFFObject* object) {
    return object && object->GetType() == kGFCFFDictIndex &&
           static_cast<const GFCFFDictIndex*>(object)->GetCount() > GFCFFIndex::kMaxItems;
}

}  // namespace

GFCFFToCFF::GFCFFToCFF(const GFCFFFontData* f) : font(f), output(nullptr), offsetWidth(0), totalSize(0) {
    cffReport.SetFontData(font);
}

GFCFFToCFF::~GFCFFToCFF() = default;

int64_t GFCFFToCFF::ComputeObjectSize(const GFCFFObject* object, uint8_t width,
                                      GSet<const GFCFFObject*>& visited) const {
    if (!object || !visited.Insert(object)) return 0;
    if (TooManyDicts(object)) return -1;
    int64_t size = object->GetSize(width);
    auto entries = [&](const GFCFFDict& dict) {
        for (int32_t i = 0; i < dict.GetEntryCount(); ++i) {
            if (dict.GetValueKind(i) == kGFCFFOperands) continue;
            const int64_t part = ComputeObjectSize(dict.GetObject(i), width, visited);
            if (part < 0 || size < 0) {
                size = -1;
                return;
            }
            size += part;
        }
    };
    if (object->GetType() == kGFCFFDictIndex) {
        const auto& index = *static_cast<const GFCFFDictIndex*>(object);
        for (int32_t i = 0; i < index.GetCount() && size >= 0; ++i) {
            visited.Insert(index.GetAt(i));
            entries(*index.GetAt(i));
        }
    } else if (object->GetType() == kGFCFFDict) {
        entries(*static_cast<const GFCFFDict*>(object));
    }
    return size;
}

int64_t GFCFFToCFF::ComputeSize(uint8_t width) const {
    GSet<const GFCFFObject*> visited;
    const int64_t top = ComputeObjectSize(&font->GetTopDictIndex(), width, visited);
    if (top < 0) return -1;
    return 4 + font->GetNameIndex().GetSize(width) + font->GetStringIndex().GetSize(width) +
           font->GetGlobalSubrIndex().GetSize(width) + top;
}

bool GFCFFToCFF::BeginWrite(std::unique_ptr<GBuffer>& buffer, GFReport* report) {
    offsetWidth = 0;
    totalSize = 0;
    uint8_t width = 0;
    int64_t s = ComputeSize(1);
    if (s >= 0 && s <= 107) {
        width = 1;
    } else if (s >= 0 && s <= 32767) {
        s = ComputeSize(3);
        if (s <= 32767) width = 3;
    }
    if (width == 0 && s >= 0 && s <= kMaxSize) {
        s = ComputeSize(5);
        if (s >= 0 && s <= kMaxSize) width = 5;
    }
    if (width == 0) {
        if (report) report->AddErrorCode(GFMessage::kTooLarge);
        return false;
    }
    offsetWidth = width;
    totalSize = static_cast<uint64_t>(s);
    cffReport.SetReport(report);
    buffer = std::make_unique<GBuffer>();
    buffer->Reserve(static_cast<int32_t>(totalSize));
    output = buffer.get();
    fixups.SetSize(0);
    offsets.RemoveAll();
    return true;
}

void GFCFFToCFF::WriteObject(const GFCFFObject* object) {
    if (!object || offsets.Contains(object)) return;
    offsets.Set(object, output->GetLength());
    object->Write(offsetWidth, *output, fixups);
}

void GFCFFToCFF::CollectDicts(const GFCFFObject* root, GArray<const GFCFFDict*>& dicts,
                              GSet<const GFCFFObject*>& visited) const {
    // Depth first with a stack of its own; children in entry order.
    std::vector<std::pair<const GFCFFObject*, int32_t>> stack;
    auto enter = [&](const GFCFFObject* object) {
        if (!object || !visited.Insert(object)) return;
        if (object->GetType() == kGFCFFDict) dicts.Append(static_cast<const GFCFFDict*>(object));
        if (object->GetType() == kGFCFFDict || object->GetType() == kGFCFFDictIndex)
            stack.push_back({object, 0});
    };
    enter(root);
    while (!stack.empty()) {
        auto& [object, next] = stack.back();
        const GFCFFObject* child = nullptr;
        bool done;
        if (object->GetType() == kGFCFFDict) {
            const auto* dict = static_cast<const GFCFFDict*>(object);
            done = next >= dict->GetEntryCount();
            if (!done) child = dict->GetObject(next);
        } else {
            const auto* index = static_cast<const GFCFFDictIndex*>(object);
            done = next >= index->GetCount();
            if (!done) child = index->GetAt(next);
        }
        if (done) {
            stack.pop_back();
            continue;
        }
        ++next;
        enter(child);
    }
}

bool GFCFFToCFF::WriteFont(std::unique_ptr<GBuffer>& buffer, GFReport* report) {
    if (!BeginWrite(buffer, report)) return false;
    bool ok = false;
    try {
        *output += static_cast<char>(font->GetMajorVersion());
        *output += static_cast<char>(font->GetMinorVersion());
        *output += static_cast<char>(4);
        *output += static_cast<char>(offsetWidth == 1 ? 1 : offsetWidth == 3 ? 2 : 4);
        WriteObject(&font->GetNameIndex());
        WriteObject(&font->GetTopDictIndex());
        WriteObject(&font->GetStringIndex());
        WriteObject(&font->GetGlobalSubrIndex());
        GArray<const GFCFFDict*> dicts;
        GSet<const GFCFFObject*> visited;
        CollectDicts(&font->GetTopDictIndex(), dicts, visited);
        for (uint16_t op : {16, 15, 3109, 17, 3108, 18, 19}) {
            const bool skipOperands = op == 16 || op == 15;
            for (const GFCFFDict* dict : dicts) {
                const int32_t at = dict->IndexOf(op);
                if (at < 0) continue;
                if (skipOperands && dict->GetValueKind(at) == kGFCFFOperands) continue;
                WriteObject(dict->GetObject(at));
            }
        }
        ok = ResolveOffsets();
    } catch (...) {
        Reset();
        throw;
    }
    Reset();
    return ok;
}

bool GFCFFToCFF::ResolveOffsets() {
    auto* bytes = reinterpret_cast<uint8_t*>(output->GetWritableData());
    for (const GFCFFOffsetFixup& fixup : fixups) {
        int32_t base = 0;
        if (fixup.base) {
            const int32_t* at = offsets.Find(fixup.base);
            if (!at) {
                cffReport.ReportObjectError(fixup.base, GFMessage::kNotWritten);
                return false;
            }
            base = *at;
        }
        int32_t target = 0;
        if (fixup.target) {
            const int32_t* at = offsets.Find(fixup.target);
            if (!at) {
                cffReport.ReportObjectError(fixup.target, GFMessage::kNotWritten);
                return false;
            }
            target = *at;
        }
        int32_t position = fixup.position;
        if (fixup.withLength) {
            if (fixup.width != offsetWidth) {
                cffReport.ReportObjectError(fixup.target, GFMessage::kInconsistentOffSize);
                return false;
            }
            const int64_t size = fixup.target ? fixup.target->GetSize(fixup.width) : 0;
            if (size > kMaxSize ||
                !GFCFFEncodeInteger(bytes + position, static_cast<int32_t>(size), fixup.width)) {
                cffReport.ReportObjectError(fixup.target, GFMessage::kCouldNotWriteLength);
                return false;
            }
            position += fixup.width;
        }
        if (!GFCFFEncodeInteger(bytes + position, target - base, fixup.width)) {
            cffReport.ReportObjectError(fixup.target, GFMessage::kCouldNotWriteOffset);
            return false;
        }
    }
    return true;
}

void GFCFFToCFF::Reset() {
    output = nullptr;
    offsetWidth = 0;
    totalSize = 0;
    fixups.SetSize(0);
    offsets.RemoveAll();
    cffReport.SetReport(nullptr);
}

bool GFCFFToCFF::Write(std::unique_ptr<GFMemoryInStream>& out, GFReport* report) {
    std::unique_ptr<GBuffer> buffer;
    if (!WriteFont(buffer, report)) return false;
    out = std::make_unique<GFMemoryInStream>(std::move(buffer));
    return true;
}
