/*
 * Runs one pass over the file on construction and keeps what it met as offsets relative to the
 * header: where each object id was found, the catalogs, the object streams and the table sections,
 * newest first. The scanner and the skimmer share one window, so skimming an object moves the
 * scan, which is set back when the object looked broken. BuildXRef then works from these members,
 * first by reading the sections and, if that is ruled out or throws, from the object map alone.
 * The trailer is parsed last, because it belongs to the first of the ordered sections.
 */
#include "pdf/file/GANativeRecoveryScanner.h"

#include <algorithm>
#include <utility>

#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADictInlineImp.h"

namespace {

bool IsName(const GASkimValue* value, const char* name) {
    // A key the skimmer did not meet comes as null, so a missing entry simply fails the test.
    return value && value->token == GASkimToken::kName && value->name == GBuffer(name);
}

bool IsInteger(const GASkimValue* value) { return value && value->token == GASkimToken::kInteger; }

}  // namespace

GANativeRecoveryScanner::GANativeRecoveryScanner(GAPDFFile& pdfFile)
    : GANativeRecoveryScanner(pdfFile, GAScanWindow::kWindowSize) {}

GANativeRecoveryScanner::GANativeRecoveryScanner(GAPDFFile& pdfFile, int32_t windowSize)
    : file(pdfFile), headerOffset(pdfFile.GetHeaderOffset()) {
    Scan(windowSize);
}

GANativeRecoveryScanner::~GANativeRecoveryScanner() = default;

void GANativeRecoveryScanner::Scan(int32_t windowSize) {
    GAFileStructureScanner scanner(file, windowSize);
    GAObjectSkimmer skimmer(scanner.GetWindow());
    // The results are asked below for these keys and no others; a further Find needs its key
    // watched here.
    for (const char* key : {"Linearized", "Type", "Prev", "XRefStm", "Pages"}) skimmer.Watch(key);

    GArray<int64_t> tables;
    GArray<int64_t> streams;
    GHashMap<int64_t, int64_t> tableToStream;
    // In the order found, each once: sets beside the lists keep the scan
    // linear in the file's size.
    GArray<int64_t> referenced;
    GSet<int64_t> referencedSet;
    GSet<GAObjectID> objectStreamSet;
    auto reference = [&](int64_t offset) {
        if (referencedSet.Insert(offset)) referenced.Append(offset);
    };
    // Offset of the table still waiting for its trailer, or -1.
    int64_t pending = -1;
    bool linearized = false;

    for (;;) {
        const GAFileStructureScanner::Match match = scanner.Next();
        if (match.code == GAFileStructureScanner::kEndOfFile) break;
        const int64_t offset = match.offset - headerOffset;
        // Taken before the skimmer reads on in the shared window. Going back here lets the scan
        // find headers that lie inside what a broken object seemed to cover.
        const int64_t behind = scanner.GetWindow().GetOffset();
        if (match.code == GAFileStructureScanner::kObjectHeader) {
            pending = -1;
            const GASkimResult& result = skimmer.SkimObject();
            // Tested on the numbers as read, since the casts below wrap: a generation of 70000
            // would become 4464 and pass for another object.
            const bool valid = match.number >= 0 &&
                               static_cast<uint32_t>(match.number) <= GAXRefOriginal::kMaxObjectNumber &&
                               match.generation >= 0 && match.generation <= 65535;
            GAObjectID id(static_cast<uint32_t>(match.number), static_cast<uint16_t>(match.generation));
            if (result.flags & GASkimResult::kFailed) {
                // Noted and passed over; it never hides an intact definition.
                damage.Append(Damage{id, match.offset});
                // A broken object's place is noted only while its id has none; an intact one found
                // later replaces it through the plain Set below.
                if (valid && !objects.Find(id)) objects.Set(id, offset);
                scanner.MoveTo(behind);
                continue;
            }
            // With other flags the object still counts, but its end is not relied on.
            if (result.flags != 0) scanner.MoveTo(behind);
            if (!valid) continue;
            // A later definition replaces an earlier one, as appended updates require: 5 0 at 300
            // and again at 8000 ends as 8000.
            objects.Set(id, offset);
            if (result.kind == GASkimToken::kDictOpen || result.kind == GASkimToken::kStream) {
                const GASkimValue* type = result.Find("Type");
                if (IsName(type, "Catalog")) catalogs.Append(id);
                // A catalog that lost its Type still names its page tree.
                const GASkimValue* pages = result.Find("Pages");
                if (!type && result.kind == GASkimToken::kDictOpen && pages &&
                    pages->token == GASkimToken::kReference)
                    untypedCatalogs.Append(id);
                if (IsName(type, "ObjStm") && result.kind == GASkimToken::kStream &&
                    objectStreamSet.Insert(id))
                    objectStreams.Append(id);
                if (IsName(type, "XRef")) {
                    streams.Append(offset);
                    // The dictionary of a cross-reference stream serves as its own trailer, so the
                    // section maps to itself.
                    trailerMap.Set(offset, offset);
                    const GASkimValue* prev = result.Find("Prev");
                    if (IsInteger(prev)) reference(prev->integer);
                }
                if (result.Find("Linearized")) linearized = true;
            }
        } else if (match.code == GAFileStructureScanner::kXRef) {
            tables.Append(offset);
            pending = offset;
        } else if (match.code == GAFileStructureScanner::kTrailer) {
            const GASkimResult& result = skimmer.SkimObject();
            if (result.flags & GASkimResult::kFailed) {
                damage.Append(Damage{GAObjectID(), match.offset});
                // pending is kept, so a readable trailer further on, before the next object, can
                // still serve the table.
                scanner.MoveTo(behind);
                continue;
            }
            if (result.kind != GASkimToken::kDictOpen) continue;
            // The 7 steps over the word "trailer": found at 1000, its dictionary is read from
            // 1007.
            if (pending >= 0) trailerMap.Set(pending, offset + 7);
            const GASkimValue* xrefStm = result.Find("XRefStm");
            if (IsInteger(xrefStm)) {
                reference(xrefStm->integer);
                if (pending >= 0) tableToStream.Set(pending, xrefStm->integer);
            }
            // A section's trailer is the first behind its rows; a later one
            // before the next object is what is left of another file, such
            // as the end of a longer one this file was written over.
            pending = -1;
        }
    }
    BuildSections(tables, streams, tableToStream, referenced, linearized);

    // Without sections, or when the newest has no trailer, the member stays unset and
    // GetScannedTrailer supplies an empty dictionary.
    if (sections.IsEmpty()) return;
    const int64_t* at = trailerMap.Find(sections[0]);
    if (!at) return;
    try {
        std::unique_ptr<GInStream> input(file.OpenInStream(headerOffset + *at));
        GAInlineObjectBuilder builder;
        GAObject object = GAParseInlineObject(input.get(), builder);
        if (object.IsValid() && object.GetType() == kGADictType) trailer = GADict(object);
    } catch (const GException&) {
        // Made empty on demand.
    }
}

void GANativeRecoveryScanner::BuildSections(const GArray<int64_t>& foundTables,
                                            const GArray<int64_t>& foundStreams,
                                            const GHashMap<int64_t, int64_t>& tableToStream,
                                            GArray<int64_t>& referenced, bool linearized) {
    GArray<int64_t> tables = foundTables;
    GArray<int64_t> streams = foundStreams;
    // A linearised file's first-page section comes first in the file but is
    // the newer one.
    auto swapFirstTwo = [linearized](GArray<int64_t>& list) {
        if (!linearized) return true;
        // With a single section there is no pair to reorder; the caller then leaves sections empty
        // and the table comes from the object map.
        if (list.GetCount() < 2) return false;
        // Tables at 200, 9000 and 12000 become 9000, 200, 12000; read from the back that gives
        // 12000, 200, 9000.
        std::swap(list[0], list[1]);
        return true;
    };
    if (!tables.IsEmpty()) {
        if (!swapFirstTwo(tables)) return;
        // Pairing by rank needs equal counts. Otherwise sections stays empty and BuildXRef uses
        // the object map.
        if (streams.GetCount() != referenced.GetCount()) return;
        // The streams are in file order already, so only the references are sorted: 5210 and 900
        // named, 905 and 5200 found, pair as 900 with 905 and 5210 with 5200.
        std::sort(referenced.begin(), referenced.end());
        // Paired by rank, so an XRefStm that is off by some bytes still finds
        // its stream.
        for (int32_t k = 0; k < referenced.GetCount(); ++k) streamOffsets.Set(referenced[k], streams[k]);
        for (int32_t t = tables.GetCount() - 1; t >= 0; --t) {
            sections.Append(tables[t]);
            const int64_t* named = tableToStream.Find(tables[t]);
            const int64_t* paired = named ? streamOffsets.Find(*named) : nullptr;
            if (paired) sections.Append(*paired);
        }
        return;
    }
    if (streams.IsEmpty() || !swapFirstTwo(streams)) return;
    for (int32_t s = streams.GetCount() - 1; s >= 0; --s) sections.Append(streams[s]);
}

std::unique_ptr<GAXRefOriginal> GANativeRecoveryScanner::BuildXRef() {
    // One damaged object or trailer is enough to pass over the sections.
    if (!IsDamaged() && !sections.IsEmpty()) {
        try {
            auto xref = std::make_unique<GAXRefOriginal>(&file);
            xref->SetTrailer(GetScannedTrailer());
            GANativeXRefParser parser(*xref);
            for (int64_t section : sections) parser.ReadSection(section);
            // Added before the free list is built, so that these numbers are already taken.
            AddUnlistedObjects(*xref);
            xref->BuildFreeList();
            // The sections say which objects exist (the scan, for numbers they
            // leave out), the scan where they are.
            xref->RelocateOffsets(objects, false);
            return xref;
        } catch (const GException&) {
            // Rebuilt from the objects found.
        }
    }
    // A table half built by a failed attempt went with the try block; this one starts empty.
    return FromObjectMap();
}

void GANativeRecoveryScanner::AddUnlistedObjects(GAXRefOriginal& xref) {
    objects.ForEach([&](const GAObjectID& id, const int64_t& offset) {
        const uint32_t number = id.GetNumber();
        // Number 0 heads the free list and is no object. The other tests leave alone a number
        // known at a generation above 0 or in use at 0. The return ends only this visit of
        // ForEach.
        if (number == 0 || number > GAXRefOriginal::kMaxObjectNumber || xref.GetMaxGeneration(number) > 0 ||
            xref.IsListedInUse(GAObjectID(number, 0)))
            return;
        xref.AddEntry(number, id.generation, offset, true, false, false);
    });
}

std::unique_ptr<GAXRefOriginal> GANativeRecoveryScanner::FromObjectMap() {
    auto xref = std::make_unique<GAXRefOriginal>(&file);
    xref->SetTrailer(GetScannedTrailer());
    objects.ForEach([&](const GAObjectID& id, const int64_t& offset) {
        xref->AddEntry(id.GetNumber(), id.generation, offset, true, false, false);
    });
    // Needs the entries above first: the loader reaches the object streams through this table, and
    // the numbers already listed decide what is skipped.
    AddObjectStreamContents(*xref);
    xref->SetReconstructed(true);
    xref->BuildFreeList();
    return xref;
}

void GANativeRecoveryScanner::AddObjectStreamContents(GAXRefOriginal& xref) {
    GAObjectLoader loader(xref, nullptr);
    for (const GAObjectID& streamId : objectStreams) {
        GArray<uint32_t> numbers;
        try {
            loader.GetObjectStreamNumbers(streamId, numbers);
        } catch (const GException&) {
            // An unreadable object stream costs only its own contents.
            continue;
        }
        // An object written with a header of its own wins over a stream's.
        for (uint32_t number : numbers) {
            if (number == 0 || number > GAXRefOriginal::kMaxObjectNumber ||
                xref.GetMaxGeneration(number) > 0 || xref.IsListedInUse(GAObjectID(number, 0))) {
                continue;
            }
            // A compressed entry carries the number of its object stream where a plain one carries
            // an offset; its generation is 0 by definition.
            xref.AddEntry(number, 0, streamId.GetNumber(), true, true, false);
        }
    }
}

bool GANativeRecoveryScanner::GetLastCatalog(GAObjectID& id) const {
    const GArray<GAObjectID>& found = catalogs.IsEmpty() ? untypedCatalogs : catalogs;
    if (found.IsEmpty()) return false;
    id = found[found.GetCount() - 1];
    return true;
}

std::unique_ptr<GInStream> GANativeRecoveryScanner::OpenObjectAt(const GAObjectID& id) const {
    // The map holds offsets relative to the header, while the file is opened at absolute ones.
    return file.OpenInStream(headerOffset + GetObjectOffset(id));
}

int64_t GANativeRecoveryScanner::GetObjectOffset(const GAObjectID& id) const {
    const int64_t* offset = objects.Find(id);
    return offset ? *offset : 0;
}

GADict GANativeRecoveryScanner::GetScannedTrailer() {
    if (!trailer.IsValid()) trailer = GADict(new GADictInlineImp(nullptr));
    return trailer;
}
