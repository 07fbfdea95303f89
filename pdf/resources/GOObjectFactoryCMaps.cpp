// The CMap lookups of the object factory for the composite fonts.
#include <memory>
#include <set>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kUseCMap("UseCMap");

// A parent the chain refuses (a loop, too deep, another kind) is left off.
void AttachParent(GFCMapCID& child, const GFCMapCID& parent) {
    // A refusal caught here leaves the child usable on its own; let through, it would reach the
    // catch in GetEncodingCMap, which empties the whole result.
    try {
        child.SetUseCMap(parent);
    } catch (const GException&) {
    }
}

bool FindByName(const GBuffer& name, GFCMapCID& out) {
    // Cleared ahead of the early return, so no earlier CMap remains in out when the lookup fails.
    out = GFCMapCID();
    GOFontFileManager* files = GOFontFileManager::Get();
    if (!files || name.GetLength() == 0) return false;
    return files->GetParsedStreamManager()->FindCMapCID(name, out) && !out.IsEmpty();
}

}  // namespace

bool GOObjectFactory::GetCMapByName(const GString& name, GFCMapCID& out) {
    try {
        return FindByName(name.ToBuffer(GEncoding::GetASCII()), out);
    } catch (const GException&) {
        out = GFCMapCID();
        return false;
    }
}

bool GOObjectFactory::GetEncodingCMap(const GAObject& encoding, GFCMapCID& out) {
    out = GFCMapCID();
    try {
        if (!encoding.IsValid()) return false;
        if (encoding.GetType() == kGANameType) return FindByName(GAName(encoding).GetBytes(), out);
        if (encoding.GetType() != kGAStreamType) return false;
        // Down the chain of embedded CMaps, each stream once.
        GAStream stream(encoding);
        std::set<const GFParsedStreamImp*> seen;
        GFCMapCID child;
        // Level 0 is the encoding itself, so at most kMaxParents parents are read after it.
        for (int32_t level = 0; level <= GFCMapImp::kMaxParents; ++level) {
            const GFParsedStream parsed = GetFontStream(FontStreamKind::kCMap, stream);
            // Breaking keeps what earlier levels put in out: an unusable parent costs only the
            // parent, while an unusable stream at level 0 leaves out empty and the answer false.
            if (parsed.IsEmpty() || !GFCMapCID::IsCIDCMap(parsed)) break;
            GFCMapCID cmap(parsed);
            // The test is by implementation pointer. When A names B and B names A, levels 0 and 1
            // insert both, and at level 2 A is already in the set, which ends the walk.
            if (!seen.insert(cmap.GetImplementation()).second) break;
            if (level == 0)
                out = cmap;
            else if (!child.GetCMapImp().GetParent())
                AttachParent(child, cmap);
            // A CMap that already has a parent keeps it, and the walk needs to go no further.
            if (cmap.GetCMapImp().GetParent()) break;
            const GAObject parent = stream.GetDict().Get(kUseCMap);
            if (parent.IsValid() && parent.GetType() == kGAStreamType) {
                child = cmap;
                stream = GAStream(parent);
                continue;
            }
            // A name in the dictionary wins; GetUseCMapName is asked only when the UseCMap entry
            // is neither a stream nor a name. If the name stays empty, FindByName refuses it and
            // nothing is attached.
            GBuffer name;
            if (parent.IsValid() && parent.GetType() == kGANameType)
                name = GAName(parent).GetBytes();
            else
                cmap.GetUseCMapName(name);
            GFCMapCID named;
            if (FindByName(name, named)) AttachParent(cmap, named);
            break;
        }
    } catch (const GException&) {
        // An exception at a deeper level also drops the CMap that level 0 had already stored.
        out = GFCMapCID();
    }
    return !out.IsEmpty();
}

bool GOObjectFactory::GetToUnicodeCMap(const GAStream& stream, GFCMapUnicode& out) {
    out = GFCMapUnicode();
    try {
        const GFParsedStream parsed = GetFontStream(FontStreamKind::kCMap, stream);
        if (!parsed.IsEmpty() && GFCMapUnicode::IsUnicodeCMap(parsed)) out = GFCMapUnicode(parsed);
    } catch (const GException&) {
        out = GFCMapUnicode();
    }
    return !out.IsEmpty();
}
