#pragma once

// The document fuzz target's entry: a file opened through the document
// implementation, every page walked and every content stream decoded. The
// page walk is shared with the document tests.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzInputFile.h"
#include "base/core/GException.h"
#include "base/core/GRef.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"

namespace vandrelfuzz {

// Walks the page tree from the catalog's Pages (each node once) and hands
// every page's decoded content to onPage; answers the pages seen.
template <class F>
int32_t WalkDocPages(GADocNativeImp& doc, F&& onPage, int32_t limit = 1000000) {
    // Only indirect nodes can close a cycle; they are known by number, since
    // a node read, dropped and read again is another object.
    std::unordered_set<int32_t> seen;
    std::vector<GAObject> pending{doc.GetRoot().Get(GName("Pages"))};
    int32_t pages = 0;
    while (!pending.empty() && pages < limit) {
        GAObject node = doc.Resolve(pending.back());
        pending.pop_back();
        if (!node.IsValid() || node.GetType() != kGADictType) continue;
        if (node.IsIndirect() && !seen.insert(node.GetObjectNumber()).second) continue;
        GADict dict(node);
        GAObject kids = doc.Resolve(dict.Get(GName("Kids")));
        if (kids.IsValid() && kids.GetType() == kGAArrayType) {
            // The kids as stored: each is read when its turn comes.
            GAArray array(kids);
            const auto* native = dynamic_cast<const GAArrayNativeImp*>(array.GetImp());
            for (int32_t i = array.GetCount(); i-- > 0;)
                pending.push_back(native && native->GetRaw(i) ? GAObject(native->GetRaw(i)) : array.Get(i));
            continue;
        }
        ++pages;
        std::vector<GAObject> contents;
        GAObject value = dict.Get(GName("Contents"));
        GAObject resolved = doc.Resolve(value);
        if (resolved.IsValid() && resolved.GetType() == kGAArrayType) {
            GAArray parts(resolved);
            for (int32_t i = 0; i < parts.GetCount(); ++i) contents.push_back(parts.Get(i));
        } else {
            contents.push_back(value);
        }
        std::string text;
        for (const GAObject& part : contents) {
            // File-backed containers hand out the loaded stream objects.
            if (!part.IsValid()) continue;
            GAObjectID id;
            if (part.GetType() == kGAReferenceType) {
                id = static_cast<const GANativeIndirectReference*>(part.GetImp())->GetTarget();
            } else if (part.IsIndirect() && doc.GetStreamDataOffset(GAObjectID(
                                                static_cast<uint32_t>(part.GetObjectNumber()),
                                                static_cast<uint16_t>(part.GetGenerationNumber()))) >= 0) {
                id = GAObjectID(static_cast<uint32_t>(part.GetObjectNumber()),
                                static_cast<uint16_t>(part.GetGenerationNumber()));
            } else {
                continue;
            }
            std::unique_ptr<GInStream> in(doc.OpenStreamData(id));
            GBuffer chunk;
            while (in->Read(chunk, 65536) > 0)
                text.append(chunk.GetData(), static_cast<size_t>(chunk.GetLength()));
        }
        onPage(text);
    }
    return pages;
}

inline bool FuzzDocOpen(const uint8_t* data, size_t size) {
    const FuzzInputFile input("docfuzz", data, size);
    if (input.Path().empty()) return true;
    const std::string& path = input.Path();
    {
        GRef<GAObjectImp> doc(new GADocNativeImp(GPathName(path.c_str()), GBuffer(), false));
        auto* imp = static_cast<GADocNativeImp*>(doc->AsDoc());
        try {
            imp->Open();
            WalkDocPages(
                *imp, [](const std::string&) {}, 10000);
        } catch (const GException&) {
        }
        try {
            while (imp->GetOpenCount() > 0) imp->Close();
            imp->CloseFile();
        } catch (const GException&) {
        }
    }
    return true;
}

}  // namespace vandrelfuzz
